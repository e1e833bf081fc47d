// Each message on standard error goes out whole, in one write, however long
// the word it names: never torn by another program writing to the same file,
// and never a system call a character. Standard error is a socket of packets
// here, which keeps each write apart.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> writes;  // each write to standard error, in order
};

const std::string longWord(70, 'x');
const std::string longQuoted = std::string(60, 'x') + "...";

const Case cases[] = {
    {"LinesOfAnswers",
     {"--answers"},
     "abc\n" + longWord + "\n1 2 3\n5 0\n\x01\xff\n",
     {"kelmora: line 1: 'abc' is not a number\n", "kelmora: line 2: '" + longQuoted + "' is not a number\n",
      "kelmora: line 3: '1 2 3' is not one fraction\n", "kelmora: line 4: '0' is a zero denominator\n",
      "kelmora: line 5: '\\x01\\xFF' is not a number\n"}},
    {"LinesBeyond64Bits",
     {"--answers", "--first-line", "18446744073709551615"},
     "a\nb\n",
     {"kelmora: line 18446744073709551615: 'a' is not a number\n",
      "kelmora: line 18446744073709551616: 'b' is not a number\n"}},
    {"Operands",
     {"abc", "1", longWord, "3/0"},
     "",
     {"kelmora: 'abc' is not a number\n", "kelmora: '" + longQuoted + "' is not a number\n",
      "kelmora: '0' is a zero denominator\n"}},
    {"Dialogue", {}, "abc\n3 0\n", {"don't be stupid ...\n\n", "the denominator can't be zero ...\n\n"}},
    {"NoDenominator",
     {"3"},
     "",
     {"kelmora: '3' has no denominator\nTry 'kelmora --help' for more information.\n"}},
    {"WrongOption",
     {"--" + longWord},
     "",
     {"kelmora: unrecognized option '--" + std::string(58, 'x') +
      "...'\nTry 'kelmora --help' for more information.\n"}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Messages : public testing::TestWithParam<Case> {};

TEST_P(Messages, EachGoesOutInOneWrite) {
    const Case& c = GetParam();
    Wiring w;
    w.errorWrites = true;
    w.args = c.args;
    const Transcript t = runProgram(Input(c.input), w);
    std::vector<std::string> expected;
    for (const std::string& m : c.writes)
        expected.push_back(asWritten(m));
    EXPECT_EQ(t.errWrites, expected);
}

INSTANTIATE_TEST_SUITE_P(Each, Messages, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace
