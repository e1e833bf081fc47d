#include "extended_soft.hpp"

#include <stdint.h>  // NOLINT(modernize-deprecated-headers): before mpfr.h, for its intmax_t functions

#include <mpfr.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace kelmora::soft {
namespace {

constexpr mpfr_prec_t precision = 64;
static_assert(GMP_NUMB_BITS == 64, "a 64-bit significand is taken as one limb");

constexpr int significandShift = 16446;  // value = significand * 2^(exponent - 16446)

// 5^0 to 5^27, the largest power below 2^64.
constexpr std::array<std::uint64_t, 28> fivePowers() {
    std::array<std::uint64_t, 28> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 5;
    return p;
}
constexpr std::array<std::uint64_t, 28> powersOfFive = fivePowers();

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
    // At 64 bits the significand is one limb, its top bit set: |r| = limb * 2^(e - 64).
    const mpfr_exp_t e = mpfr_get_exp(r);
    const mpfr_exp_t biased = e + significandShift - 64;
    const auto limb =
        static_cast<std::uint64_t>(*static_cast<const mp_limb_t*>(mpfr_custom_get_significand(r)));
    if (biased >= 1) {
        p.exponent = static_cast<std::uint16_t>(biased);
        p.significand = limb;
    } else {
        // A subnormal: the bits below the format's last place are zero.
        p.significand = limb >> (1 - biased);
    }
    return p;
}

// The nearest value of a decimal whose two factors are exact at 64 bits (see
// shortForm), so one rounding gives it. False for a decimal with more places.
bool readShort(const Decimal& d, Parts& out) {
    if (d.exponent < -exactPowers || d.exponent > exactPowers) return false;
    useFormatRange();
    KELMORA_VALUE(r);
    KELMORA_VALUE(scale);
    const auto places = static_cast<std::size_t>(d.exponent < 0 ? -d.exponent : d.exponent);
    mpfr_set_uj_2exp(scale, powersOfFive[places], static_cast<intmax_t>(places),
                     MPFR_RNDN);          // 10^places, exact
    mpfr_set_uj(r, d.digits, MPFR_RNDN);  // exact
    fit(r, d.exponent < 0 ? mpfr_div(r, r, scale, MPFR_RNDN) : mpfr_mul(r, r, scale, MPFR_RNDN));
    if (d.negative) mpfr_neg(r, r, MPFR_RNDN);
    out = store(r);
    return true;
}

// Reads the text as the format's nearest value.
Parts read(const char* text) {
    useFormatRange();
    KELMORA_VALUE(r);
    fit(r, mpfr_strtofr(r, text, nullptr, 10, MPFR_RNDN));
    return store(r);
}

// The first significant digits of v (positive), truncated: v = 0.DIGITS... * 10^exponent.
struct Expansion {
    static constexpr int size = 25;  // six more than the longest decimal tried
    char digits[size + 1];
    mpfr_exp_t exponent = 0;
    bool exact = false;  // nothing non-zero follows the digits
};

Expansion expand(mpfr_srcptr v) {
    Expansion x;
    char up[Expansion::size + 1];
    mpfr_exp_t upExponent = 0;
    mpfr_get_str(x.digits, &x.exponent, 10, Expansion::size, v, MPFR_RNDZ);
    mpfr_get_str(up, &upExponent, 10, Expansion::size, v, MPFR_RNDU);
    x.exact = upExponent == x.exponent && std::strcmp(up, x.digits) == 0;
    return x;
}

// The n-digit decimals next to v, from its expansion: the one below (or v
// itself), the one above, and whether the one above is the nearer (ties to
// the even one).
struct Neighbours {
    Decimal below;
    Decimal above;
    bool aboveIsNearer = false;
};

Neighbours neighboursOf(const Expansion& x, int n) {
    Neighbours r;
    std::from_chars(x.digits, x.digits + n, r.below.digits);
    r.below.exponent = static_cast<int>(x.exponent) - n;
    const char* rest = x.digits + n;
    const char* end = x.digits + Expansion::size;
    const bool moreAfterFirst =
        !x.exact || std::find_if(rest + 1, end, [](char c) { return c != '0'; }) != end;
    r.above = r.below;
    if (*rest != '0' || moreAfterFirst) ++r.above.digits;
    r.aboveIsNearer = *rest > '5' || (*rest == '5' && (moreAfterFirst || r.below.digits % 2 == 1));
    return r;
}

bool readsBack(const Decimal& d, const Parts& target) {
    Parts p;
    if (!readShort(d, p)) {
        char text[48];
        char* end = std::to_chars(text, text + 24, d.digits).ptr;
        *end++ = 'e';
        *std::to_chars(end, text + sizeof text - 1, d.exponent).ptr = '\0';
        p = read(text);
    }
    return p == target;
}

// -2^63 <= r < 2^63.
bool inRange(mpfr_srcptr r) { return mpfr_cmp_si_2exp(r, -1, 63) >= 0 && mpfr_cmp_ui_2exp(r, 1, 63) < 0; }

bool same(const Decimal& a, const Decimal& b) { return a.digits == b.digits && a.exponent == b.exponent; }

}  // namespace

bool fromText(const DecimalText& t, Extended& out) {
    Parts p;
    if (Decimal d; !shortForm(t, d) || !readShort(d, p)) {
        char text[maxTextSize];
        textOf(t, text);
        p = read(text);
    }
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
    return inRange(r);
}

bool isWhole(Extended x) {
    useFormatRange();
    KELMORA_VALUE(r);
    load(r, x.parts);
    return inRange(r) && mpfr_integer_p(r) != 0;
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
    const Expansion expansion = expand(v);
    for (int n = 1; n <= 19; ++n) {
        const Neighbours next = neighboursOf(expansion, n);
        const Decimal& nearer = next.aboveIsNearer ? next.above : next.below;
        const Decimal& farther = next.aboveIsNearer ? next.below : next.above;
        Decimal found = nearer;
        bool ok = readsBack(nearer, target);
        if (!ok && !same(farther, nearer)) {
            found = farther;
            ok = readsBack(farther, target);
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
