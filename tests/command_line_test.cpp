// The program's command line: what each option does, what pairs given as
// numbers get, and what a wrong command line gets, as standard output,
// standard error and exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banner.hpp"
#include "run_program.hpp"

namespace {

// A word with a blank, quoted as on the program's command line: in a Unix
// shell, or in cmd and PowerShell.
#if KELMORA_WINDOWS_PROGRAM
std::string quoted(const std::string& word) { return "\"" + word + "\""; }
#else
std::string quoted(const std::string& word) { return "'" + word + "'"; }
#endif

const std::string help =
    "Usage: kelmora [OPTION]... [FRACTION]...\n"
    "Reduce fractions to lowest terms. Without fractions, asks for a numerator and\n"
    "a denominator, each a decimal number in plain or exponent notation (12, -0.5,\n"
    "1.5e3), prints the fraction reduced, and asks again until the input ends.\n"
    "With fractions, reduces each one given and exits. A fraction given is two\n"
    "numbers (12 18), one number (0.75, over 1) or one word: 3/4, -1.5/2.25,\n" +
    quoted("1 3/4") +
    ", a vulgar fraction character, alone or after a whole number, or a\n"
    "ratio (1920:1080, answered 16:9). A number may also be a percentage (37.5%)\n"
    "or a repeating decimal (0.1(6)). A word, or a line with --answers, may also\n"
    "be arithmetic, worked out exactly: " +
    quoted("1/3 + 1/6") + ", " + quoted("(2/3)^3") + ", " + quoted("1 3/4 * 2") +
    "\n"
    "(+ - * / ^ and parentheses; '/' with spaces divides, 3/4 is one fraction).\n"
    "\n"
    "  --exact                  reduce every fraction exactly as typed, in big\n"
    "                           integers, rather than by scaling it in 80-bit\n"
    "                           extended floating point\n"
    "  --answers                write only the answers, one line each, with no\n"
    "                           banner, prompts or working; without fractions\n"
    "                           given, read standard input a line at a time, one\n"
    "                           fraction a line (or one number, over 1), and write\n"
    "                           a line for each line\n"
    "  --first-line LINE        with --answers, number the lines read from standard\n"
    "                           input from LINE (1 to 18446744073709551615), not 1,\n"
    "                           in messages: a piece of a file names the file's lines\n"
    "  --mixed                  write an answer that is not whole and is above 1\n"
    "                           or below -1 as a mixed number (1 3/4, -1 3/4)\n"
    "  --max-denominator N      also the nearest fraction whose denominator is at\n"
    "                           most N, and how far it lies from the answer\n"
    "  --round N                also the answer rounded to the nearest multiple of\n"
    "                           1/N (ties to the even multiple), and how far it lies\n"
    "  --within EPS             also the fraction with the smallest denominator\n"
    "                           within EPS of the answer (0.001, 1/64, 0.5%), and\n"
    "                           how far it lies\n"
    "  --decimal                also the answer as a decimal, its repeating digits\n"
    "                           in parentheses: 1/6 is 0.1(6)\n"
    "  --continued              also the answer as a continued fraction: -7/4 is\n"
    "                           [-2; 4]\n"
    "  --help                   show this help and exit\n"
    "  --version                show the version and exit\n"
    "\n"
    "N is a whole number from 1 to 9223372036854775807. The report has a line for\n"
    "each of these asked for, after the answer, in the order above. With --answers\n"
    "the line holds them in place of the answer, in the same order, separated by\n"
    "tabs.\n"
    "\n"
    "Exit status: 0 when the input ends or every fraction is answered, 1 when a\n"
    "fraction given or read with --answers is refused or a read or write fails, 2\n"
    "when the command line is wrong.\n";
const std::string version = banner.substr(0, banner.size() - 1);  // without the blank line
const std::string tryHelp = "Try 'kelmora --help' for more information.\n";

// Digits that 80-bit scaling does not keep exactly: multiplied by ten twelve
// times, the numerator and the denominator pick up rounding in their last
// places, which the exact arithmetic does not.
const std::string roundingPair = "74.234317534116\n7134.966910665809\n";
const std::string scaledAnswer =
    "Enter numerator: Enter denominator:   New Fractional: 74234317534116000/7134966910665809001\n"
    "  The Greatest Common Factor: 3\n"
    "  answer: 24744772511372000/2378322303555269667\n\n"
    "Enter numerator: \n";
const std::string exactAnswer =
    "Enter numerator: Enter denominator:   New Fractional: 74234317534116/7134966910665809\n"
    "  No reduction possible\n"
    "  answer: 74234317534116/7134966910665809\n\n"
    "Enter numerator: \n";

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersWithTheseBytesAndStatus) {
    const CommandLineCase& c = GetParam();
    Wiring setup;
    setup.args = c.args;
    const Transcript t = runProgram(Input(c.input), setup);
    ASSERT_FALSE(t.timedOut);
    EXPECT_EQ(t.out, c.out);
    EXPECT_EQ(t.err, c.err);
    EXPECT_EQ(t.exitStatus, c.status);
}

