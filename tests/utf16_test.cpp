// Input in UTF-16 (what PowerShell 5.1's ">" and Notepad's "Unicode" write),
// known by its byte-order mark, little- or big-endian: read as the same text
// in UTF-8 is, by the lines of --answers and by the dialogue alike, the
// answers aligned with the lines; a lone surrogate refused as a byte that is
// no character is.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "banner.hpp"
#include "run_program.hpp"

namespace {

// UTF-16 with its byte-order mark.
std::string utf16(std::u16string_view text, bool big) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::u16string text;  // in UTF-16
    std::string utf8;     // the same text in UTF-8
    std::string out;      // what the program writes for it
    std::string err;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case cases[] = {
    {"Answers",
     {"--answers"},
     u"0.5\r\n1 3/4\r\n\r\nabc\r\n\u00BD\r\n\u22123/4",
     "0.5\r\n1 3/4\r\n\r\nabc\r\n\u00BD\r\n\u22123/4",
     "1/2\n7/4\n\n\n1/2\n-3/4\n",
     "kelmora: line 4: 'abc' is not a number\n"},
    {"AnswersLoneSurrogate",
     {"--answers"},
     u"1\xD800\n2\n",
     "1\xED\xA0\x80\n2\n",
     "\n2\n",
     "kelmora: line 1: '1\\xED\\xA0\\x80' is not a number\n"},
    {"AnswersSecondMark",  // a mark after the first is text, as in UTF-8
     {"--answers"},
     u"\uFEFF2/4\n",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "2/4\n",
     "\n",
     "kelmora: line 1: '\\xEF\\xBB\\xBF2/4' is not a number\n"},
    {"Dialogue",
     {},
     u"12 18\r\n\u22121 2\r\n",
     "12 18\r\n\u22121 2\r\n",
     banner + "Enter numerator: Enter denominator:   The Greatest Common Factor: 6\n  answer: 2/3\n\n"
              "Enter numerator: Enter numerator: \n",
     "don't be stupid ...\n\n"},
};

class Utf16 : public testing::TestWithParam<Case> {};

TEST_P(Utf16, ReadAsTheSameTextInUtf8) {
    const Case& c = GetParam();
    Wiring w;
    w.args = c.args;
    const Transcript utf8 = runProgram(Input(c.utf8), w);
    EXPECT_EQ(utf8.out, c.out);
    EXPECT_EQ(utf8.err, c.err);
    for (const bool big : {false, true}) {
        const Transcript t = runProgram(Input(utf16(c.text, big)), w);
        EXPECT_EQ(t.out, utf8.out) << (big ? "big-endian" : "little-endian");
        EXPECT_EQ(t.err, utf8.err) << (big ? "big-endian" : "little-endian");
        EXPECT_EQ(t.exitStatus, utf8.exitStatus) << (big ? "big-endian" : "little-endian");
    }
}

INSTANTIATE_TEST_SUITE_P(Each, Utf16, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace
