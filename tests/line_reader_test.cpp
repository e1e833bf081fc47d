// The reader on ranges of characters: where it stops and why, and that a line
// read in pieces, split anywhere (inside a number, inside a UTF-8 character),
// reads exactly as when it comes whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "reader.hpp"

namespace {

using kelmora::LineRead;
using kelmora::LineScan;
using kelmora::NumberScan;
using kelmora::Typed;

// Builds the string from pointer and size, and marks a shortened quote with three dots. A refused
// run of 70 sevens thus reads as 60 sevens and "...".
std::string text(const kelmora::Quote& q) { return std::string(q.bytes, q.size) + (q.cut ? "..." : ""); }

// The exponent counts from in front of the first digit: 12.5 prints as 125e2, that is 0.125 times
// 10 to the 2, and a plain 1 prints as 1e1. The two flags show only when set, so a reading that
// lost one of them no longer compares equal.
std::string digits(const kelmora::DecimalText& t) {
    return (t.negative ? "-" : "") + std::string(t.digits, t.count) + "e" + std::to_string(t.exponent) +
           (t.dropped ? " dropped" : "") + (t.exponentClamped ? " clamped" : "");
}

// Everything the reader says of a line, as text to compare.
std::string describe(const LineRead& r, const Typed& t) {
    // Enumerators are printed as their numbers, here and below, so reordering Kind, Shape, Reason
    // or the number forms changes the strings the tests expect.
    std::string d = std::to_string(static_cast<int>(r.kind)) + (r.one ? " one" : "");
    if (r.kind == LineRead::Kind::refused) {
        return d + " reason " + std::to_string(static_cast<int>(r.refusal.reason)) + " '" +
               text(r.refusal.what) + "'";
    }
    // For a blank or refused line nothing in t is looked at.
    if (r.kind == LineRead::Kind::blank) return d;
    d += " shape " + std::to_string(static_cast<int>(t.shape)) + (t.ratio ? " ratio" : "");
    // Once the line has ended, the value of the whole expression is in the first term. It is
    // reduced before printing, so equal values give equal text: 1/3 + 1/6 prints as 1/2, and a
    // whole result keeps its denominator, as in -4/1.
    if (t.shape == kelmora::Shape::expression) {
        const kelmora::ExactReduced v = kelmora::exactReduced(t.expression->terms[0].value);
        return d + " value " + (v.negative ? "-" : "") + v.num.get_str() + "/" + v.den.get_str();
    }
    // A shape that is neither single nor pair holds three numbers here: 1 3/4 lists 1, 3 and 4.
    const int count = t.shape == kelmora::Shape::single ? 1 : t.shape == kelmora::Shape::pair ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        const kelmora::Number& n = t.numbers[i];
        d += " [" + digits(n.text) + " form " + std::to_string(static_cast<int>(n.form)) +
             (n.percent ? " %" : "") + (n.whole ? " whole" : "") + (n.signTyped ? " signed" : "") +
             " places " + std::to_string(n.places) + " repeating " + std::to_string(n.repeating) +
             " vulgar " + std::to_string(n.vulgar) + " '" + text(n.quote) + "']";
    }
    return d;
}

// Reads the line given in pieces (each piece a range of its own), to its end.
std::string readInPieces(const std::vector<std::string>& pieces) {
    // Static, like e below, so each call reads into the storage the last one filled. The result is
    // therefore turned into a string before returning.
    static Typed t;
    LineScan s;
    static kelmora::Expression e;
    kelmora::startLine(s, t, e);
    for (const std::string& piece : pieces) {
        // No line given here contains a line end, so the scan has to use up every piece, even
        // after it has met something it will refuse. An empty piece is an empty range, and s
        // carries the state from one piece to the next.
        const char* end = kelmora::scanLine(piece.data(), piece.data() + piece.size(), s);
        EXPECT_EQ(end, piece.data() + piece.size()) << "stopped inside a piece";
    }
    // Without a line end in the input, only this call tells the reader that nothing more comes,
    // which settles cases such as "1e" or "(1". describe() takes t by reference, so it sees what
    // endLine leaves there.
    return describe(kelmora::endLine(s), t);
}

