// Each message on standard error goes out whole, however long the word it
// names: never torn between two writes (nor by another program writing to
// the same file), and, where standard error goes elsewhere than standard
// output, many in one write, so that a refused line costs no more than an
// answered one. Standard error is a socket of packets here, which keeps each
// write apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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
     {"1/2", "3"},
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

TEST_P(Messages, GoOutWhole) {
    const Case& c = GetParam();
    Wiring w;
    w.errorWrites = true;
    w.args = c.args;
    const Transcript t = runProgram(Input(c.input), w);
    // Each write holds whole messages, one after the other, in order.
    std::size_t next = 0;
    for (const std::string& written : t.errWrites) {
        std::string messages;
        while (next < c.writes.size() && messages.size() < written.size())
            messages += asWritten(c.writes[next++]);
        EXPECT_EQ(written, messages);
    }
    EXPECT_EQ(next, c.writes.size());
}

INSTANTIATE_TEST_SUITE_P(Each, Messages, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

// Messages of many refused lines go out together, as answers do: 1,000 lines
// refused, their messages in one write.
TEST(Messages, GoOutTogether) {
    Wiring w;
    w.errorWrites = true;
    w.args = {"--answers"};
    std::string input;
    std::string messages;
    for (int i = 1; i <= 1000; ++i) {
        input += "abc\n";
        messages += asWritten("kelmora: line " + std::to_string(i) + ": 'abc' is not a number\n");
    }
    const Transcript t = runProgram(Input(input), w);
    EXPECT_EQ(t.out, std::string(1000, '\n'));
    std::string written;
    for (const std::string& piece : t.errWrites)
        written += piece;
    EXPECT_EQ(written, messages);
#if KELMORA_WINDOWS_PROGRAM  // standard output emptied before each message: a write each
    EXPECT_EQ(t.errWrites.size(), 1000U);
#else
    EXPECT_EQ(t.errWrites.size(), 1U);
#endif
}

// Where both streams go to one place, in the order written, and still in
// few writes: the answers and the messages of 1,000 lines, one answered and
// one refused in turn, in one.
TEST(Messages, GoOutInOrderWithTheAnswers) {
    Wiring w;
    w.errorWrites = true;
    w.merged = true;
    w.args = {"--answers"};
    std::string input;
    std::string merged;
    for (int i = 1; i <= 1000; ++i) {
        input += i % 2 == 0 ? "abc\n" : "6/8\n";
        merged += i % 2 == 0 ? "\nkelmora: line " + std::to_string(i) + ": 'abc' is not a number\n" : "3/4\n";
    }
    const Transcript t = runProgram(Input(input), w);
    EXPECT_EQ(t.out, merged);
#if !KELMORA_WINDOWS_PROGRAM  // Windows cannot tell that two handles go to one place: a write each
    EXPECT_EQ(t.errWrites.size(), 1U);
#endif
}

// Input from a file never makes the program wait: the answers go out in full
// blocks of 64 KiB, none emptied early for a read. 200,000 lines (1.2 MB), 800,000
// bytes of answers: 13 writes.
TEST(Writes, OfInputFromAFileFillTheirBlocks) {
    const std::string path = testing::TempDir() + "kelmora-many-lines";
    std::string input;
    for (int i = 0; i < 200'000; ++i)
        input += "12/16\n";
    std::ofstream(path, std::ios::binary) << input;
    Wiring w;
    w.errorWrites = true;
    w.merged = true;
    w.inputFile = path.c_str();
    w.args = {"--answers"};
    const Transcript t = runProgram(Input(""), w);
    std::remove(path.c_str());
    EXPECT_EQ(t.exitStatus, 0);
    ASSERT_EQ(t.out.size(), 800'000U);
    EXPECT_EQ(t.errWrites.size(), 13U);
}

}  // namespace
