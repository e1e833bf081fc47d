#include "reader.hpp"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <locale>
#include <sstream>
#include <string>

#include "decimal.hpp"

namespace kelmora {
namespace {

// Counts (of digits, of places, of an exponent's value) stop growing here:
// far beyond any exponent that can matter, and far from overflowing.
constexpr std::int64_t countLimit = 1'000'000'000'000'000;

void countUp(std::int64_t& n) { n = std::min(n + 1, countLimit); }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// What has been consumed of one number, besides the digits kept in the text.
struct Scan {
    bool sawDigit = false;
    bool afterPoint = false;
    std::int64_t wholeDigits = 0;      // significant digits before the point
    std::int64_t zerosAfterPoint = 0;  // zeros between the point and the first significant digit
    bool exponentNegative = false;
    std::int64_t exponent = 0;  // as typed after the mark
};

void addDigit(int c, Scan& s, DecimalText& t) {
    s.sawDigit = true;
    if (t.count == 0 && c == '0') {
        if (s.afterPoint) countUp(s.zerosAfterPoint);
        return;
    }
    if (!s.afterPoint) countUp(s.wholeDigits);
    if (t.count < DecimalText::maxDigits) {
        t.digits[t.count++] = static_cast<char>(c);
    } else if (c != '0') {
        t.dropped = true;
    }
}

void addExponentDigit(int c, Scan& s) { s.exponent = std::min(s.exponent * 10 + (c - '0'), countLimit); }

// The power of ten of the text's first digit, from what was scanned, within
// the text's limit; a non-zero number's exponent beyond it is marked clamped.
void setExponent(const Scan& s, DecimalText& t) {
    const std::int64_t exponent =
        s.wholeDigits - s.zerosAfterPoint + (s.exponentNegative ? -s.exponent : s.exponent);
    t.exponent = std::clamp(exponent, -DecimalText::exponentLimit, DecimalText::exponentLimit);
    t.exponentClamped = t.count > 0 && t.exponent != exponent;
}

// Consumes the longest prefix of buf that can continue a number, keeping it
// in t. Returns the stream state it leaves: eofbit when the input ended, and
// failbit when what was consumed is not a number.
std::ios::iostate scan(std::streambuf& buf, DecimalText& t) {
    t.negative = false;
    t.count = 0;
    t.dropped = false;
    t.exponentClamped = false;

    using traits = std::istream::traits_type;
    Scan s;
    int c = buf.sgetc();
    if (c == '+' || c == '-') {
        t.negative = c == '-';
        c = buf.snextc();
    }
    for (; isDigit(c) || (c == '.' && !s.afterPoint); c = buf.snextc()) {
        if (c == '.') {
            s.afterPoint = true;
        } else {
            addDigit(c, s, t);
        }
    }
    bool exponentDigit = true;
    if ((c == 'e' || c == 'E') && s.sawDigit) {
        exponentDigit = false;
        c = buf.snextc();
        if (c == '+' || c == '-') {
            s.exponentNegative = c == '-';
            c = buf.snextc();
        }
        for (; isDigit(c); c = buf.snextc()) {
            exponentDigit = true;
            addExponentDigit(c, s);
        }
    }

    std::ios::iostate state = traits::eq_int_type(c, traits::eof()) ? std::ios::eofbit : std::ios::goodbit;
    if (!s.sawDigit || !exponentDigit) return state | std::ios::failbit;
    setExponent(s, t);
    return state;
}

}  // namespace

std::istream& readDecimal(std::istream& in, DecimalText& t) {
    const std::istream::sentry ok(in);
    if (ok) in.setstate(scan(*in.rdbuf(), t));
    return in;
}

std::istream& readValue(std::istream& in, Extended& v, DecimalText& t) {
    const std::istream::sentry ok(in);
    if (!ok) return in;
    std::ios::iostate state = scan(*in.rdbuf(), t);
    if ((state & std::ios::failbit) != 0) {
        v = Extended{};
    } else if (!fromText(t, v)) {
        v = fromParts({t.negative, Parts::infinite - 1, ~std::uint64_t{0}});  // the largest value
        state |= std::ios::failbit;
    }
    in.setstate(state);
    return in;
}

bool readWord(std::string_view word, DecimalText& t) {
    std::istringstream in{std::string(word)};
    in.imbue(std::locale::classic());
    return !readDecimal(in, t).fail() && in.peek() == std::istringstream::traits_type::eof();
}

std::istream& readValue(std::istream& in, Extended& v) {
    DecimalText t;
    return readValue(in, v, t);
}

}  // namespace kelmora
