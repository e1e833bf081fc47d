#include "fraction.hpp"

#include <numeric>

namespace kelmora {
namespace {

std::uint64_t magnitude(std::int64_t v) {
    const auto bits = static_cast<std::uint64_t>(v);
    return v < 0 ? 0 - bits : bits;
}

}  // namespace

Scaled scaleToWhole(Extended num, Extended den) {
    if (isZero(den)) return {Scale::zeroDenominator};

    // Every step multiplies a non-zero value's magnitude by ten, so one of the
    // two leaves the range after a bounded number of steps (about 4970 from
    // the smallest subnormal) unless both become whole first.
    Scaled s;
    Extended n = num;
    Extended d = den;
    // While both magnitudes are below 1 the denominator cannot be whole and
    // neither value can leave the range: only the products matter.
    while (belowOne(n) && belowOne(d)) {
        n = times10(n);
        d = times10(d);
        s.scaled = true;
    }
    while (!(isWhole(n) && isWhole(d))) {
        if (!inRange(n) || !inRange(d)) return {Scale::beyondLimit};
        n = times10(n);
        d = times10(d);
        s.scaled = true;
    }
    s.num = toWhole(n);
    s.den = toWhole(d);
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
