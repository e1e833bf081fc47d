#include "extended_native.hpp"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace kelmora::native {
namespace {

constexpr int significandShift = 16446;  // value = significand * 2^(exponent - 16446)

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
        if (d.digits > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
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
            if (n > Parts::integerBit || static_cast<long double>(n) / power != m) continue;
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

// digits * 10^exponent, both exact in the format, rounded once.
long double nearestOf(const Decimal& d) {
    long double scale = 1;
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
    // The "C" locale, whatever the program's own: "." is the decimal point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char text[maxTextSize];
    textOf(t, text);
    const long double v = strtold_l(text, nullptr, cLocale);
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
        p.exponent = static_cast<std::uint16_t>(e + significandShift - 64);
        p.significand = static_cast<std::uint64_t>(std::ldexp(f, 64));
    } else {
        p.significand = static_cast<std::uint64_t>(std::ldexp(m, significandShift - 1));
    }
    return p;
}

bool shortestDecimal(Extended x, Decimal& out) {
    Decimal d;
    switch (byDivision(x.v, d)) {
        case Search::found:
            break;
        case Search::tooLarge:
            return false;
        case Search::notFound:
            if (!byText(x.v, d)) return false;
            break;
    }
    if (!fitsWhole(d)) return false;
    out = d;
    return true;
}

}  // namespace kelmora::native
