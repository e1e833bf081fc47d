// Inputs far longer than any number needs: a number of 200 million digits, one
// behind 50 million leading zeros, a line of 200 million letters (8 MiB for
// the Windows program at the prompts, see below). Each is
// answered as a short input would be, while the program's peak resident
// memory (as the system counts it for the child) stays small.
#include <gtest/gtest.h>

#include <string>

#include "run_program.hpp"

namespace {

constexpr std::size_t digits = 200'000'000;
constexpr std::size_t zeros = 50'000'000;
constexpr std::size_t letters = 200'000'000;
// At the prompts a line of letters takes a complaint for every 256 of them,
// each written on its own after the prompt before it, and under wine a write
// costs many times what it costs natively (the 781,250 complaints took 184 s
// there on a busy machine): the Windows program gets 8 MiB of letters, twice
// what its memory may grow by, which still shows a line that is held instead
// of discarded, in seconds.
#if KELMORA_WINDOWS_PROGRAM
constexpr std::size_t promptLetters = std::size_t{8} << 20;
#else
constexpr std::size_t promptLetters = letters;
#endif

// What the same program holds for an input of a few bytes; the long inputs
// may add to it only what a 64 KiB buffer or two and the kept digits take.
long baselineKb() {
    static const long kb = runProgram(Input("1 2\n"), Wiring{}).peakKb;
    return kb;
}
constexpr long allowedGrowthKb = 4096;

// The baseline is measured first, while this process is small: a program
// started from it counts what this process holds then in its own peak (see
// run_program.cpp), and this one holds megabytes of output once a long run is
// done.
class LongInput : public testing::Test {
protected:
    void SetUp() override { baselineKb(); }
};

void expectAnswer(const Transcript& t, const std::string& answer) {
    ASSERT_FALSE(t.timedOut);
    EXPECT_EQ(t.exitStatus, 0);
    const std::string tail = answer + "\n\nEnter numerator: \n";
    ASSERT_GE(t.out.size(), tail.size());
    EXPECT_EQ(t.out.substr(t.out.size() - tail.size()), tail);
    EXPECT_LT(t.peakKb, baselineKb() + allowedGrowthKb) << "baseline " << baselineKb() << " KB";
    std::printf("peak resident memory: %ld KB (%ld KB for a short input)\n", t.peakKb, baselineKb());
}

TEST_F(LongInput, NumberOf200MillionDigits) {
    // 1.000... over 4: whole as it is, so it is not scaled.
    const Transcript t = runProgram(Input("1.", digits, '0', " 4\n"), Wiring{});
    EXPECT_EQ(t.err, "");
    expectAnswer(t, "  No reduction possible\n  answer: 1/4");
}

TEST_F(LongInput, NumberBehind50MillionLeadingZeros) {
    const Transcript t = runProgram(Input("", zeros, '0', "3 6\n"), Wiring{});
    EXPECT_EQ(t.err, "");
    expectAnswer(t, "  The Greatest Common Factor: 3\n  answer: 1/2");
}

TEST_F(LongInput, LineOf200MillionLetters) {
    // Each complaint discards 256 letters, so 781,250 of them clear the line.
    const Transcript t = runProgram(Input("", promptLetters, 'x', "\n1 2\n"), Wiring{});
    const std::string complaint = "don't be stupid ...\n\n";
    EXPECT_EQ(t.err.size(), complaint.size() * (promptLetters / 256));
    EXPECT_EQ(t.err.substr(0, complaint.size()), complaint);
    expectAnswer(t, "  No reduction possible\n  answer: 1/2");
}

// A line of --answers is read whole in the same memory, however long: a number
// of 200 million digits, and a refused line of 200 million letters. (Each in
// a test of its own, which ctest runs in a process of its own: after a long
// run this process holds more, and a program started from it counts that.)
TEST_F(LongInput, LineOfAnswersOf200MillionDigits) {
    Wiring answers;
    answers.args = {"--answers"};
    const Transcript number = runProgram(Input("1.", digits, '0', " 4\n3 6\n"), answers);
    ASSERT_FALSE(number.timedOut);
    EXPECT_EQ(number.out, "1/4\n1/2\n");
    EXPECT_EQ(number.exitStatus, 0);
    EXPECT_LT(number.peakKb, baselineKb() + allowedGrowthKb) << "baseline " << baselineKb() << " KB";
    std::printf("peak resident memory: %ld KB (%ld KB for a short input)\n", number.peakKb, baselineKb());
}

TEST_F(LongInput, LineOfAnswersOf200MillionLetters) {
    Wiring answers;
    answers.args = {"--answers"};
    const Transcript line = runProgram(Input("", letters, 'x', "\n1 2\n"), answers);
    ASSERT_FALSE(line.timedOut);
    EXPECT_EQ(line.out, "\n1/2\n");
    EXPECT_EQ(line.err, "kelmora: line 1: '" + std::string(60, 'x') + "...' is not a number\n");
    EXPECT_LT(line.peakKb, baselineKb() + allowedGrowthKb) << "baseline " << baselineKb() << " KB";
    std::printf("peak resident memory: %ld KB (%ld KB for a short input)\n", line.peakKb, baselineKb());
}

// The largest figures a pair can need: 12,000 digits at the top of the
// format's range over 12,000 digits at its bottom, a numerator of about
// 21,900 digits once both are whole.
TEST_F(LongInput, TheLargestExactPair) {
    const std::string num = "1.1" + std::string(11998, '7') + "e4932";
    const std::string den = "4." + std::string(11999, '1') + "e-4951";
    const Transcript t = runProgram(Input(num + " " + den + "\n"), Wiring{});
    EXPECT_EQ(t.err, "");
    const std::size_t scaled = t.out.find("  New Fractional: ");
    ASSERT_NE(scaled, std::string::npos);
    EXPECT_EQ(t.out.find('/', scaled) - scaled - 18, 4933 + 16950);  // the numerator's digits
    EXPECT_LT(t.peakKb, baselineKb() + allowedGrowthKb) << "baseline " << baselineKb() << " KB";
    std::printf("peak resident memory: %ld KB (%ld KB for a short input)\n", t.peakKb, baselineKb());
}

// With --exact a number far below the format's range is kept as typed, down
// to the reader's exponent limit: 12,000 digits near 1e4932 over 12,000
// digits near 1e-99999 make a numerator of about 116,900 digits.
TEST_F(LongInput, TheLargestPairAsTyped) {
    const std::string num = "1.1" + std::string(11998, '7') + "e4932";
    const std::string den = "4." + std::string(11999, '1') + "e-99999";
    Wiring setup;
    setup.args = {"--exact"};
    const Transcript t = runProgram(Input(num + " " + den + "\n"), setup);
    EXPECT_EQ(t.err, "");
    const std::size_t scaled = t.out.find("  New Fractional: ");
    ASSERT_NE(scaled, std::string::npos);
    EXPECT_EQ(t.out.find('/', scaled) - scaled - 18, 4933 + 99999 + 11999);  // the numerator's digits
    EXPECT_LT(t.peakKb, baselineKb() + allowedGrowthKb) << "baseline " << baselineKb() << " KB";
    std::printf("peak resident memory: %ld KB (%ld KB for a short input)\n", t.peakKb, baselineKb());
}

}  // namespace
