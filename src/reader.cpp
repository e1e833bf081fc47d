#include "reader.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>

namespace kelmora {
namespace {

using At = NumberScan::At;
using Word = LineScan::Word;

// Counts (of digits, of places, of an exponent's value) stop growing here:
// far beyond any exponent that can matter, and far from overflowing.
constexpr std::int64_t countLimit = 1'000'000'000'000'000;

void countUp(std::int64_t& n, std::int64_t by = 1) { n = std::min(n + by, countLimit); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// How many of the eight characters from p are digits before the first that
// is not, tested at once: adding 0x46 to a byte sets its top bit from ':' up,
// subtracting 0x30 sets it below '0'. The first character is put in the
// lowest byte, whatever the processor's byte order: a carry or borrow between
// bytes goes upwards, and only comes from a byte that is no digit, so every
// byte below the first such byte is told right.
int digitsAhead(const char* p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    const std::uint64_t notDigits =
        ((v + 0x4646464646464646) | (v - 0x3030303030303030)) & 0x8080808080808080;
    return std::countr_zero(notDigits) / 8;  // 64 / 8 when there is none
}
bool isSign(char c) { return c == '+' || c == '-'; }
bool isMark(char c) { return c == 'e' || c == 'E'; }

// Whether a digit in this state is one of the number's own, not its
// exponent's: tested with a mask, not a jump on the state, which goes a
// different way at every number.
bool takesOwnDigit(At at) {
    constexpr unsigned states =
        1U << static_cast<unsigned>(At::begin) | 1U << static_cast<unsigned>(At::sign) |
        1U << static_cast<unsigned>(At::whole) | 1U << static_cast<unsigned>(At::point) |
        1U << static_cast<unsigned>(At::fraction) | 1U << static_cast<unsigned>(At::repeat);
    return ((states >> static_cast<unsigned>(at)) & 1U) != 0;
}

// Takes the run of digits that begins at `first` (within a number's digits,
// not its exponent's) and returns where it ends.
const char* takeDigits(NumberScan& s, const char* first, const char* last) {
    DecimalText& t = *s.text;
    const char* p = first;
    if (t.count == 0) {  // zeros before the first significant digit only place it
        while (p != last && *p == '0')
            ++p;
        if (s.afterPoint) countUp(s.zerosAfterPoint, p - first);
    }
    const char* significant = p;
    std::size_t count = t.count;
    const char* roomEnd = p + std::min(static_cast<std::size_t>(last - p), DecimalText::maxDigits - count);
    // Eight at a time where there is room (the last eight copied whole, of
    // which only the digits count), else one at a time.
    for (int ahead = 8; ahead == 8 && roomEnd - p >= 8;
         p += ahead, count += static_cast<std::size_t>(ahead)) {
        ahead = digitsAhead(p);
        std::memcpy(t.digits + count, p, 8);
    }
    for (; p != roomEnd && isDigit(*p); ++p)
        t.digits[count++] = *p;
    t.count = count;
    for (; p != last && isDigit(*p); ++p)  // beyond those kept: whether one is not zero
        t.dropped = t.dropped || *p != '0';
    if (p == first) return p;
    s.sawDigit = true;
    if (s.afterPoint) countUp(s.places, p - first);
    if (s.at == At::repeat) {
        countUp(s.repeating, p - first);
        s.repeatNonZero = s.repeatNonZero || std::any_of(first, p, [](char c) { return c != '0'; });
    }
    if (!s.afterPoint) countUp(s.wholeDigits, p - significant);
    return p;
}

void addExponentDigit(NumberScan& s, char c) {
    s.exponent = std::min(s.exponent * 10 + (c - '0'), countLimit);
}

// A point before any digit.
bool takePoint(NumberScan& s, char c) {
    if (c != '.') return false;
    s.afterPoint = true;
    s.at = At::point;
    return true;
}

// The exponent mark.
bool takeMark(NumberScan& s, char c) {
    if (!isMark(c)) return false;
    s.at = At::mark;
    return true;
}

// Takes c into the number if it can continue it; the number's own digits
// come in runs, to takeDigits.
bool take(NumberScan& s, char c) {
    // White space and control characters end every number: most numbers end
    // so, with no jump on the state.
    if (static_cast<unsigned char>(c) <= ' ') return false;
    switch (s.at) {
        case At::begin:
            if (!isSign(c)) return takePoint(s, c);
            s.text->negative = c == '-';
            s.signTyped = true;
            s.at = At::sign;
            return true;
        case At::sign:
            return takePoint(s, c);
        case At::whole:
            if (c != '.') return takeMark(s, c);
            s.afterPoint = true;
            s.at = At::fraction;
            return true;
        case At::point:
        case At::fraction:
            if (c == '(' && s.forms) {
                s.at = At::repeat;
                return true;
            }
            return s.sawDigit && takeMark(s, c);
        case At::mark:
            if (isSign(c)) {
                s.exponentNegative = c == '-';
                s.at = At::markSign;
                return true;
            }
            [[fallthrough]];
        case At::markSign:
        case At::exponent:
            if (!isDigit(c)) return false;
            addExponentDigit(s, c);
            s.at = At::exponent;
            return true;
        case At::repeat:
            if (c != ')' || s.repeating == 0) return false;
            s.at = At::closed;
            return true;
        case At::closed:
            return false;
    }
    return false;
}

// The power of ten of the text's first digit, from what was scanned, within
// the text's limit; a non-zero number's exponent beyond it is marked clamped.
void setExponent(const NumberScan& s, DecimalText& t) {
    const std::int64_t exponent =
        s.wholeDigits - s.zerosAfterPoint + (s.exponentNegative ? -s.exponent : s.exponent);
    t.exponent = std::clamp(exponent, -DecimalText::exponentLimit, DecimalText::exponentLimit);
    t.exponentClamped = t.count > 0 && t.exponent != exponent;
}

}  // namespace

void startNumber(NumberScan& s, DecimalText& t, bool forms) {
    s = NumberScan{};
    s.forms = forms;
    s.text = &t;
    t.negative = false;
    t.count = 0;
    t.dropped = false;
    t.exponentClamped = false;
    t.exponent = 0;
}

const char* scanNumber(const char* first, const char* last, NumberScan& s) {
    while (first != last) {
        // A run of digits at once, where they are the number's own (not its
        // exponent's).
        if (isDigit(*first) && takesOwnDigit(s.at)) {
            if (s.at == At::begin || s.at == At::sign) s.at = At::whole;
            if (s.at == At::point) s.at = At::fraction;
            first = takeDigits(s, first, last);
            continue;
        }
        if (!take(s, *first)) {
            s.stopped = true;
            return first;
        }
        ++first;
    }
    return first;
}

bool endNumber(NumberScan& s) {
    const bool number = s.sawDigit && s.at != At::mark && s.at != At::markSign && s.at != At::repeat;
    if (number) setExponent(s, *s.text);
    return number;
}

bool scanChar(NumberScan& s, char c) {
    if (isDigit(c) && takesOwnDigit(s.at)) return scanNumber(&c, &c + 1, s) == &c + 1;
    return take(s, c);
}

void placeDigits(NumberScan& s) { setExponent(s, *s.text); }

namespace {

// Reads the dialogue's number from buf, a character at a time, into t.
// Returns the stream state it leaves: eofbit when the input ended, failbit
// when what was consumed is not a number.
std::ios::iostate scanStream(std::streambuf& buf, DecimalText& t) {
    NumberScan s;
    startNumber(s, t, false);
    using traits = std::istream::traits_type;
    std::ios::iostate state = std::ios::goodbit;
    for (int c = buf.sgetc();; c = buf.snextc()) {
        if (traits::eq_int_type(c, traits::eof())) {
            state |= std::ios::eofbit;
            break;
        }
        const char ch = traits::to_char_type(c);
        if (scanNumber(&ch, &ch + 1, s) != &ch + 1) break;
    }
    return endNumber(s) ? state : state | std::ios::failbit;
}

}  // namespace

std::istream& readDecimal(std::istream& in, DecimalText& t) {
    const std::istream::sentry ok(in);
    if (ok) in.setstate(scanStream(*in.rdbuf(), t));
    return in;
}

std::istream& readValue(std::istream& in, Extended& v, DecimalText& t) {
    const std::istream::sentry ok(in);
    if (!ok) return in;
    std::ios::iostate state = scanStream(*in.rdbuf(), t);
    if ((state & std::ios::failbit) != 0) {
        v = Extended{};
    } else if (!fromText(t, v)) {
        v = fromParts({t.negative, Parts::infinite - 1, ~std::uint64_t{0}});  // the largest value
        state |= std::ios::failbit;
    }
    in.setstate(state);
    return in;
}

std::istream& readValue(std::istream& in, Extended& v) {
    DecimalText t;
    return readValue(in, v, t);
}

}  // namespace kelmora
