// The program's command line: what each option does, and what a wrong one
// gets, as standard output, standard error and exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banner.hpp"
#include "run_program.hpp"

namespace {

const std::string help =
    "Usage: kelmora [--exact]\n"
    "Reduce fractions to lowest terms at the console. Asks for a numerator and a\n"
    "denominator, each a decimal number in plain or exponent notation (12, -0.5,\n"
    "1.5e3), prints the fraction reduced, and asks again until the input ends.\n"
    "\n"
    "  --exact    reduce every pair exactly as typed, in big integers, rather than\n"
    "             by scaling it in 80-bit extended floating point\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the input ends, 1 when a read or write fails,\n"
    "2 when the command line is wrong.\n";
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
    {"Argument", {"12"}, "", "", "kelmora: unexpected argument '12'\n" + tryHelp, 2},
    {"LoneDash", {"-"}, "", "", "kelmora: unexpected argument '-'\n" + tryHelp, 2},
    {"OptionAfterDoubleDash",
     {"--", "--help"},
     "",
     "",
     "kelmora: unexpected argument '--help'\n" + tryHelp,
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