// Accepted, refused and blank lines alike, some ending inside a number or after two of the three
// bytes of a minus sign. None may contain a line end, since readInPieces() expects each piece to
// be consumed whole.
const std::vector<std::string> lines = {
    "",
    "  \t ",
    "12 18",
    "-1.5e+3 2.25E-2",
    "\u22120.5 1e\u22123",
    "3/4",
    "-3/-4",
    "1.5/2.25",
    "3\u20444",
    "0.(3)/2",
    "37.5%",
    "33.(3)% 0.1(6)",
    "-2.(142857)",
    ".(9)",
    "\u00BD",
    "-1\u215E",
    "1 3/4",
    "-1 \u00BE",
    "1 2 3",
    "abc 1",
    "1/2%",
    "1e",
    "0.(3",
    "\xE2\x88",
    "1\xE2\x88\x92",
    "\x1b[31m",
    "1 5/4",
    "+7",
    "0." + std::string(200, '0') + "1234567 " + std::string(13000, '9'),
    std::string(100, 'x') + " 1",
    "1920:1080",
    "1/3 + 1/6",
    "1/3+1/6*2",
    "1 3/4 + 2 5/8",
    "-(2/3)^-2",
    "3 / 4",
    "3/ 4",
    "3/(1 + 2)",
    "3/-(4)",
    "2 * \u22121 \u00BD \u00F7 \u00BD",
    "2\u00D73\u00B74",
    "1 + 2 -3",
    "(((1)))",
    "1 +",
    "(1",
    "1)",
    "2 ^ 0.5",
    "2/3^2",
    "1 / (1 - 1)",
    "16:9 + 1",
    std::string(70, '7') + " + (" + std::string(70, '1') + " * 2)",
};

TEST(LineReader, ReadsALineInPiecesAsWhole) {
    for (const std::string& line : lines) {
        const std::string whole = readInPieces({line});
        // Both ends are included, so one of the two pieces is empty at the first and last split.
        // The work grows with the square of the length: the line of 13,210 bytes is read 13,211
        // times here.
        for (std::size_t at = 0; at <= line.size(); ++at)
            ASSERT_EQ(readInPieces({line.substr(0, at), line.substr(at)}), whole)
                << "split at " << at << ": " << line;
        std::vector<std::string> bytes;
        for (const char c : line)
            bytes.emplace_back(1, c);
        // An empty line gives no pieces at all, so endLine() directly follows startLine() and must
        // still report what scanning an empty range did.
        ASSERT_EQ(readInPieces(bytes), whole) << "a byte at a time: " << line;
    }
}

// The split test only compares the reader with itself; these strings pin down what it actually
// reports.
TEST(LineReader, WhatALineHolds) {
    EXPECT_EQ(readInPieces({"1 3/4"}),
              "1 shape 2 [1e1 form 0 whole places 0 repeating 0 vulgar 0 '1'] "
              "[3e1 form 0 whole places 0 repeating 0 vulgar 0 '3'] [4e1 form 0 whole places 0 repeating 0 "
              "vulgar 0 '4']");
    EXPECT_EQ(readInPieces({"-2.(142857)"}),
              "1 one shape 1 [-2142857e1 form 1 signed places 6 repeating 6 vulgar 0 '-2.(142857)']");
    EXPECT_EQ(readInPieces({"12.5%"}),
              "1 one shape 1 [125e2 form 0 % places 1 repeating 0 vulgar 0 '12.5%']");
    // A whole number with a vulgar fraction stays one number: digits 1, with the fraction in its
    // own field. The typed minus sign becomes the negative flag, while the quote keeps the
    // character as typed.
    EXPECT_EQ(readInPieces({"\u22121\u00BD"}),
              "1 shape 1 [-1e1 form 2 signed places 0 repeating 0 vulgar 1 '\u22121\u00BD']");
    EXPECT_EQ(readInPieces({"1 2 3"}), "2 reason 7 '1 2 3'");
    EXPECT_EQ(readInPieces({"1 x/2"}), "2 reason 0 'x/2'");
}

using R = kelmora::Reason;

// What describe() says of a line refused for this reason, naming this text.
std::string refused(R reason, const std::string& what) {
    // The leading 2 is Kind::refused as describe() prints it. The text must already be in its
    // shortened form, dots included.
    return "2 reason " + std::to_string(static_cast<int>(reason)) + " '" + what + "'";
}

