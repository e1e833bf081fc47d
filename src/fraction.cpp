#include "fraction.hpp"

#include <bit>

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

// Stein's binary method, as std::gcd computes it, with the smaller of the two
// and their difference taken by arithmetic on a mask rather than by a
// branch: that branch goes either way at random, and its mispredictions
// (about 15 a pair of 12-digit numbers, half of all the program's when it
// answers bulk input) cost more time than all the rest of the search.
std::uint64_t gcf(std::int64_t first, std::int64_t second) {
    return gcf(magnitude(first), magnitude(second));
}

std::uint64_t gcf(std::uint64_t u, std::uint64_t v) {
    if (u == 0 || v == 0) return u | v;
    const int shift = std::countr_zero(u | v);  // the power of two they share
    u >>= std::countr_zero(u);
    do {
        v >>= std::countr_zero(v);                                          // both odd now
        const std::uint64_t difference = v - u;                             // wraps round when v < u
        const std::uint64_t below = 0 - static_cast<std::uint64_t>(v < u);  // all ones when v < u
        u += difference & below;                                            // the smaller of the two
        v = (difference ^ below) - below;  // |v - u|: even, or 0 when they were equal
    } while (v != 0);
    return u << shift;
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
