#include "decimal.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kelmora {
namespace {

constexpr std::uint64_t maxDigits = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t twoTo63 = maxPositive + 1;  // the magnitude of -2^63

// digits * 10^power, when that is a whole number of at most 2^63.
bool magnitude(std::uint64_t digits, int power, std::uint64_t& out) {
    if (power < 0 && digits != 0) return false;
    for (int i = 0; i < power && digits != 0; ++i) {
        if (digits > twoTo63 / 10) return false;
        digits *= 10;
    }
    if (digits > twoTo63) return false;
    out = digits;
    return true;
}

void dropTrailingZeros(Decimal& d) {
    if (d.digits == 0) {
        d.exponent = 0;
        return;
    }
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
}

// Parses what std::to_chars writes for a finite value: [-]digits[.digits][e±digits].
bool byText(long double v, Decimal& out) {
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
        if (d.digits > (maxDigits - digit) / 10) return false;
        d.digits = d.digits * 10 + digit;
        if (afterPoint) --d.exponent;
    }
    if (p != end) {
        const char* first = p + 1;
        if (first != end && *first == '+') ++first;  // from_chars takes no '+'
        int power = 0;
        if (std::from_chars(first, end, power).ec != std::errc{}) return false;
        d.exponent += power;
    }
    dropTrailingZeros(d);
    out = d;
    return true;
}

enum class Search { found, tooLarge, notFound };

// Looks for the fewest places q (up to 27, where 10^q is still exact in the
// extended format) at which an integer n has n / 10^q read back as |v|. One
// correctly rounded division gives exactly what reading "n e-q" gives. At the
// fewest places there is one such n, except in the last bit or so of the
// 64-bit range, where two may be: that is left to the text path.
Search byDivision(long double v, Decimal& out) {
    const long double m = std::fabs(v);
    if (!(m <= std::numeric_limits<long double>::max())) return Search::tooLarge;  // inf, NaN
    long double power = 1;
    for (int q = 0; q <= 27; ++q, power *= 10) {
        const long double x = m * power;
        // Every candidate lies within 1 of x; past 2^63 + 2 none can be a
        // whole number's magnitude, here or at any more places.
        if (x > 0x1p63L + 2) return Search::tooLarge;
        const auto nearest = static_cast<std::uint64_t>(x + 0.5L);
        // Below 2^61 the product is close enough that only the nearest integer
        // can read back; above, its neighbours are tried too.
        const std::uint64_t spread = x < 0x1p61L ? 0 : 1;
        int matches = 0;
        for (std::uint64_t n = nearest - (nearest > 0 ? spread : 0); n <= nearest + spread; ++n) {
            if (n > twoTo63 || static_cast<long double>(n) / power != m) continue;
            out = {std::signbit(v), n, -q};
            ++matches;
        }
        if (matches == 1) {
            dropTrailingZeros(out);
            return Search::found;
        }
        if (matches > 1) return Search::notFound;
    }
    return Search::notFound;
}

}  // namespace

bool shortestDecimal(long double v, Decimal& out) {
    Decimal d;
    switch (byDivision(v, d)) {
        case Search::found:
            break;
        case Search::tooLarge:
            return false;
        case Search::notFound:
            if (!byText(v, d)) return false;
            break;
    }
    std::uint64_t whole = 0;
    if (!magnitude(d.digits, d.exponent < 0 ? 0 : d.exponent, whole)) return false;
    out = d;
    return true;
}

bool toWhole(const Decimal& d, int places, std::int64_t& out) {
    std::uint64_t m = 0;
    if (!magnitude(d.digits, d.exponent + places, m)) return false;
    if (!d.negative && m > maxPositive) return false;
    // 0 - m is computed in unsigned arithmetic; the conversion of its bit
    // pattern back to int64 is exact (two's complement since C++20).
    out = d.negative ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
    return true;
}

}  // namespace kelmora
