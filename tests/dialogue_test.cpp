// The program end to end through pipes: its exact bytes on standard output and
// standard error, and their order when both share one pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banner.hpp"
#include "run_program.hpp"

namespace {

// The expected texts are built from these strings. They must stay above the case arrays, because
// namespace-scope objects in one file are initialised in the order they are defined, and the
// arrays copy these strings while being built.
const std::string num = "Enter numerator: ";
const std::string den = "Enter denominator: ";
const std::string stupid = "don't be stupid ...\n\n";
const std::string zeroDen = "the denominator can't be zero ...\n\n";
const std::string tooMany = "too many digits ...\n\n";
const std::string end = num + "\n";  // the last prompt, closed by a line end

// A piece of the expected transcript, on standard output or standard error.
struct Piece {
    // Chooses the stream when the two are captured apart. The merged transcript ignores it and
    // takes the text in list order.
    bool err;
    std::string text;
};
Piece O(const std::string& text) { return {false, text}; }
Piece E(const std::string& text) { return {true, text}; }

// One answered round. Nothing typed is echoed through a pipe, so both prompts run together on one
// line with the first line of the answer straight after them. The lines passed in must end with
// their own line end, since the one added here makes the blank line that closes the round.
std::string report(const std::string& lines) { return num + den + lines + "\n"; }

struct DialogueCase {
    const char* name;
    std::string input;
    // Neighbouring pieces on the same stream are simply joined, so where they are split matters
    // only for reading. The order matters between the two streams, and only the merged run can
    // check it.
    std::vector<Piece> pieces;  // everything after the banner, in the order written
};

// GoogleTest finds this function by argument-dependent lookup and uses it to describe the
// parameter. Printing the name keeps inputs of thousands of characters out of the messages.
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class Dialogue : public testing::TestWithParam<DialogueCase> {};

// Runs the program twice on the same input. With separate pipes it shows which stream each byte
// went to, but not how the streams interleave; with one shared pipe it shows the interleaving, but
// not the stream. Both are needed to pin the dialogue down.
TEST_P(Dialogue, WritesExactlyTheseBytes) {
    const DialogueCase& c = GetParam();
    std::string out = banner;
    std::string err;
    std::string merged = banner;
    for (const Piece& p : c.pieces) {
        (p.err ? err : out) += p.text;
        merged += p.text;
    }

    const Transcript split = runProgram(c.input, false);
    // A fatal check, so that the partial output of a run that timed out is not also reported as a
    // difference in the text.
    ASSERT_FALSE(split.timedOut);
    EXPECT_EQ(split.out, out);
    EXPECT_EQ(split.err, err);
    // Complaints do not change the status: cases that write to standard error expect 0 as well.
    EXPECT_EQ(split.exitStatus, 0);

    const Transcript both = runProgram(c.input, true);
    ASSERT_FALSE(both.timedOut);
    EXPECT_EQ(both.out, merged);
    EXPECT_EQ(both.exitStatus, 0);
}

// Lines may end in CR LF (as a Windows program's input does) as well as LF:
// the carriage return is white space to the reader, and the bytes written are
// the same.
TEST_P(Dialogue, WritesTheSameForCarriageReturnLineFeed) {
    const DialogueCase& c = GetParam();
    std::string input;
    // "12\n18\n" is sent as "12\r\n18\r\n". An input without a line end, such as "12", goes
    // through unchanged.
    for (const char ch : c.input) {
        if (ch == '\n') input += '\r';
        input += ch;
    }
    std::string merged = banner;
    for (const Piece& p : c.pieces)
        merged += p.text;
    const Transcript both = runProgram(input, true);
    ASSERT_FALSE(both.timedOut);
    EXPECT_EQ(both.out, merged);
    EXPECT_EQ(both.exitStatus, 0);
}

// The line with the new fraction appears only when a number has decimal places: 1.5 and 2.25 are
// both multiplied by 100, giving 150/225, and dividing by 75 leaves 2/3. 1e3 is already whole, so
// it has no such line. That line keeps the signs as typed (5/-10), while the answer carries a
// single sign in front (-1/2). A zero numerator takes the denominator as the common factor, so 0
// and 5 report 5 and answer 0.
const DialogueCase reportCases[] = {
    DialogueCase{
        "WholeNumbers", "12\n18\n", {O(report("  The Greatest Common Factor: 6\n  answer: 2/3\n")), O(end)}},
    DialogueCase{"Coprime", "7\n13\n", {O(report("  No reduction possible\n  answer: 7/13\n")), O(end)}},
    DialogueCase{"DenominatorOneIsNotWritten",
                 "4\n4\n5\n1\n",
                 {O(report("  The Greatest Common Factor: 4\n  answer: 1\n")),
                  O(report("  No reduction possible\n  answer: 5\n")), O(end)}},
    DialogueCase{"ExponentNotation",
                 "1e3\n10\n",
                 {O(report("  The Greatest Common Factor: 10\n  answer: 100\n")), O(end)}},
    DialogueCase{
        "Decimals",
        "0.5\n1\n1.5\n2.25\n1\n0.5\n",
        {O(report("  New Fractional: 5/10\n  The Greatest Common Factor: 5\n  answer: 1/2\n")),
         O(report("  New Fractional: 150/225\n  The Greatest Common Factor: 75\n  answer: 2/3\n")),
         O(report("  New Fractional: 10/5\n  The Greatest Common Factor: 5\n  answer: 2\n")), O(end)}},
    DialogueCase{"ScaledButNotReducible",
                 "0.1\n1\n",
                 {O(report("  New Fractional: 1/10\n  No reduction possible\n  answer: 1/10\n")), O(end)}},
    DialogueCase{"BothNumbersOnOneLine",
                 "12 18\n",
                 {O(report("  The Greatest Common Factor: 6\n  answer: 2/3\n")), O(end)}},
    DialogueCase{"EmptyLinesAreSkipped",
                 "\n   \n\t12\n\n \n18\n",
                 {O(report("  The Greatest Common Factor: 6\n  answer: 2/3\n")), O(end)}},
    DialogueCase{
        "Signs",
        "+5 +10\n3 -6\n-4 -6\n-2 4\n6 -3\n-0.5 1\n0.5 -1\n",
        {O(report("  The Greatest Common Factor: 5\n  answer: 1/2\n")),
         O(report("  The Greatest Common Factor: 3\n  answer: -1/2\n")),
         O(report("  The Greatest Common Factor: 2\n  answer: 2/3\n")),
         O(report("  The Greatest Common Factor: 2\n  answer: -1/2\n")),
         O(report("  The Greatest Common Factor: 3\n  answer: -2\n")),
         O(report("  New Fractional: -5/10\n  The Greatest Common Factor: 5\n  answer: -1/2\n")),
         O(report("  New Fractional: 5/-10\n  The Greatest Common Factor: 5\n  answer: -1/2\n")), O(end)}},
    DialogueCase{"TwoToThe63",
                 "-9223372036854775808 -9223372036854775808\n1 -9223372036854775808\n"
                 "-9223372036854775808 -1\n",
                 {O(report("  The Greatest Common Factor: 9223372036854775808\n  answer: 1\n")),
                  O(report("  No reduction possible\n  answer: -1/9223372036854775808\n")),
                  O(report("  No reduction possible\n  answer: 9223372036854775808\n")), O(end)}},
    DialogueCase{
        "LargeCoprimePair",
        "999999999999999989 1000000000000000000\n",
        {O(report("  No reduction possible\n  answer: 999999999999999989/1000000000000000000\n")), O(end)}},
    DialogueCase{"ZeroNumerator",
                 "0 5\n0 1\n0 0.5\n-0 -5\n1e-5000 5\n",
                 {O(report("  The Greatest Common Factor: 5\n  answer: 0\n")),
                  O(report("  No reduction possible\n  answer: 0\n")),
                  O(report("  New Fractional: 0/5\n  The Greatest Common Factor: 5\n  answer: 0\n")),
                  O(report("  The Greatest Common Factor: 5\n  answer: 0\n")),
                  O(report("  The Greatest Common Factor: 5\n  answer: 0\n")), O(end)}},
};
// No name generator is given, so GoogleTest numbers the cases by position, as in
// Reports/Dialogue.WritesExactlyTheseBytes/0. Inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Reports, Dialogue, testing::ValuesIn(reportCases));

// Results here may outgrow 64 bits: -9223372036854775808 over 0.5 is scaled by 10 to
// -92233720368547758080/5, and dividing by 5 gives -18446744073709551616. The complaint about
// digits comes only after both prompts, even though the numerator is the long one.
const DialogueCase limitCases[] = {
    DialogueCase{"DecimalsTheProductsNeverMakeWhole",
                 "0.01 1\n0.24 1\n5 0.01\n",
                 {O(report("  New Fractional: 1/100\n  No reduction possible\n  answer: 1/100\n")),
                  O(report("  New Fractional: 24/100\n  The Greatest Common Factor: 4\n  answer: 6/25\n")),
                  O(report("  New Fractional: 500/1\n  No reduction possible\n  answer: 500\n")), O(end)}},
    DialogueCase{"BeyondTheWholeNumbers",
                 "1e19 1\n1e-20 3\n-9223372036854775808 0.5\n",
                 {O(report("  No reduction possible\n  answer: 10000000000000000000\n")),
                  O(report("  New Fractional: 1/300000000000000000000\n  No reduction possible\n"
                           "  answer: 1/300000000000000000000\n")),
                  O(report("  New Fractional: -92233720368547758080/5\n  The Greatest Common Factor: 5\n"
                           "  answer: -18446744073709551616\n")),
                  O(end)}},
    // A non-zero digit after the 12,000 significant digits kept. The rest of
    // the line is not discarded: 2 and 4 are read next.
    DialogueCase{
        "TooManyDigitsKeepsTheLine",
        "0." + std::string(12000, '3') + "1 1 2 4\n",
        {O(num + den), E(tooMany), O(report("  The Greatest Common Factor: 2\n  answer: 1/2\n")), O(end)}},
};
INSTANTIATE_TEST_SUITE_P(Limit, Dialogue, testing::ValuesIn(limitCases));

// 1e-5000 is too small to represent and reads as zero, so it is refused like a typed 0. A zero
// denominator drops only the pair: in "5 0 7 14" the 7 and 14 are still read and give 1/2.
const DialogueCase zeroDenominatorCases[] = {
    DialogueCase{"EveryZero",
                 "5\n0\n5\n-0\n5\n0.0\n5\n1e-5000\n0\n0\n",
                 {O(num + den), E(zeroDen), O(num + den), E(zeroDen), O(num + den), E(zeroDen), O(num + den),
                  E(zeroDen), O(num + den), E(zeroDen), O(end)}},
    DialogueCase{
        "KeepsTheLine",
        "5 0 7 14\n",
        {O(num + den), E(zeroDen), O(report("  The Greatest Common Factor: 7\n  answer: 1/2\n")), O(end)}},
};
INSTANTIATE_TEST_SUITE_P(ZeroDenominator, Dialogue, testing::ValuesIn(zeroDenominatorCases));

// Unlike a zero denominator, unreadable text costs the rest of its line, up to a bound: 256
// letters go in one discard, while 300 leave some behind that draw a second complaint. Reading
// stops at the first character that cannot continue a number, so "0x10 1" yields the numerator 0,
// then fails on the x as denominator. Likewise "18abc" is answered as 18 before abc is refused as
// the next numerator.
const DialogueCase complaintCases[] = {
    DialogueCase{"Letters",
                 "abc\n7 13\n",
                 {O(num), E(stupid), O(report("  No reduction possible\n  answer: 7/13\n")), O(end)}},
    DialogueCase{"SlashDropsTheNumerator", "3/4\n", {O(num + den), E(stupid), O(end)}},
    DialogueCase{"LettersAfterTheDenominator",
                 "12\n18abc\n",
                 {O(report("  The Greatest Common Factor: 6\n  answer: 2/3\n")), O(num), E(stupid), O(end)}},
    DialogueCase{"LongLineTakesTwoDiscards",
                 std::string(300, 'x') + "\n",
                 {O(num), E(stupid), O(num), E(stupid), O(end)}},
    DialogueCase{"LineOf256IsOneDiscard",
                 std::string(256, 'x') + "\n7 13\n",
                 {O(num), E(stupid), O(report("  No reduction possible\n  answer: 7/13\n")), O(end)}},
    DialogueCase{"ValueTooLarge",
                 "1e5000\n2\n4\n",
                 {O(num), E(stupid), O(report("  The Greatest Common Factor: 2\n  answer: 1/2\n")), O(end)}},
    DialogueCase{
        "DanglingExponent", "1\n1e\n1\n1e+\n", {O(num + den), E(stupid), O(num + den), E(stupid), O(end)}},
    DialogueCase{"LoneSignAndPoint",
                 "-\n.\n+.e1\n",
                 {O(num), E(stupid), O(num), E(stupid), O(num), E(stupid), O(end)}},
    DialogueCase{"NoNamedValues",
                 "inf\nnan\n0x10 1\n",
                 {O(num), E(stupid), O(num), E(stupid), O(num + den), E(stupid), O(end)}},
};
// The prompts before a complaint tell which number was refused: the numerator prompt alone, or
// both.
INSTANTIATE_TEST_SUITE_P(Complaints, Dialogue, testing::ValuesIn(complaintCases));

// Input that ends with no line end, or at once.
const DialogueCase endOfInputCases[] = {
    DialogueCase{"Empty", "", {O(end)}},
    DialogueCase{"OnlyWhiteSpace", " \n\t\n", {O(end)}},
    DialogueCase{"AfterTheNumerator", "12", {O(num + den + "\n")}},
    DialogueCase{"AfterTheDenominator",
                 "12\n18",
                 {O(report("  The Greatest Common Factor: 6\n  answer: 2/3\n")), O(end)}},
    DialogueCase{"LettersAtTheEnd", "abc", {O(num), E(stupid), O(end)}},
    DialogueCase{"DanglingExponentAtTheEnd", "1e", {O(num), E(stupid), O(end)}},
    DialogueCase{"DenominatorMissingAfterALine", "12\n", {O(num + den + "\n")}},
};
// When input ends at the denominator prompt, the numerator is dropped without a complaint and only
// a line end follows. An unfinished "1e" is still refused as bad input first, and the end is
// noticed at the next prompt.
INSTANTIATE_TEST_SUITE_P(EndOfInput, Dialogue, testing::ValuesIn(endOfInputCases));

}  // namespace
