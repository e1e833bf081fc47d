// Reads and writes that the system refuses: the program says so on standard
// error and exits with status 1, never a silent 0. A reader that goes away
// ends it quietly, as it ends any filter.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "banner.hpp"
#include "run_program.hpp"

namespace {

struct FailureCase {
    const char* name;
    Wiring setup;
    std::string out;  // what standard output receives, where it is a pipe
    std::string err;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, IsReportedWithStatusOne) {
    const FailureCase& c = GetParam();
    const Transcript t = runProgram(Input("12 18\n"), c.setup);
    ASSERT_FALSE(t.timedOut);
    EXPECT_EQ(t.out, c.out);
    EXPECT_EQ(t.err, c.err);
    EXPECT_EQ(t.exitStatus, 1);
}

Wiring outputTo(const char* path) {
    Wiring s;
    s.outputFile = path;
    return s;
}
Wiring inputFrom(const char* path) {
    Wiring s;
    s.inputFile = path;
    return s;
}
Wiring closedOutput() {
    Wiring s;
    s.outputClosed = true;
    return s;
}
Wiring closedInput() {
    Wiring s;
    s.inputClosed = true;
    return s;
}

#if KELMORA_WINDOWS_PROGRAM
// Windows has no directory or missing descriptor for standard input: under
// wine the handle it gets for either cannot be read (ERROR_INVALID_FUNCTION).
const std::string unreadableDirectory = "kelmora: read error: Invalid argument\n";
const std::string unreadableClosed = unreadableDirectory;
#else
const std::string unreadableDirectory = "kelmora: read error: Is a directory\n";
const std::string unreadableClosed = "kelmora: read error: Bad file descriptor\n";
#endif

const FailureCase failureCases[] = {
    {"FullDevice", outputTo("/dev/full"), "", "kelmora: write error: No space left on device\n"},
    {"OutputClosed", closedOutput(), "", "kelmora: write error: Bad file descriptor\n"},
    // What was written before the read is out before the read fails.
    {"InputIsADirectory", inputFrom("/"), banner + "Enter numerator: ", unreadableDirectory},
    {"InputClosed", closedInput(), banner + "Enter numerator: ", unreadableClosed},
};
INSTANTIATE_TEST_SUITE_P(Streams, Failure, testing::ValuesIn(failureCases));

// A file that may grow just enough for the banner and the prompt: the line
// end written at the end of input is refused by the last flush, which counts
// as much as any other.
TEST(Failure, AtTheLastFlushStillCounts) {
    const std::string path = testing::TempDir() + "kelmora-limited-output";
    Wiring s = outputTo(path.c_str());
    s.fileSizeLimit = static_cast<long>((banner + "Enter numerator: ").size());
    const Transcript t = runProgram(Input(""), s);
#if KELMORA_WINDOWS_PROGRAM
    // A file size limit is not Windows': under wine the write fails with ERROR_GEN_FAILURE.
    EXPECT_EQ(t.err, "kelmora: write error: Input/output error\n");
#else
    EXPECT_EQ(t.err, "kelmora: write error: File too large\n");
#endif
    EXPECT_EQ(t.exitStatus, 1);
}

// Messages held back, of lines refused before the write that fails, go out
// before the failure is said.
TEST(Failure, SaidAfterTheMessagesHeldBack) {
    Wiring s = outputTo("/dev/full");
    s.args = {"--answers"};
    const Transcript t = runProgram(Input("abc\n1 2\n"), s);
    EXPECT_EQ(t.err,
              "kelmora: line 1: 'abc' is not a number\nkelmora: write error: No space left on device\n");
    EXPECT_EQ(t.exitStatus, 1);
}

#if KELMORA_WINDOWS_PROGRAM
// Windows has no broken-pipe signal: the write fails, and is said like any other.
TEST(Failure, ReaderGoingAwayIsABrokenPipe) {
    Wiring s;
    s.readerGoesAway = true;
    const Transcript t = runProgram(Input("", 1 << 20, '\n', "1 2\n"), s);
    ASSERT_FALSE(t.timedOut);
    EXPECT_EQ(t.err, "kelmora: write error: Broken pipe\n");
    EXPECT_EQ(t.exitStatus, 1);
}
#else
TEST(Failure, ReaderGoingAwayEndsTheProgramQuietly) {
    Wiring s;
    s.readerGoesAway = true;
    const Transcript t = runProgram(Input("", 1 << 20, '\n', "1 2\n"), s);
    ASSERT_FALSE(t.timedOut);
    EXPECT_EQ(t.signal, SIGPIPE);
    EXPECT_EQ(t.err, "");
}
#endif

}  // namespace
