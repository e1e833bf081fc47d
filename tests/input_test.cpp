// The input layer under the reader: input that begins with a UTF-16
// byte-order mark reaches the window as the same text in UTF-8, whatever
// pieces the source delivers it in, lone surrogates as bytes that are no
// character; any other input as its bytes are, a UTF-8 byte-order mark still
// skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include "input.hpp"

namespace {

// A source that delivers its bytes in pieces of at most `piece` bytes, as a
// pipe may, each piece a read of its own.
class Pieces : public std::streambuf {
public:
    Pieces(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}

protected:
    int_type underflow() override {
        if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (at_ == bytes_.size()) return traits_type::eof();
        const std::size_t n = std::min(piece_, bytes_.size() - at_);
        char* first = bytes_.data() + at_;
        setg(first, first, first + n);
        at_ += n;
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

// Everything the window shows to the end of the input; first the UTF-8
// byte-order mark skipped, if asked.
std::string readAll(const std::string& bytes, std::size_t piece, bool skipMark) {
    static kelmora::Input in;
    in = {};
    Pieces source(bytes, piece);
    in.source = &source;
    if (skipMark) kelmora::skipByteOrderMark(in);
    std::string got;
    while (kelmora::fill(in)) {
        got += kelmora::window(in);
        kelmora::consume(in, kelmora::window(in).size());
    }
    return got;
}

// UTF-16 with its byte-order mark, in either byte order.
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
    std::string bytes;
    std::string text;  // what the reader gets
    bool skipMark = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string longText() {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += std::to_string(i) + (i % 3 == 0   ? " \u00BD\r\n"
                                     : i % 3 == 1 ? " \u2212\U0001F600\n"
                                                  : "\t7\n");
    return text;
}

std::u16string longText16() {
    std::u16string text;
    for (int i = 0; i < 20000; ++i) {
        for (const char c : std::to_string(i))
            text += static_cast<char16_t>(c);
        text += i % 3 == 0 ? u" \u00BD\r\n" : i % 3 == 1 ? u" \u2212\U0001F600\n" : u"\t7\n";
    }
    return text;
}

const Case cases[] = {
    {"BytesAsTheyAre", "12 18\r\n\xFF\xFE", "12 18\r\n\xFF\xFE"},
    {"LittleEndian", utf16(u"12 18\r\n\u00BD \u22120.5\n", false), "12 18\r\n\u00BD \u22120.5\n"},
    {"BigEndian", utf16(u"12 18\r\n\u00BD \u22120.5\n", true), "12 18\r\n\u00BD \u22120.5\n"},
    {"BeyondSixteenBits", utf16(u"1\U0001F600 2", false), "1\U0001F600 2"},
    {"BeyondSixteenBitsBigEndian", utf16(u"1\U0001F600 2", true), "1\U0001F600 2"},
    {"MarkAlone", "\xFF\xFE", ""},
    {"MarkOnlyAtTheStart", "1\xFF\xFE", "1\xFF\xFE"},
    {"FirstByteOfAMarkAlone", "\xFF", "\xFF"},
    {"FirstByteOfAMarkThenText",
     "\xFF"
     "1\n",
     "\xFF"
     "1\n"},
    {"NoMark", "\xFE\xFE 1", "\xFE\xFE 1"},
    // What is no character stays no character, each in UTF-8's form of its value.
    {"LoneHighSurrogate", utf16(u"1\xD800 2", false), "1\xED\xA0\x80 2"},
    {"LoneLowSurrogate", utf16(u"\xDC00", true), "\xED\xB0\x80"},
    {"TwoHighSurrogates", utf16(u"\xD83D\xD83D\xDE00", false), "\xED\xA0\xBD\U0001F600"},
    {"HighSurrogateAtTheEnd", utf16(u"1\xD83D", false), "1\xED\xA0\xBD"},
    {"HalfAUnitAtTheEnd", utf16(u"1", false) + "5", "1\xC0\xB5"},
    {"HalfAUnitAfterAHighSurrogate", utf16(u"\xD83D", true) + "\xFF", "\xED\xA0\xBD\xC3\xBF"},
    // More than every buffer holds, in both byte orders.
    {"LongLittleEndian", utf16(longText16(), false), longText()},
    {"LongBigEndian", utf16(longText16(), true), longText()},
    // The UTF-8 byte-order mark, skipped where asked, also when it comes a byte at a time.
    {"Utf8MarkSkipped",
     "\xEF\xBB\xBF"
     "0.5\n",
     "0.5\n", true},
    {"Utf8MarkKeptWhereNotAsked",
     "\xEF\xBB\xBF"
     "0.5\n",
     "\xEF\xBB\xBF"
     "0.5\n"},
    // A mark after UTF-16's own is text, as a second one in UTF-8 is.
    {"SecondMarkInUtf16Kept", utf16(u"\uFEFF0.5", false),
     "\xEF\xBB\xBF"
     "0.5",
     true},
    {"SecondUtf8MarkKept",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "0.5",
     "\xEF\xBB\xBF"
     "0.5",
     true},
    {"NotAUtf8Mark", "\xEF\xBB", "\xEF\xBB", true},
};

class Input : public testing::TestWithParam<Case> {};

TEST_P(Input, ReachesTheReaderAsUtf8InAnyPieces) {
    const Case& c = GetParam();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                    std::size_t{4097}, c.bytes.size() + 1}) {
        EXPECT_EQ(readAll(c.bytes, piece, c.skipMark), c.text) << "in pieces of " << piece << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, Input, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

// The conversion alone: a unit and a pair split between two calls are joined.
TEST(Utf16, JoinsWhatComesInParts) {
    kelmora::Utf16 u;
    char out[16];
    const unsigned char parts[][1] = {{0x3D}, {0xD8}, {0x00}, {0xDE}};
    std::string got;
    for (const auto& part : parts)
        got.append(out, kelmora::toUtf8(u, part, 1, out));
    got.append(out, kelmora::finishUtf8(u, out));
    EXPECT_EQ(got, "\U0001F600");
}

}  // namespace