const CommandLineCase commandLineCases[] = {
    {"Help", {"--help"}, "12\n18\n", help, "", 0},
    {"Version", {"--version"}, "12\n18\n", version, "", 0},
    {"NoOptions", {}, roundingPair, banner + scaledAnswer, "", 0},
    {"Exact", {"--exact"}, roundingPair, banner + exactAnswer, "", 0},
    // In exact mode a denominator is zero only when typed as zero.
    {"ExactTinyDenominator",
     {"--exact"},
     "3\n1e-5000\n",
     banner + "Enter numerator: Enter denominator:   New Fractional: 3" + std::string(5000, '0') +
         "/1\n  No reduction possible\n  answer: 3" + std::string(5000, '0') + "\n\nEnter numerator: \n",
     "",
     0},
    // Below the reader's exponent limit a number is not kept as typed.
    {"ExactBeyondTheExponentLimit",
     {"--exact"},
     "1e-100002\n3\n1e-100001\n1\n",
     banner +
         "Enter numerator: Enter denominator: Enter numerator: Enter denominator:   New Fractional: 1/1" +
         std::string(100001, '0') + "\n  No reduction possible\n  answer: 1/1" + std::string(100001, '0') +
         "\n\nEnter numerator: \n",
     "too many digits ...\n\n",
     0},
    // In exact mode nothing is read in the extended format, so a number
    // beyond its range is a number like any other; without --exact it is
    // refused.
    {"ExactBeyondTheFormat",
     {"--exact"},
     "1e5000\n1\n",
     banner + "Enter numerator: Enter denominator:   No reduction possible\n  answer: 1" +
         std::string(5000, '0') + "\n\nEnter numerator: \n",
     "",
     0},
    {"BeyondTheFormatRefused",
     {},
     "1e5000\n1\n",
     banner + "Enter numerator: Enter numerator: Enter denominator: \n",
     "don't be stupid ...\n\n",
     0},
    // Zeros as typed: a huge exponent leaves a zero a zero, and a negative
    // zero is as much a zero denominator as any other.
    {"ExactZeros",
     {"--exact"},
     "0e200000\n5\n5\n-0\n",
     banner + "Enter numerator: Enter denominator:   The Greatest Common Factor: 5\n  answer: 0\n\n"
              "Enter numerator: Enter denominator: Enter numerator: \n",
     "the denominator can't be zero ...\n\n",
     0},
    {"ExactZeroDenominator",
     {"--exact"},
     "3\n0.0\n",
     banner + "Enter numerator: Enter denominator: Enter numerator: \n",
     "the denominator can't be zero ...\n\n",
     0},
    // The first option that acts counts; options after "--" are arguments.
    {"ExactThenHelp", {"--exact", "--help"}, "", help, "", 0},
    {"HelpThenWrong", {"--help", "--wrong"}, "", help, "", 0},
    {"UnknownOption", {"--x"}, "12\n18\n", "", "kelmora: unrecognized option '--x'\n" + tryHelp, 2},
    {"ShortOption", {"-e"}, "", "", "kelmora: unrecognized option '-e'\n" + tryHelp, 2},
    {"WrongThenHelp", {"--exakt", "--help"}, "", "", "kelmora: unrecognized option '--exakt'\n" + tryHelp, 2},
    // Numbers are read in pairs: one with no number after it answers nothing,
    // unless it is the only word, which is over 1.
    {"OneNumber", {"12"}, "", "  No reduction possible\n  answer: 12\n\n", "", 0},
    {"OneDecimal", {"--answers", "0.75"}, "", "3/4\n", "", 0},
    {"OddCount", {"1", "2", "3"}, "", "", "kelmora: '3' has no denominator\n" + tryHelp, 2},
    {"NamedWithoutItsWhiteSpace",
     {"1/2", " 3\r\n"},
     "",
     "",
     "kelmora: '3' has no denominator\n" + tryHelp,
     2},
    {"NumberBeforeAFraction",
     {"1", "3/4", "5", "6"},
     "",
     "",
     "kelmora: '1' has no denominator\n" + tryHelp,
     2},
    // An expression is one word: an operator by itself is a wrong command line.
    {"LoneDash",
     {"-"},
     "",
     "",
     "kelmora: '-' is an operator by itself: give the whole expression as one word, in quotes\n" + tryHelp,
     2},
    {"SplitExpression",
     {"1", "+", "2"},
     "",
     "",
     "kelmora: '+' is an operator by itself: give the whole expression as one word, in quotes\n" + tryHelp,
     2},
    // Words that are no numbers are refused as the fractions are answered.
    {"OptionAfterDoubleDash", {"--", "--help"}, "", "", "kelmora: '--help' is not a number\n", 1},
    // A word of the command line is shown as it may safely be on a terminal.
    {"EscapedOption", {"--\x1b[2Jx"}, "", "", "kelmora: unrecognized option '--\\x1B[2Jx'\n" + tryHelp, 2},
    {"FlagWithValue",
     {"--answers=x"},
     "",
     "",
     "kelmora: option '--answers' doesn't allow an argument\n" + tryHelp,
     2},
    {"DoubleDashAlone",
     {"--"},
     "1\n2\n",
     banner +
         "Enter numerator: Enter denominator:   No reduction possible\n  answer: 1/2\n\nEnter numerator: \n",
     "",
     0},
};

INSTANTIATE_TEST_SUITE_P(Words, CommandLine, testing::ValuesIn(commandLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

const std::string badBound = "': a whole number from 1 to 9223372036854775807\n" + tryHelp;
const std::string oneAndAHalf =
    "  New Fractional: 150/225\n  The Greatest Common Factor: 75\n  answer: 2/3\n\n";
const std::string tooMany = "0." + std::string(12001, '1') + "e30";  // beyond 2^63, digits beyond those kept

// Pairs given on the command line, answers alone, and the views of an
// answer (mixed numbers, the nearest fraction with a bounded denominator,
// rounding to 1/N).
const CommandLineCase pairCases[] = {
    // The reports the dialogue writes, without banner or prompts; standard
    // input is not read.
    {"Pairs",
     {"1.5", "2.25", "-0.5", "1"},
     "3\n4\n",
     oneAndAHalf + "  New Fractional: -5/10\n  The Greatest Common Factor: 5\n  answer: -1/2\n\n",
     "",
     0},
    {"NegativeNumbersAreNumbers",
     {"-6", "-4"},
     "",
     "  The Greatest Common Factor: 2\n  answer: 3/2\n\n",
     "",
     0},
    {"DoubleDashThenNumbers",
     {"--exact", "--", "-1e-3", "1"},
     "",
     "  New Fractional: -1/1000\n  No reduction possible\n  answer: -1/1000\n\n",
     "",
     0},
    // A refused pair is named; the others are still answered, and the
    // status says one was refused.
    {"BadNumberAmongGood",
     {"1.5", "2.25", "abc", "3", "3/x", "4", "6"},
     "",
     oneAndAHalf + "  The Greatest Common Factor: 2\n  answer: 2/3\n\n",
     "kelmora: 'abc' is not a number\nkelmora: '3/x' is not a number\n",
     1},
    // One message a fraction: the first word that cannot be read.
    {"APairOfBadWordsNamesTheFirst", {"x", "y"}, "", "", "kelmora: 'x' is not a number\n", 1},
    {"ZeroDenominator",
     {"3", "-0", "1.5", "2.25"},
     "",
     oneAndAHalf,
     "kelmora: '-0' is a zero denominator\n",
     1},
    {"TooLarge",
     {"1e5000", "1"},
     "",
     "",
     "kelmora: '1e5000' is too large for the 80-bit format (try --exact)\n",
     1},
    {"TooLargeIsANumberWithExact",
     {"--exact", "-1e30", "1e-30"},
     "",
     "  New Fractional: -1" + std::string(60, '0') + "/1\n  No reduction possible\n  answer: -1" +
         std::string(60, '0') + "\n\n",
     "",
     0},
    {"TooManyDigits",
     {tooMany, "3", "1", "2"},
     "",
     "  No reduction possible\n  answer: 1/2\n\n",
     "kelmora: '" + tooMany.substr(0, 60) + "...' has too many digits\n",
     1},
    // A word that begins with "-" and a digit is an operand, never an option.
    {"NotANumberThoughLikeAnOption", {"-5abc", "1"}, "", "", "kelmora: '-5abc' is not a number\n", 1},

    // Answers alone, from the arguments and from standard input.
    {"Answers",
     {"--answers", "1.5", "2.25", "-7", "4", "0", "5", "1e19", "1"},
     "",
     "2/3\n-7/4\n0\n10000000000000000000\n",
     "",
     0},
    // A line in, a line out: a refused line leaves an empty one.
    {"AnswersFromStandardInput",
     {"--answers"},
     "1.5 2.25\nabc 1\n3\n0 0\n\n  7 4\n1e",
     "2/3\n\n3\n\n\n7/4\n\n",
     "kelmora: line 2: 'abc' is not a number\n"
     "kelmora: line 4: '0' is a zero denominator\n"
     "kelmora: line 7: '1e' is not a number\n",
     1},
    {"AnswersFromEmptyInput", {"--answers"}, "", "", "", 0},

    // Mixed numbers: above 1 in magnitude and not whole.
    {"Mixed",
     {"--answers", "--mixed", "7", "4", "-7", "4", "8", "4", "3", "4", "-3", "4", "0.5", "-0.25", "1", "1"},
     "",
     "1 3/4\n-1 3/4\n2\n3/4\n-3/4\n-2\n1\n",
     "",
     0},
    {"MixedInTheReport",
     {"--mixed", "1.75", "1"},
     "",
     "  New Fractional: 175/100\n  The Greatest Common Factor: 25\n  answer: 1 3/4\n\n",
     "",
     0},

    // The nearest fraction with a bounded denominator, and rounding to 1/N.
    {"MaxDenominator",
     {"--max-denominator", "16", "0.33", "1", "-0.33", "1", "3", "4"},
     "",
     "  New Fractional: 33/100\n  No reduction possible\n  answer: 33/100\n"
     "  nearest with denominator up to 16: 1/3 (1/300 above)\n\n"
     "  New Fractional: -33/100\n  No reduction possible\n  answer: -33/100\n"
     "  nearest with denominator up to 16: -1/3 (1/300 below)\n\n"
     "  No reduction possible\n  answer: 3/4\n  nearest with denominator up to 16: 3/4 (exact)\n\n",
     "",
     0},
    {"Round",
     {"--round=16", "0.33", "1", "0.99", "1"},
     "",
     "  New Fractional: 33/100\n  No reduction possible\n  answer: 33/100\n"
     "  rounded to 1/16: 5/16 (7/400 below)\n\n"
     "  New Fractional: 99/100\n  No reduction possible\n  answer: 99/100\n"
     "  rounded to 1/16: 1 (1/100 above)\n\n",
     "",
     0},
    // 1/32 and 3/32 lie halfway between sixteenths: the even one is taken.
    {"RoundTiesToEven",
     {"--answers", "--round", "16", "1", "32", "3", "32", "-1", "32", "-3", "32"},
     "",
     "0\n1/8\n0\n-1/8\n",
     "",
     0},
    {"AnswersWithBoth",
     {"--answers", "--max-denominator", "10", "--round", "4", "0.33", "1"},
     "",
     "1/3\t1/4\n",
     "",
     0},
    {"EverythingAtOnce",
     {"--exact", "--mixed", "--max-denominator", "7", "--round", "2", "74.234317534116", "7.134966910665809"},
     "",
     "  New Fractional: 74234317534116000/7134966910665809\n  No reduction possible\n"
     "  answer: 10 2884648427457910/7134966910665809\n"
     "  nearest with denominator up to 7: 10 2/5 (153308315957932/35674834553329045 below)\n"
     "  rounded to 1/2: 10 1/2 (1365670055749989/14269933821331618 above)\n\n",
     "",
     0},
    {"LargestBound",
     {"--answers", "--max-denominator", "9223372036854775807", "--round", "9223372036854775807", "1", "3"},
     "",
     "1/3\t3074457345618258602/9223372036854775807\n",
     "",
     0},
    // The dialogue with views: the same prompts, with the lines added.
    {"DialogueWithViews",
     {"--round", "4"},
     "0.3 1\n",
     banner + "Enter numerator: Enter denominator:   New Fractional: 3/10\n  No reduction possible\n  "
              "answer: 3/10\n"
              "  rounded to 1/4: 1/4 (1/20 below)\n\nEnter numerator: \n",
     "",
     0},

    // Bounds that are not whole numbers from 1 to 2^63 - 1.
    {"BoundZero",
     {"--round", "0", "1", "2"},
     "",
     "",
     "kelmora: invalid argument '0' for '--round" + badBound,
     2},
    {"BoundNegative",
     {"--max-denominator=-3", "1", "2"},
     "",
     "",
     "kelmora: invalid argument '-3' for '--max-denominator" + badBound,
     2},
    {"BoundTooLarge",
     {"--round", "9223372036854775808"},
     "",
     "",
     "kelmora: invalid argument '9223372036854775808' for '--round" + badBound,
     2},
    {"BoundNotWhole",
     {"--round", "1.5"},
     "",
     "",
     "kelmora: invalid argument '1.5' for '--round" + badBound,
     2},
    {"BoundWithSign", {"--round=+5"}, "", "", "kelmora: invalid argument '+5' for '--round" + badBound, 2},
    {"BoundEscaped",
     {"--round", "\x1b[31m"},
     "",
     "",
     "kelmora: invalid argument '\\x1B[31m' for '--round" + badBound,
     2},
    {"BoundEmpty",
     {"--max-denominator="},
     "",
     "",
     "kelmora: invalid argument '' for '--max-denominator" + badBound,
     2},
    {"BoundMissing",
     {"1", "2", "--round"},
     "",
     "",
     "kelmora: option '--round' requires an argument\n" + tryHelp,
     2},
};

INSTANTIATE_TEST_SUITE_P(PairsAndViews, CommandLine, testing::ValuesIn(pairCases),
                         [](const auto& info) { return std::string(info.param.name); });

const std::string badLine = "': a whole number from 1 to 18446744073709551615\n" + tryHelp;
const std::string noLines =
    "kelmora: option '--first-line' applies only to lines read with --answers from standard input\n" +
    tryHelp;

// The lines of --answers numbered from a given line, as a piece of a larger
// file numbers them: past 2^64 - 1 too, and with a byte-order mark kept where
// the piece does not begin the file.
const CommandLineCase firstLineCases[] = {
    {"FirstLine",
     {"--first-line", "1001", "--answers"},
     "1 2\nabc\n\n0 0\n3",
     "1/2\n\n\n\n3\n",
     "kelmora: line 1002: 'abc' is not a number\nkelmora: line 1004: '0' is a zero denominator\n",
     1},
    {"FirstLineOne",
     {"--answers", "--first-line=1"},
     "x\n",
     "\n",
     "kelmora: line 1: 'x' is not a number\n",
     1},
    {"FirstLineAnswered", {"--answers", "--first-line=7"}, "6/8\n", "3/4\n", "", 0},
    {"FirstLineLargest",
     {"--answers", "--first-line", "18446744073709551615"},
     "1 2 3\n",
     "\n",
     "kelmora: line 18446744073709551615: '1 2 3' is not one fraction\n",
     1},
    // The number of a line is written exactly beyond 2^64 - 1.
    {"FirstLineBeyond64Bits",
     {"--answers", "--first-line", "18446744073709551614"},
     "x\ny\nz\n1 2\nw\n",
     "\n\n\n1/2\n\n",
     "kelmora: line 18446744073709551614: 'x' is not a number\n"
     "kelmora: line 18446744073709551615: 'y' is not a number\n"
     "kelmora: line 18446744073709551616: 'z' is not a number\n"
     "kelmora: line 18446744073709551618: 'w' is not a number\n",
     1},
    // A byte-order mark begins a file: a piece that begins at its line 2
    // keeps it as part of the line, which is refused there as in the file.
    {"ByteOrderMarkOfAPiece",
     {"--answers", "--first-line", "2"},
     "\xEF\xBB\xBF"
     "1 2\n",
     "\n",
     "kelmora: line 2: '\\xEF\\xBB\\xBF1' is not a number\n",
     1},
    {"Utf16MarkOfAPiece",
     {"--answers", "--first-line", "5"},
     std::string("\xFF\xFE"
                 "1/2\n3/4\n",
                 9),
     "\n3/4\n",
     "kelmora: line 5: '\\xFF\\xFE1/2' is not a number\n",
     1},
    {"ByteOrderMarkOfAFile",
     {"--answers", "--first-line", "1"},
     "\xEF\xBB\xBF"
     "1 2\n",
     "1/2\n",
     "",
     0},

    // Values that are not whole numbers from 1 to 2^64 - 1.
    {"FirstLineZero",
     {"--answers", "--first-line", "0"},
     "",
     "",
     "kelmora: invalid argument '0' for '--first-line" + badLine,
     2},
    {"FirstLineBeyond",
     {"--answers", "--first-line=18446744073709551616"},
     "",
     "",
     "kelmora: invalid argument '18446744073709551616' for '--first-line" + badLine,
     2},
    {"FirstLineNegative",
     {"--answers", "--first-line", "-5"},
     "",
     "",
     "kelmora: invalid argument '-5' for '--first-line" + badLine,
     2},
    {"FirstLineWithSign",
     {"--answers", "--first-line=+5"},
     "",
     "",
     "kelmora: invalid argument '+5' for '--first-line" + badLine,
     2},
    {"FirstLineNotWhole",
     {"--answers", "--first-line", "1e3"},
     "",
     "",
     "kelmora: invalid argument '1e3' for '--first-line" + badLine,
     2},
    {"FirstLineEmpty",
     {"--answers", "--first-line="},
     "",
     "",
     "kelmora: invalid argument '' for '--first-line" + badLine,
     2},
    {"FirstLineMissing",
     {"--answers", "--first-line"},
     "",
     "",
     "kelmora: option '--first-line' requires an argument\n" + tryHelp,
     2},
    // Where no lines are read, nothing is numbered: the option is refused
    // before anything is answered.
    {"FirstLineInTheDialogue", {"--first-line", "5"}, "1 2\n", "", noLines, 2},
    {"FirstLineWithFractionsGiven", {"--answers", "--first-line", "5", "1", "2"}, "", "", noLines, 2},
    {"FirstLineWithFractionsReported", {"--first-line=5", "--", "3/4"}, "", "", noLines, 2},
};

INSTANTIATE_TEST_SUITE_P(FirstLine, CommandLine, testing::ValuesIn(firstLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What --help and --version write is checked like every other write.
TEST(CommandLine, ReportsAFailedWrite) {
    for (const char* option : {"--help", "--version"}) {
        Wiring setup;
        setup.args = {option};
        setup.outputFile = "/dev/full";
        const Transcript t = runProgram(Input(), setup);
        ASSERT_FALSE(t.timedOut);
        EXPECT_EQ(t.err, "kelmora: write error: No space left on device\n") << option;
        EXPECT_EQ(t.exitStatus, 1) << option;
    }
}

}  // namespace
