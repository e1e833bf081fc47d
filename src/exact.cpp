#include "exact.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kelmora {
namespace {

// Whether t holds the number exactly as it was typed.
bool keptExactly(const DecimalText& t) { return !t.dropped && !t.exponentClamped; }

// The significant digits of t without its trailing zeros, which only the
// exponent needs.
std::size_t significant(const DecimalText& t) {
    std::size_t n = t.count;
    while (n > 0 && t.digits[n - 1] == '0')
        --n;
    return n;
}

// The places t has after the point: 0.d1...dn * 10^exponent = d1...dn / 10^(n - exponent).
std::int64_t placesOf(const DecimalText& t, std::size_t n) {
    return n == 0 ? 0 : static_cast<std::int64_t>(n) - t.exponent;
}

// t * 10^power, which is whole (power is at least t's places), signed.
void wholeOf(const DecimalText& t, std::int64_t power, mpz_class& out) {
    out = magnitudeOf(t, power);
    if (t.negative) out = -out;
}

mpz_class magnitude(const mpz_class& v) { return abs(v); }

// t * 10^power as a 64-bit whole number, if it fits.
bool wholeOf(const DecimalText& t, std::size_t n, std::int64_t power, std::int64_t& out) {
    constexpr std::uint64_t twoTo63 = std::uint64_t{1} << 63;
    if (n > 19) return false;
    std::uint64_t m = valueOfDigits(t.digits, n);  // below 10^19: no overflow
    for (std::int64_t i = power - placesOf(t, n); i > 0 && m != 0; --i) {
        if (m > twoTo63 / 10) return false;
        m *= 10;
    }
    if (m > twoTo63 - (t.negative ? 0 : 1)) return false;
    // 0 - m is computed in unsigned arithmetic; its bit pattern is the
    // negative number (two's complement), also for -2^63.
    out = static_cast<std::int64_t>(t.negative ? 0 - m : m);
    return true;
}

// How a pair of typed decimals becomes whole: the significant digits of each
// and the smallest power of ten that makes both whole.
struct Plan {
    std::size_t n = 0;
    std::size_t d = 0;
    std::int64_t power = 0;
};

// False when either number was not kept exactly.
bool plan(const DecimalText& num, const DecimalText& den, Plan& p) {
    if (!keptExactly(num) || !keptExactly(den)) return false;
    p.n = significant(num);
    p.d = significant(den);
    p.power = std::max({std::int64_t{0}, placesOf(num, p.n), placesOf(den, p.d)});
    return true;
}

}  // namespace

std::int64_t placesOf(const DecimalText& t) { return std::max<std::int64_t>(0, placesOf(t, significant(t))); }

mpz_class magnitudeOf(const DecimalText& t, std::int64_t power) {
    const std::size_t n = significant(t);
    if (n == 0) return 0;
    char text[DecimalText::maxDigits + 1];
    std::memcpy(text, t.digits, n);
    text[n] = '\0';
    mpz_class m;
    mpz_set_str(m.get_mpz_t(), text, 10);  // digits only: cannot fail
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(power - placesOf(t, n)));
    return m * scale;
}

Scaled scaleTypedToWhole(const DecimalText& num, const DecimalText& den) {
    Plan p;
    Scaled s;
    if (!plan(num, den, p) || !wholeOf(num, p.n, p.power, s.num) || !wholeOf(den, p.d, p.power, s.den))
        return {Scale::beyondLimit};
    s.scaled = p.power > 0;
    return s;
}

bool scaleTyped(const DecimalText& num, const DecimalText& den, Exact& out) {
    Plan p;
    if (!plan(num, den, p)) return false;
    wholeOf(num, p.power, out.num);
    wholeOf(den, p.power, out.den);
    out.scaled = p.power > 0;
    return true;
}

mpz_class gcf(const mpz_class& first, const mpz_class& second) {
    mpz_class g;
    mpz_gcd(g.get_mpz_t(), first.get_mpz_t(), second.get_mpz_t());
    return g;
}

ExactReduced reduce(const Exact& e, const mpz_class& factor) {
    ExactReduced r;
    mpz_divexact(r.num.get_mpz_t(), magnitude(e.num).get_mpz_t(), factor.get_mpz_t());
    mpz_divexact(r.den.get_mpz_t(), magnitude(e.den).get_mpz_t(), factor.get_mpz_t());
    r.negative = sgn(e.num) * sgn(e.den) < 0;
    return r;
}

}  // namespace kelmora
