#include "fraction.hpp"

#include <charconv>
#include <limits>
#include <numeric>
#include <system_error>

namespace kelmora {
namespace {

constexpr long double twoTo63 = 0x1p63L;
constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t maxNegative = maxPositive + 1;  // the magnitude of -2^63

// False for values outside the signed 64-bit range, infinities and NaN; only
// values that pass may be converted to an integer.
bool inRange(long double v) { return v >= -twoTo63 && v < twoTo63; }

// Finite, no fractional part, inside the 64-bit range. The comparison with 1
// spares the conversion for the many tiny values a long scaling runs through.
bool isWhole(long double v) {
    if (!inRange(v)) return false;
    if (v == 0) return true;
    if (v > -1 && v < 1) return false;
    return static_cast<long double>(static_cast<std::int64_t>(v)) == v;
}

std::uint64_t magnitude(std::int64_t v) {
    const auto bits = static_cast<std::uint64_t>(v);
    return v < 0 ? 0 - bits : bits;
}

// A decimal as sign, digits and a power of ten: value = ±digits * 10^exponent.
struct Decimal {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};

// The shortest decimal that reads back as v, which is what someone who typed v
// most likely wrote. False when v is not finite or its digits overflow 64 bits
// (then no scaled form of it can fit a whole number anyway).
bool shortestDecimal(long double v, Decimal& out) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    if (ec != std::errc{}) return false;

    const char* p = text;
    Decimal d;
    if (p != end && *p == '-') {
        d.negative = true;
        ++p;
    }
    if (p == end || *p < '0' || *p > '9') return false;  // "inf" or "nan"

    bool afterPoint = false;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        const auto digit = static_cast<std::uint64_t>(*p - '0');
        if (d.digits > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        d.digits = d.digits * 10 + digit;
        if (afterPoint) --d.exponent;
    }
    if (p != end) {
        const char* first = p + 1;
        if (first != end && *first == '+') ++first;  // from_chars takes no '+'
        int power = 0;
        const auto parsed = std::from_chars(first, end, power);
        if (parsed.ec != std::errc{}) return false;
        d.exponent += power;
    }
    out = d;
    return true;
}

// d * 10^power as a whole number, if it fits the signed 64-bit range.
bool wholeOf(const Decimal& d, int power, std::int64_t& out) {
    std::uint64_t m = d.digits;
    for (int i = 0; i < power && m != 0; ++i) {
        if (m > std::numeric_limits<std::uint64_t>::max() / 10) return false;
        m *= 10;
    }
    if (m > (d.negative ? maxNegative : maxPositive)) return false;
    // 0 - m is computed in unsigned arithmetic; the conversion of its bit
    // pattern back to int64 is exact (two's complement since C++20).
    out = d.negative ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
    return true;
}

// The pair as typed, brought to whole numbers by the smallest common power of
// ten, in exact integer arithmetic.
Scaled fromDecimals(long double num, long double den) {
    Decimal n;
    Decimal d;
    if (!shortestDecimal(num, n) || !shortestDecimal(den, d)) return {Scale::beyondLimit};
    int power = 0;
    for (const Decimal* x : {&n, &d}) {
        if (x->digits != 0 && -x->exponent > power) power = -x->exponent;
    }
    Scaled s;
    s.scaled = power != 0;
    if (!wholeOf(n, n.exponent + power, s.num) || !wholeOf(d, d.exponent + power, s.den)) {
        return {Scale::beyondLimit};
    }
    return s;
}

}  // namespace

Scaled scaleToWhole(long double num, long double den) {
    if (den == 0) return {Scale::zeroDenominator};

    // Every step multiplies a non-zero value's magnitude by ten, so one of the
    // two leaves the range after a bounded number of steps (about 4970 from
    // the smallest subnormal) unless both become whole first.
    Scaled s;
    long double n = num;
    long double d = den;
    while (!(isWhole(n) && isWhole(d))) {
        if (!inRange(n) || !inRange(d)) return fromDecimals(num, den);
        n *= 10;
        d *= 10;
        s.scaled = true;
    }
    s.num = static_cast<std::int64_t>(n);
    s.den = static_cast<std::int64_t>(d);
    return s;
}

std::uint64_t gcf(std::int64_t first, std::int64_t second) {
    return std::gcd(magnitude(first), magnitude(second));
}

Reduced reduce(std::int64_t num, std::int64_t den, std::uint64_t factor) {
    Reduced r;
    r.num = magnitude(num);
    r.den = magnitude(den);
    if (factor != 0) {
        r.num /= factor;
        r.den /= factor;
    }
    r.negative = r.num != 0 && ((num < 0) != (den < 0));
    return r;
}

}  // namespace kelmora