// An expression's value, worked out as it is read; or the first thing in it
// that has none, named as typed.
TEST(LineReader, WhatAnExpressionIsWorth) {
    struct Case {
        std::string line;
        std::string read;
    };
    // Powers group from the right and bind tighter than a leading minus: 2^3^2 is 2^9 = 512, and
    // -2^2 is -4. Spacing matters too: "12 -18" is a pair, while "1 + 2 -3" subtracts. The reason
    // can depend on what follows: "1 2/-3" alone is not a fraction, but before "+ 1" it lacks an
    // operator.
    for (const Case& c : std::vector<Case>{
             {"1/3 + 1/6", "1 shape 3 value 1/2"},
             {"1/3+1/6*2", "1 shape 3 value 2/3"},
             {"1 3/4 + 2 5/8", "1 shape 3 value 35/8"},
             {"-(2/3)^-2", "1 shape 3 value -9/4"},
             {"-2^2", "1 shape 3 value -4/1"},
             {"2^3^2", "1 shape 3 value 512/1"},
             {"2^-1^2", "1 shape 3 value 1/2"},
             {"3 / 4", "1 shape 3 value 3/4"},
             {"3/ 4", "1 shape 3 value 3/4"},
             {"1/2/4", "1 shape 3 value 1/8"},
             {"3/(1 + 2)", "1 shape 3 value 1/1"},
             {"3/-(4)", "1 shape 3 value -3/4"},
             {"2 * \u22121 \u00BD \u00F7 \u00BD", "1 shape 3 value -6/1"},
             {"2\u00D73\u00B74", "1 shape 3 value 24/1"},
             {"1 + 2 -3", "1 shape 3 value 0/1"},
             {"12 -18",
              "1 shape 0 [12e2 form 0 whole places 0 repeating 0 vulgar 0 '12'] "
              "[-18e2 form 0 whole signed places 0 repeating 0 vulgar 0 '-18']"},
             {"- 3", "1 shape 3 value -3/1"},
             {"(((1)))", "1 shape 3 value 1/1"},
             {"0.5 + 50%", "1 shape 3 value 1/1"},
             {"0.(3) * 3", "1 shape 3 value 1/1"},
             {"1920:1080",
              "1 shape 0 ratio [1920e4 form 0 whole places 0 repeating 0 vulgar 0 '1920'] "
              "[1080e4 form 0 whole places 0 repeating 0 vulgar 0 '1080']"},
             // Refusals: the reason, and the text named.
             {"1 +", refused(R::noTermAfter, "+")},
             {"* 2", refused(R::noTermBefore, "*")},
             {"()", refused(R::noTermBefore, ")")},
             {"1 + 2 3", refused(R::noOperator, "3")},
             {"(1)(2)", refused(R::noOperator, "(")},
             {"(1 + 2", refused(R::notClosed, "(")},
             {"1 + 2)", refused(R::notOpened, ")")},
             {"1 / (1 - 1)", refused(R::zeroDivisor, "(1 - 1)")},
             {"0 ^ -1", refused(R::zeroPower, "0 ^ -1")},
             {"2 ^ 0.5", refused(R::notWholeExponent, "0.5")},
             {"2/3^2", refused(R::unclear, "2/3")},
             {"2^1 1/2", refused(R::unclear, "1 1/2")},
             {"2 ^ 1000000", refused(R::tooLargeResult, "2 ^ 1000000")},
             {"16:9 + 1", refused(R::ratioInExpression, "16:9")},
             {"1 5\u20444 + 1", refused(R::notProper, "5\u20444")},
             {"1 2/-3", refused(R::notAFraction, "1 2/-3")},
             {"1 2/-3 + 1", refused(R::noOperator, "2/-3")},
             {"1 3/3 + 1", refused(R::notProper, "3/3")},
             {"2*1 3/4", "1 shape 3 value 7/2"},
             {"(1 3/4)", "1 shape 3 value 7/4"},
             {"1 3/0 * 2", refused(R::zeroDenominator, "0")},
             {"1/0 + 1", refused(R::zeroDenominator, "0")},
             {"abc + 1/0", refused(R::notANumber, "abc")},
             {std::string(70, '7') + " ^ 100000",
              refused(R::tooLargeResult, "" + std::string(60, '7') + "...")},
         }) {
        EXPECT_EQ(readInPieces({c.line}), c.read) << c.line;
    }
}

