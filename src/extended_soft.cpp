#include "extended_soft.hpp"

#include <stdint.h>  // NOLINT(modernize-deprecated-headers): before mpfr.h, for its intmax_t functions

#include <mpfr.h>
#include <array>

namespace kelmora::soft {
namespace {

constexpr mpfr_prec_t precision = 64;
static_assert(GMP_NUMB_BITS == 64 || GMP_NUMB_BITS == 32, "a 64-bit significand is one or two limbs");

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
// subnormal is 2^-16445 = 1/2 * 2^-16444. MPFR keeps its exponent range and
// its exception flags per thread, for every user of the library, so every
// operation here leaves both as it found them. One that rounds sets the
// format's range for as long as it runs. One that only loads, compares and
// converts exact values raises no flag and needs only a range that holds
// every value of the format, as MPFR's default range does: it changes nothing
// then, which spares a run through MPFR's thread-local state.
constexpr mpfr_exp_t formatEmin = -16444;
constexpr mpfr_exp_t formatEmax = 16384;

enum class Use { rounding, exactOnly };

class FormatRange {
public:
    explicit FormatRange(Use use) {
        if (use == Use::exactOnly && mpfr_get_emin() <= formatEmin && mpfr_get_emax() >= formatEmax) return;
        active_ = true;
        emin_ = mpfr_get_emin();
        emax_ = mpfr_get_emax();
        flags_ = mpfr_flags_save();
        mpfr_set_emin(formatEmin);
        mpfr_set_emax(formatEmax);
    }
    ~FormatRange() {
        if (!active_) return;
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
        mpfr_flags_restore(flags_, MPFR_FLAGS_ALL);
    }
    FormatRange(const FormatRange&) = delete;
    FormatRange& operator=(const FormatRange&) = delete;

private:
    bool active_ = false;
    mpfr_exp_t emin_ = 0;
    mpfr_exp_t emax_ = 0;
    mpfr_flags_t flags_ = 0;
};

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
    // |r| = limb * 2^(e - 64), the 64-bit significand with its top bit set,
    // held in GMP's limbs, least significant first whatever the byte order:
    // one limb of 64 bits, or two of 32. (Shifting it to a whole number and
    // reading that with mpfr_get_uj makes the whole program run two thirds
    // more instructions.)
    const mpfr_exp_t e = mpfr_get_exp(r);
    const mpfr_exp_t biased = e + significandShift - 64;
    const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(r));
    std::uint64_t limb = 0;
    for (int i = 64 / GMP_NUMB_BITS - 1; i >= 0; --i)
        limb = (limb << (GMP_NUMB_BITS % 64)) | static_cast<std::uint64_t>(limbs[i]);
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
    const FormatRange range(Use::rounding);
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
    const FormatRange range(Use::rounding);
    KELMORA_VALUE(r);
    fit(r, mpfr_strtofr(r, text, nullptr, 10, MPFR_RNDN));
    return store(r);
}

// -2^63 <= r < 2^63.
bool inRange(mpfr_srcptr r) { return mpfr_cmp_si_2exp(r, -1, 63) >= 0 && mpfr_cmp_ui_2exp(r, 1, 63) < 0; }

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
    const FormatRange range(Use::rounding);
    KELMORA_VALUE(r);
    load(r, x.parts);
    fit(r, mpfr_mul_ui(r, r, 10, MPFR_RNDN));
    return {store(r)};
}

bool belowOne(Extended x) {
    const FormatRange range(Use::exactOnly);
    KELMORA_VALUE(r);
    load(r, x.parts);
    return mpfr_cmpabs_ui(r, 1) < 0;
}

bool inRange(Extended x) {
    const FormatRange range(Use::exactOnly);
    KELMORA_VALUE(r);
    load(r, x.parts);
    return inRange(r);
}

bool isWhole(Extended x) {
    const FormatRange range(Use::exactOnly);
    KELMORA_VALUE(r);
    load(r, x.parts);
    return inRange(r) && mpfr_integer_p(r) != 0;
}

std::int64_t toWhole(Extended x) {
    const FormatRange range(Use::exactOnly);
    KELMORA_VALUE(r);
    load(r, x.parts);
    return mpfr_get_sj(r, MPFR_RNDZ);
}

}  // namespace kelmora::soft
