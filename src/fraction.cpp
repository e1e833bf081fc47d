#include "fraction.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "decimal.hpp"

namespace kelmora {
namespace {

constexpr long double twoTo63 = 0x1p63L;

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

// The pair as typed, brought to whole numbers by the smallest common power of
// ten, in exact integer arithmetic.
Scaled fromDecimals(long double num, long double den) {
    Decimal n;
    Decimal d;
    if (!shortestDecimal(num, n) || !shortestDecimal(den, d)) return {Scale::beyondLimit};
    const int power = std::max({0, -n.exponent, -d.exponent});
    Scaled s;
    s.scaled = power != 0;
    if (!toWhole(n, power, s.num) || !toWhole(d, power, s.den)) {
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
    // While both magnitudes are below 1 the denominator cannot be whole and
    // neither value can leave the range: only the products matter.
    while (std::fabs(n) < 1 && std::fabs(d) < 1) {
        n *= 10;
        d *= 10;
        s.scaled = true;
    }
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
