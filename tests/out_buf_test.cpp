// The output buffer over a stand-in for write(), which can deliver part of
// what it is given, nothing at all, or an error: every byte goes out once and
// in order, and a write that makes no progress is a failure, never a loop.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif
#if !KELMORA_EMULATED
#include <sys/wait.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console.hpp"

namespace {

// What the stand-in does on each call, in turn; the last step repeats. A
// positive step delivers up to that many bytes; 0 delivers nothing; a
// negative step fails with that errno.
struct Script {
    std::vector<long> steps;
    std::size_t calls = 0;
    std::string delivered;
};
Script script;

ssize_t fakeWrite(int, const void* data, std::size_t size) {
    const long step = script.steps[std::min(script.calls, script.steps.size() - 1)];
    ++script.calls;
    if (script.calls > 1000) return -1;  // a loop: stop it, and let the test see the count
    if (step < 0) {
        errno = static_cast<int>(-step);
        return -1;
    }
    const std::size_t n = std::min(size, static_cast<std::size_t>(step));
    script.delivered.append(static_cast<const char*>(data), n);
    return static_cast<ssize_t>(n);
}

struct WriteCase {
    const char* name;
    std::vector<long> steps;
    bool byLines;
    bool delivered;     // all the text went out, and the stream is good
    std::size_t calls;  // write() calls made
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class Writing : public testing::TestWithParam<WriteCase> {};

TEST_P(Writing, DeliversEveryByteOrFails) {
    const WriteCase& c = GetParam();
    script = Script{c.steps};
    char space[8];
    kelmora::OutBuf buf(1, space, sizeof space, c.byLines, kelmora::OnFailure::ignore, &fakeWrite);
    std::ostream out(&buf);
    const std::string text = "0123456789abc\n";
    out << text << std::flush;
    EXPECT_EQ(out.good(), c.delivered);
    EXPECT_EQ(script.delivered == text, c.delivered) << script.delivered;
    EXPECT_EQ(script.calls, c.calls);
}

const WriteCase writeCases[] = {
    // 14 bytes through an 8-byte buffer: 8, then 6.
    {"AllAtOnce", {100}, false, true, 2},
    {"AllAtOnceByLines", {100}, true, true, 2},
    {"ThreeBytesAtATime", {3}, false, true, 5},
    {"InterruptedThenDelivered", {-EINTR, 100}, false, true, 3},
    {"Refused", {-ENOSPC}, false, false, 1},
    {"NothingDelivered", {0}, false, false, 1},
    {"NothingDeliveredByLines", {0}, true, false, 1},
    {"PartThenNothing", {5, 0}, false, false, 2},
};
INSTANTIATE_TEST_SUITE_P(Scripts, Writing, testing::ValuesIn(writeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that has to wait (a descriptor set not to block), and a wait that
// fails: a failure, not a loop. poll() fails (EINVAL) while the process may
// hold no descriptor at all. (Windows' standard handles never ask to wait.)
#ifndef _WIN32
TEST(Writing, AFailedWaitIsAFailure) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit none = limit;
    none.rlim_cur = 0;
    char space[8];
    kelmora::OutBuf buf(1, space, sizeof space, false, kelmora::OnFailure::ignore, &fakeWrite);
    std::ostream out(&buf);
    // The same calls once before, delivered: UndefinedBehaviorSanitizer
    // checks each kind of call once, and needs a descriptor for that.
    script = Script{{100}};
    out << "12" << std::flush;
    ASSERT_TRUE(out.good());
    script = Script{{-EAGAIN}};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    out << "12" << std::flush;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_FALSE(out.good());
    EXPECT_EQ(script.calls, 1U);
}
#endif

// Standard output says why it stops, and stops with status 1. The buffers
// run in a forked child process, with its standard error on a pipe. Under
// qemu-user a forked child that goes on running (a death test too) hangs, so
// these run natively only.
#if !KELMORA_EMULATED
struct Said {
    int status = -1;
    std::string text;
};

// What `body`, run in a child process, says on standard error, and the
// child's exit status.
Said saidBy(void (*body)()) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        body();
        _exit(0);  // not reached when a write stops the program
    }
    close(pipeEnds[1]);
    Said said;
    char chunk[256];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        said.text.append(chunk, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) said.status = WEXITSTATUS(status);
    return said;
}

TEST(Writing, NothingDeliveredStopsTheProgram) {
    const Said said = saidBy([] {
        script = Script{{0}};
        char space[8];
        kelmora::OutBuf buf(1, space, sizeof space, false, kelmora::OnFailure::stop, &fakeWrite);
        std::ostream out(&buf);
        out << "12" << std::flush;
    });
    EXPECT_EQ(said.status, 1);
    EXPECT_EQ(said.text, "kelmora: write error: Input/output error\n");
}

// A message written beside output that goes to the same place empties the
// output first; when that write fails, the message still goes out, before
// the failure is said. Messages by lines (a terminal) and in blocks.
template <bool byLines>
void messageBesideFailingOutput() {
    script = Script{{-ENOSPC}};
    char outSpace[64];
    char errSpace[64];
    kelmora::OutBuf outBuf(1, outSpace, sizeof outSpace, false, kelmora::OnFailure::stop, &fakeWrite);
    kelmora::OutBuf errBuf(STDERR_FILENO, errSpace, sizeof errSpace, byLines, kelmora::OnFailure::ignore);
    kelmora::link(outBuf, errBuf, true);
    kelmora::atStopWrite(&errBuf);
    std::ostream out(&outBuf);
    std::ostream err(&errBuf);
    out << '\n';
    err << std::string_view("kelmora: line 1: 'abc' is not a number\n");
    out << std::flush;
}

TEST(Writing, AMessageGoesOutBeforeTheOutputThatFails) {
    for (const auto body : {&messageBesideFailingOutput<true>, &messageBesideFailingOutput<false>}) {
        const Said said = saidBy(body);
        EXPECT_EQ(said.status, 1);
        EXPECT_EQ(said.text,
                  "kelmora: line 1: 'abc' is not a number\nkelmora: write error: No space left on device\n");
    }
}

// Input read without flushing the output first (a file's), when a read
// fails: what was written before it goes out before the failure is said.
TEST(Reading, WhatWasWrittenGoesOutBeforeAFailedRead) {
    const Said said = saidBy([] {
        char outSpace[64];
        char inSpace[64];
        kelmora::OutBuf outBuf(STDERR_FILENO, outSpace, sizeof outSpace, false, kelmora::OnFailure::stop);
        std::ostream out(&outBuf);
        kelmora::InBuf inBuf(open("/", O_RDONLY), inSpace, sizeof inSpace, out, false);
        std::istream in(&inBuf);
        out << "Enter numerator: ";
        in.get();
    });
    EXPECT_EQ(said.status, 1);
    EXPECT_EQ(said.text, "Enter numerator: kelmora: read error: Is a directory\n");
}
#endif

}  // namespace