// Terms and operators waiting are bounded: beyond, the line is refused.
TEST(LineReader, AnExpressionNestsSoDeepAtMost) {
    // 64 open parentheses are accepted, and one more is refused at a parenthesis.
    const std::string deep = std::string(64, '(') + "1" + std::string(64, ')');
    EXPECT_EQ(readInPieces({deep}), "1 shape 3 value 1/1");
    EXPECT_EQ(readInPieces({"(" + deep + ")"}), refused(R::tooDeep, "("));
    std::string tower = "2";
    // Because powers group from the right, none can be worked out before the last exponent is
    // read, so all 65 terms would have to wait. Exponents of 1 keep the value at 2, so size cannot
    // be the cause of the refusal.
    for (int i = 0; i < 64; ++i)
        tower += "^1";
    EXPECT_EQ(readInPieces({tower}), refused(R::tooDeep, "1"));
}

// The line ends at its line end, which is consumed; what follows is left.
TEST(LineReader, StopsJustAfterTheLineEnd) {
    const std::string_view input = "3 4\n5 6\n";
    static Typed t;
    LineScan s;
    static kelmora::Expression e;
    kelmora::startLine(s, t, e);
    const char* stop = kelmora::scanLine(input.data(), input.data() + input.size(), s);
    EXPECT_TRUE(s.ended);
    // Three characters and the line end make 4, so the next line can be read from exactly this
    // pointer.
    EXPECT_EQ(stop, input.data() + 4);
    EXPECT_EQ(kelmora::endLine(s).kind, LineRead::Kind::fraction);
}

// A number stops at the first character that cannot continue it, and says so;
// at the end of a range it waits for more.
TEST(NumberReader, StopsWhereTheNumberEnds) {
    struct Case {
        std::string_view input;
        std::size_t stop;  // where it stopped; input.size() when it ran out
        bool stopped;
        bool number;
    };
    // Stopping and being a number are independent: "1e" runs out without being one, "+.e1" stops
    // at the e without being one, and "-.5" runs out as a valid number.
    for (const Case& c :
         {Case{"12.5e+3x", 7, true, true}, Case{"3/4", 1, true, true}, Case{"1e", 2, false, false},
          Case{"1e+", 3, false, false}, Case{"-.5", 3, false, true}, Case{".", 1, false, false},
          Case{"+.e1", 2, true, false}, Case{"0.(3)", 2, true, true}, Case{"1..2", 2, true, true}}) {
        kelmora::DecimalText t;
        NumberScan s;
        kelmora::startNumber(s, t, false);
        const char* stop = kelmora::scanNumber(c.input.data(), c.input.data() + c.input.size(), s);
        EXPECT_EQ(stop - c.input.data(), static_cast<std::ptrdiff_t>(c.stop)) << c.input;
        EXPECT_EQ(s.stopped, c.stopped) << c.input;
        EXPECT_EQ(kelmora::endNumber(s), c.number) << c.input;
    }
}

// Digits to a 64-bit value eight at a time, against one at a time.
TEST(Digits, ValueEightAtATime) {
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 rng(8);
    std::vector<std::string> texts = {"",
                                      "0",
                                      "9",
                                      "12345678",
                                      "99999999",
                                      "00000000",
                                      "1000000000000000000",
                                      "9999999999999999999",
                                      "0000000000000000001"};
    for (int i = 0; i < 100000; ++i) {
        // Lengths run from 0 to 19, covering no block of eight, one or two, with every possible
        // remainder. Nineteen nines still fit in 64 bits, so the plain sum below cannot overflow;
        // 20 digits could.
        std::string t(rng() % 20, '0');
        for (char& c : t)
            c = static_cast<char>('0' + rng() % 10);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        std::uint64_t want = 0;
        for (const char c : t)
            want = want * 10 + static_cast<std::uint64_t>(c - '0');
        ASSERT_EQ(kelmora::valueOfDigits(t.data(), t.size()), want) << t;
    }
}

}  // namespace
