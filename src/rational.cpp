/*
 * Exact arithmetic on signed fractions for the expressions a word or line may hold. A value is a
 * sign and two magnitudes, kept in 64 bits while both fit and in GMP integers otherwise; setSmall
 * and setBig choose the form, and the flag `big` tells readers which pair of fields counts. Sums
 * and products try 64-bit arithmetic first and start again in big integers on overflow, where
 * results past the digit bound are refused. Results are left unreduced, so a caller that needs
 * lowest terms calls reduce or exactReduced.
 */
#include "rational.hpp"

#include "fraction.hpp"

namespace kelmora {
namespace {

// Looks at the magnitude alone. Zero fits, as GMP gives it a size of 1.
bool fits64(const mpz_class& z) { return mpz_sizeinbase(z.get_mpz_t(), 2) <= 64; }

// The value must pass fits64 first: mpz_export writes as many words as the number has, and there
// is room for one. For zero it writes nothing, so v has to start at 0.
std::uint64_t to64(const mpz_class& z) {
    std::uint64_t v = 0;
    mpz_export(&v, nullptr, -1, sizeof v, 0, 0, z.get_mpz_t());
    return v;
}

mpz_class big(std::uint64_t v) {
    mpz_class z;
    mpz_import(z.get_mpz_t(), 1, -1, sizeof v, 0, 0, &v);
    return z;
}

// Zero is set apart because mpz_sizeinbase gives 1 for it; the overload for 64-bit values gives 0
// too.
std::uint64_t bitsOf(const mpz_class& z) { return z == 0 ? 0 : mpz_sizeinbase(z.get_mpz_t(), 2); }

std::uint64_t bitsOf(std::uint64_t v) {
    std::uint64_t b = 0;
    for (; v != 0; v >>= 1)
        ++b;
    return b;
}

// Whether v has at most maxResultDigits digits: told by its bits, but for the
// one size between (664,386 bits), where it is compared with 10^200000.
bool withinBound(const mpz_class& v) {
    const std::uint64_t bits = bitsOf(v);
    if (bits <= maxBits) return true;
    if (bits > maxBits + 1) return false;
    // Built on first use and then kept, as the power is costly to compute and few values have the
    // one size that needs it.
    static const mpz_class limit = [] {
        mpz_class p;
        mpz_ui_pow_ui(p.get_mpz_t(), 10, maxResultDigits);
        return p;
    }();
    // Strictly below: 10^200000 itself has 200,001 digits.
    return abs(v) < limit;
}

// Big magnitudes that fit 64 bits are kept small, where the arithmetic is fast.
void setBig(Rational& r, bool negative, mpz_class n, mpz_class d) {
    // Zero never carries a sign, so callers may pass the sign they worked out without looking at
    // the value.
    r.negative = negative && n != 0;
    if (fits64(n) && fits64(d)) {
        r.big = false;
        r.n = to64(n);
        r.d = to64(d);
        return;
    }
    // Both parts go big even if just one is too long; r.n and r.d are then stale and must not be
    // read.
    r.big = true;
    r.bn = std::move(n);
    r.bd = std::move(d);
}

void setSmall(Rational& r, bool negative, std::uint64_t n, std::uint64_t d) {
    r.big = false;
    r.negative = negative && n != 0;
    r.n = n;
    r.d = d;
}

// A signed magnitude, for sums of terms with signs.
struct Signed {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// a + b of signed magnitudes; false when it does not fit.
bool sum(Signed a, Signed b, Signed& out) {
    if (a.negative == b.negative) {
        out.negative = a.negative;
        return !__builtin_add_overflow(a.magnitude, b.magnitude, &out.magnitude);
    }
    // Opposite signs: the smaller magnitude is taken from the larger, whose sign wins, so this
    // cannot overflow. -3 + 5 gives +2. Equal magnitudes may leave a negative zero, which setSmall
    // clears.
    if (a.magnitude >= b.magnitude) {
        out = {a.negative, a.magnitude - b.magnitude};
    } else {
        out = {b.negative, b.magnitude - a.magnitude};
    }
    return true;
}

// On overflow returns false with out, left and right not yet written, so that add can start over
// with addBig.
bool addSmall(const Rational& a, const Rational& b, bool subtract, Rational& out, Rational* left,
              Rational* right) {
    // Without the working, the product of the denominators will do: only the
    // value, reduced, is shown, and no bound is near.
    if (left == nullptr && right == nullptr) {
        std::uint64_t d = 0;
        std::uint64_t an = 0;
        std::uint64_t bn = 0;
        Signed s;
        if (__builtin_mul_overflow(a.d, b.d, &d) || __builtin_mul_overflow(a.n, b.d, &an) ||
            __builtin_mul_overflow(b.n, a.d, &bn) ||
            !sum({a.negative, an}, {b.negative != subtract && b.n != 0, bn}, s))
            return false;
        setSmall(out, s.negative, s.magnitude, d);
        return true;
    }
    // With the working shown, the terms go over the least common denominator: for 1/6 + 1/4, g is
    // 2, lcd is 6 / 2 * 4 = 12, and the terms are 2/12 and 3/12. Dividing by g before multiplying
    // avoids needless overflow.
    const std::uint64_t g = gcf(a.d, b.d);
    std::uint64_t lcd = 0;
    std::uint64_t an = 0;
    std::uint64_t bn = 0;
    if (__builtin_mul_overflow(a.d / g, b.d, &lcd) || __builtin_mul_overflow(a.n, lcd / a.d, &an) ||
        __builtin_mul_overflow(b.n, lcd / b.d, &bn))
        return false;
    Signed s;
    if (!sum({a.negative, an}, {b.negative != subtract && b.n != 0, bn}, s)) return false;
    if (left != nullptr) setSmall(*left, a.negative, an, lcd);
    // The right term keeps its own sign even in a subtraction; only the sum uses the flipped one.
    if (right != nullptr) setSmall(*right, b.negative, bn, lcd);
    setSmall(out, s.negative, s.magnitude, lcd);
    return true;
}

Outcome addBig(const Rational& a, const Rational& b, bool subtract, Rational& out, Rational* left,
               Rational* right) {
    const mpz_class ad = denominatorOf(a);
    const mpz_class bd = denominatorOf(b);
    mpz_class lcd;
    mpz_lcm(lcd.get_mpz_t(), ad.get_mpz_t(), bd.get_mpz_t());
    if (!withinBound(lcd)) return Outcome::tooLarge;
    mpz_class x = numeratorOf(a) * (lcd / ad);
    mpz_class y = numeratorOf(b) * (lcd / bd);
    const bool bNegative = b.negative != subtract && !isZeroValue(b);
    mpz_class total = (a.negative ? -x : x) + (bNegative ? -y : y);
    if (!withinBound(total)) return Outcome::tooLarge;
    if (left != nullptr) setBig(*left, a.negative, x, lcd);
    if (right != nullptr) setBig(*right, b.negative, y, lcd);
    const bool negative = total < 0;
    setBig(out, negative, abs(total), lcd);
    return Outcome::done;
}

}  // namespace

// The sign may sit on either part of e; it moves to the flag, so 3/-4 is stored as negative, 3
// over 4.
void setExact(Rational& r, const Exact& e) { setBig(r, sgn(e.num) * sgn(e.den) < 0, abs(e.num), abs(e.den)); }

void setWhole(Rational& r, bool negative, std::uint64_t magnitude) { setSmall(r, negative, magnitude, 1); }

bool isZeroValue(const Rational& r) { return r.big ? r.bn == 0 : r.n == 0; }

// Looks only at the denominator, so 4/2 counts as whole only once reduced.
bool isWholeValue(const Rational& r) { return r.big ? r.bd == 1 : r.d == 1; }

std::uint64_t numeratorBits(const Rational& r) { return r.big ? bitsOf(r.bn) : bitsOf(r.n); }

std::uint64_t denominatorBits(const Rational& r) { return r.big ? bitsOf(r.bd) : bitsOf(r.d); }

mpz_class numeratorOf(const Rational& r) { return r.big ? r.bn : big(r.n); }

mpz_class denominatorOf(const Rational& r) { return r.big ? r.bd : big(r.d); }

void reduce(Rational& r) {
    if (!r.big) {
        const std::uint64_t g = gcf(r.n, r.d);
        r.n /= g;
        r.d /= g;
        return;
    }
    mpz_class g;
    mpz_gcd(g.get_mpz_t(), r.bn.get_mpz_t(), r.bd.get_mpz_t());
    mpz_class n;
    mpz_class d;
    mpz_divexact(n.get_mpz_t(), r.bn.get_mpz_t(), g.get_mpz_t());
    mpz_divexact(d.get_mpz_t(), r.bd.get_mpz_t(), g.get_mpz_t());
    // Through setBig, so that a fraction whose reduced parts fit 64 bits goes back to the small
    // form.
    setBig(r, r.negative, std::move(n), std::move(d));
}

void negate(Rational& r) { r.negative = !r.negative && !isZeroValue(r); }

Outcome add(const Rational& a, const Rational& b, bool subtract, Rational& out, Rational* left,
            Rational* right) {
    if (!a.big && !b.big && addSmall(a, b, subtract, out, left, right)) return Outcome::done;
    return addBig(a, b, subtract, out, left, right);
}

Outcome multiply(const Rational& a, const Rational& b, Rational& out) {
    const bool negative = a.negative != b.negative;
    std::uint64_t n = 0;
    std::uint64_t d = 0;
    if (!a.big && !b.big && !__builtin_mul_overflow(a.n, b.n, &n) && !__builtin_mul_overflow(a.d, b.d, &d)) {
        setSmall(out, negative, n, d);
        return Outcome::done;
    }
    mpz_class num = numeratorOf(a) * numeratorOf(b);
    mpz_class den = denominatorOf(a) * denominatorOf(b);
    // The parts are measured as multiplied, before common factors are taken out.
    if (!withinBound(num) || !withinBound(den)) return Outcome::tooLarge;
    setBig(out, negative, std::move(num), std::move(den));
    return Outcome::done;
}

Outcome divide(const Rational& a, const Rational& b, Rational& out, Rational* reciprocal) {
    // Has to come first: b's numerator becomes the denominator of the inverse.
    if (isZeroValue(b)) return Outcome::zeroDivisor;
    Rational inverse;
    if (b.big) {
        setBig(inverse, b.negative, b.bd, b.bn);
    } else {
        setSmall(inverse, b.negative, b.d, b.n);
    }
    const Outcome o = multiply(a, inverse, out);
    // Moved only after multiply has read it, and handed over even when the product is too large.
    if (reciprocal != nullptr) *reciprocal = std::move(inverse);
    return o;
}

Outcome power(const Rational& base, const Rational& exponent, Rational& out) {
    const mpz_class en = numeratorOf(exponent);
    const mpz_class ed = denominatorOf(exponent);
    // The exponent need not be reduced: 6/2 passes and gives k = 3. k is a magnitude; the sign
    // stays in exponent.negative.
    if (!mpz_divisible_p(en.get_mpz_t(), ed.get_mpz_t())) return Outcome::notWhole;
    const mpz_class k = en / ed;
    const bool odd = mpz_odd_p(k.get_mpz_t()) != 0;
    const bool resultNegative = base.negative && odd;
    // Tested before the zero base, so 0^0 is 1.
    if (k == 0) {
        setWhole(out, false, 1);
        return Outcome::done;
    }
    if (isZeroValue(base)) {
        if (exponent.negative) return Outcome::zeroPower;
        setWhole(out, false, 0);
        return Outcome::done;
    }
    // A negative power is the reciprocal's.
    mpz_class n = exponent.negative ? denominatorOf(base) : numeratorOf(base);
    mpz_class d = exponent.negative ? numeratorOf(base) : denominatorOf(base);
    // Settled before the size of k is looked at, so 1 and -1 take exponents of any length.
    if (n == 1 && d == 1) {
        setWhole(out, resultNegative, 1);
        return Outcome::done;
    }
    // One part is now at least 2, and 2^(2^32) is already far past the bound. The limit also makes
    // k fit get_ui where unsigned long has 32 bits.
    if (bitsOf(k) > 32) return Outcome::tooLarge;
    const auto times = static_cast<std::uint64_t>(k.get_ui());
    // v^k, for v of b bits, has from (b - 1) k + 1 to b k bits: refused at
    // once where the fewest pass the bound by two bits or more, else
    // computed (at most twice the bound's bits) and measured.
    const auto grows = [times](const mpz_class& v) { return v > 1 && (bitsOf(v) - 1) * times > maxBits; };
    // For 10^200000 the estimate is 3 * 200,000 = 600,000, which passes; withinBound then refuses
    // the computed power.
    if (grows(n) || grows(d)) return Outcome::tooLarge;
    mpz_pow_ui(n.get_mpz_t(), n.get_mpz_t(), static_cast<unsigned long>(times));
    mpz_pow_ui(d.get_mpz_t(), d.get_mpz_t(), static_cast<unsigned long>(times));
    if (!withinBound(n) || !withinBound(d)) return Outcome::tooLarge;
    setBig(out, resultNegative, std::move(n), std::move(d));
    return Outcome::done;
}

ExactReduced exactReduced(const Rational& r) {
    // Works on a copy, so r keeps its unreduced form; e.num is a magnitude, with the sign in
    // e.negative.
    Rational reduced = r;
    reduce(reduced);
    ExactReduced e;
    e.negative = reduced.negative;
    e.num = numeratorOf(reduced);
    e.den = denominatorOf(reduced);
    return e;
}

}  // namespace kelmora
