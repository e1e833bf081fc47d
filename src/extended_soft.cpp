#include "extended_soft.hpp"

#include <stdint.h>  // NOLINT(modernize-deprecated-headers): before mpfr.h, for its intmax_t functions

#include <mpfr.h>
#include <charconv>
#include <cstring>

namespace kelmora::soft {
namespace {

constexpr mpfr_prec_t precision = 64;
constexpr int significandShift = 16446;  // value = significand * 2^(exponent - 16446)

// A working value of 64 bits on the stack: MPFR allocates nothing for it.
#define KELMORA_VALUE(name) MPFR_DECL_INIT(name, precision)

// The format's exponent range in MPFR's terms, where a significand lies in
// [1/2, 1): the largest finite value is just below 2^16384 and the smallest
// subnormal is 2^-16445 = 1/2 * 2^-16444. MPFR keeps this range per thread,
// so every operation sets it before it rounds.
void useFormatRange() {
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
}

// Brings a result rounded at 64 bits into the format: overflow to an
// infinity, and the subnormal range rounded to the bits it has there, with no
// double rounding (the first rounding's direction is passed on).
void fit(mpfr_ptr r, int ternary) {
    ternary = mpfr_check_range(r, ternary, MPFR_RNDN);
    mpfr_subnormalize(r, ternary, MPFR_RNDN);
}

void load(mpfr_ptr r, const Parts& p) {
    if (p.exponent == Parts::infinite) {
        mpfr_set_inf(r, p.negative ? -1 : 1);
        return;
    }
    const int power = (p.exponent == 0 ? 1 : p.exponent) - significandShift;
    mpfr_set_uj_2exp(r, p.significand, power, MPFR_RNDN);  // exact
    if (p.negative) mpfr_neg(r, r, MPFR_RNDN);
}

Parts store(mpfr_srcptr r) {
    Parts p;
    p.negative = mpfr_signbit(r) != 0;
    if (mpfr_inf_p(r) != 0) {
        p.exponent = Parts::infinite;
        p.significand = Parts::integerBit;
        return p;
    }
    if (mpfr_zero_p(r) != 0) return p;
    const mpfr_exp_t e = mpfr_get_exp(r);  // |r| = f * 2^e, f in [1/2, 1)
    const mpfr_exp_t biased = e + significandShift - 64;
    KELMORA_VALUE(m);
    mpfr_abs(m, r, MPFR_RNDN);
    if (biased >= 1) {
        p.exponent = static_cast<std::uint16_t>(biased);
        mpfr_mul_2si(m, m, 64 - e, MPFR_RNDN);
    } else {
        mpfr_mul_2si(m, m, significandShift - 1, MPFR_RNDN);
    }
    p.significand = mpfr_get_uj(m, MPFR_RNDZ);  // exact: m is a whole number below 2^64
    return p;
}

// Reads the text as the format's nearest value.
Parts read(const char* text) {
    useFormatRange();
    KELMORA_VALUE(r);
    fit(r, mpfr_strtofr(r, text, nullptr, 10, MPFR_RNDN));
    return store(r);
}

bool sameValue(const Parts& a, const Parts& b) {
    return a.negative == b.negative && a.exponent == b.exponent && a.significand == b.significand;
}

// The n-digit decimal that v (positive) rounds to in the given direction.
Decimal digitsOf(mpfr_srcptr v, int n, mpfr_rnd_t direction) {
    char text[32];
    mpfr_exp_t e = 0;
    mpfr_get_str(text, &e, 10, static_cast<std::size_t>(n), v, direction);
    Decimal d;
    std::from_chars(text, text + n, d.digits);
    d.exponent = static_cast<int>(e) - n;
    return d;
}

bool readsBack(const Decimal& d, const Parts& target) {
    char text[48];
    char* p = std::to_chars(text, text + 24, d.digits).ptr;
    *p++ = 'e';
    *std::to_chars(p, text + sizeof text - 1, d.exponent).ptr = '\0';
    return sameValue(read(text), target);
}

bool same(const Decimal& a, const Decimal& b) { return a.digits == b.digits && a.exponent == b.exponent; }

}  // namespace

bool fromText(const DecimalText& t, Extended& out) {
    char text[maxTextSize];
    textOf(t, text);
    const Parts p = read(text);
    if (p.exponent == Parts::infinite) return false;
    out.parts = p;
    return true;
}

Extended times10(Extended x) {
    useFormatRange();
    KELMORA_VALUE(r);
    load(r, x.parts);
    fit(r, mpfr_mul_ui(r, r, 10, MPFR_RNDN));
    return {store(r)};
}

bool belowOne(Extended x) {
    useFormatRange();
    KELMORA_VALUE(r);
    load(r, x.parts);
    return mpfr_cmpabs_ui(r, 1) < 0;
}

bool inRange(Extended x) {
    useFormatRange();
    KELMORA_VALUE(r);
    load(r, x.parts);
    return mpfr_cmp_si_2exp(r, -1, 63) >= 0 && mpfr_cmp_ui_2exp(r, 1, 63) < 0;
}

bool isWhole(Extended x) {
    if (!inRange(x)) return false;
    KELMORA_VALUE(r);
    load(r, x.parts);
    return mpfr_integer_p(r) != 0;
}

std::int64_t toWhole(Extended x) {
    useFormatRange();
    KELMORA_VALUE(r);
    load(r, x.parts);
    return mpfr_get_sj(r, MPFR_RNDZ);
}

// For n = 1, 2, ... 19 significant digits, the nearest n-digit decimal is
// tried, then the one on the other side of x: where x is a power of two the
// values reading back as x reach twice as far above it as below, so the
// nearer may miss where the other does not. A decimal of 20 digits or more is
// above 2^63 and never fits.
bool shortestDecimal(Extended x, Decimal& out) {
    if (x.parts.exponent == Parts::infinite) return false;
    if (isZero(x)) {
        out = {x.parts.negative, 0, 0};
        return true;
    }
    Parts target = x.parts;
    target.negative = false;
    useFormatRange();
    KELMORA_VALUE(v);
    load(v, target);
    // Whatever reads back as a value of 2^64 or more is far above 2^63.
    if (mpfr_cmp_ui_2exp(v, 1, 64) >= 0) return false;
    for (int n = 1; n <= 19; ++n) {
        const Decimal nearest = digitsOf(v, n, MPFR_RNDN);
        Decimal found = nearest;
        bool ok = readsBack(nearest, target);
        if (!ok) {
            const Decimal below = digitsOf(v, n, MPFR_RNDD);
            found = same(below, nearest) ? digitsOf(v, n, MPFR_RNDU) : below;
            ok = !same(found, nearest) && readsBack(found, target);
        }
        if (!ok) continue;
        found.negative = x.parts.negative;
        dropTrailingZeros(found);
        if (!fitsWhole(found)) return false;
        out = found;
        return true;
    }
    return false;
}

}  // namespace kelmora::soft
