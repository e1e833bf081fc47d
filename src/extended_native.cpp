/*
 * Converts decimal text to long double, and long double to and from its stored sign, exponent and
 * significand. Text in short form takes one multiplication or division; any other goes through
 * strtold.
 */
#include "extended_native.hpp"

#include <cstdlib>
#include <limits>

namespace kelmora::native {
namespace {

constexpr int significandShift = 16446;  // value = significand * 2^(exponent - 16446)

// digits * 10^exponent, both exact in the format, rounded once.
long double nearestOf(const Decimal& d) {
    long double scale = 1;
    // Powers up to 10^27 stay exact: 5^27 is below 2^64, and factors of two take no significand
    // bits.
    for (int i = 0; i < (d.exponent < 0 ? -d.exponent : d.exponent); ++i)
        scale *= 10;
    const auto digits = static_cast<long double>(d.digits);
    const long double v = d.exponent < 0 ? digits / scale : digits * scale;
    return d.negative ? -v : v;
}

}  // namespace

bool fromText(const DecimalText& t, Extended& out) {
    if (Decimal d; shortForm(t, d)) {
        out.v = nearestOf(d);
        return true;
    }
    char text[maxTextSize];
    textOf(t, text);  // no decimal point: the same in every locale
    const long double v = std::strtold(text, nullptr);
    // Overflow returns before out is written; underflow to a subnormal or zero is accepted.
    if (std::isinf(v)) return false;
    out.v = v;
    return true;
}

Extended fromParts(Parts p) {
    p = canonical(p);
    long double v = std::numeric_limits<long double>::infinity();
    if (p.exponent != Parts::infinite) {
        const int power = (p.exponent == 0 ? 1 : p.exponent) - significandShift;
        v = std::ldexp(static_cast<long double>(p.significand), power);  // exact
    }
    return {p.negative ? -v : v};
}

Parts partsOf(Extended x) {
    Parts p;
    p.negative = std::signbit(x.v);
    const long double m = std::fabs(x.v);
    if (std::isinf(m)) {
        p.exponent = Parts::infinite;
        p.significand = Parts::integerBit;
    } else if (m >= std::numeric_limits<long double>::min()) {
        int e = 0;
        const long double f = std::frexp(m, &e);  // m = f * 2^e, f in [0.5, 1)
        // For 1.0, frexp gives 0.5 and e = 1, so the exponent is 1 + 16446 - 64 = 16383 and the
        // significand 2^63.
        p.exponent = static_cast<std::uint16_t>(e + significandShift - 64);
        p.significand = static_cast<std::uint64_t>(std::ldexp(f, 64));
    } else {
        // The exponent stays 0; the smallest subnormal, 2^-16445, gives significand 1, and zero
        // gives 0.
        p.significand = static_cast<std::uint64_t>(std::ldexp(m, significandShift - 1));
    }
    return p;
}

}  // namespace kelmora::native
