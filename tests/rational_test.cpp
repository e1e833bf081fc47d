// The arithmetic of expressions against GMP's rationals: every operation on
// fractions of every size across the 64-bit boundary, the textbook's
// unreduced forms, and the bound on what may be made.
#include <gtest/gtest.h>

#include <gmpxx.h>

#include <cstdint>
#include <random>
#include <string>

#include "rational.hpp"

namespace {

using kelmora::Outcome;
using kelmora::Rational;

mpq_class valueOf(const Rational& r) {
    mpq_class q(kelmora::numeratorOf(r), kelmora::denominatorOf(r));
    // GMP compares rationals correctly only in lowest terms, and r may hold an unreduced fraction
    // such as 2/4.
    q.canonicalize();
    // The numerator is kept as a magnitude with its sign apart in r.negative, so the sign is put
    // back here.
    return r.negative ? mpq_class(-q) : q;
}

// A fraction of n over d as typed, not reduced.
Rational fraction(const mpz_class& n, const mpz_class& d) {
    Rational r;
    kelmora::Exact e;
    // A negative n brings its sign in through num; e's own sign field is left as it is.
    e.num = n;
    e.den = d;
    kelmora::setExact(r, e);
    return r;
}

// A magnitude of about `bits` bits, often right at a power of two or just
// below one, where 64-bit arithmetic ends.
mpz_class magnitude(std::mt19937_64& rng, unsigned bits) {
    mpz_class m;
    // A quarter of the draws give 2^bits less 0 to 2, a quarter 2^bits plus 0 to 2, and half are
    // random bits. For 64 bits the first kind gives 2^64, which no longer fits a word, or 2^64 -
    // 1, which just does.
    switch (rng() % 4) {
        case 0:
            mpz_ui_pow_ui(m.get_mpz_t(), 2, bits);
            return m - static_cast<unsigned long>(rng() % 3);
        case 1:
            mpz_ui_pow_ui(m.get_mpz_t(), 2, bits);
            return m + static_cast<unsigned long>(rng() % 3);
        default:
            for (unsigned i = 0; i < bits; i += 32)
                m = m * (mpz_class(1) << 32) + static_cast<unsigned long>(rng() & 0xFFFFFFFFu);
            // The loop makes whole 32-bit pieces, and the surplus is shifted off: 33 bits take two
            // pieces, 64 bits, less 31.
            return m >> static_cast<mp_bitcnt_t>(((bits + 31) / 32) * 32 - bits);
    }
}

Rational randomFraction(std::mt19937_64& rng) {
    const unsigned sizes[] = {1, 8, 31, 32, 33, 62, 63, 64, 65, 100, 130};
    const mpz_class n = magnitude(rng, sizes[rng() % std::size(sizes)]);
    mpz_class d = magnitude(rng, sizes[rng() % std::size(sizes)]);
    // Zero does come up, as 2^1 - 2 or a random bit of 0. A zero numerator is kept, since it leads
    // to the zero divisor and zero power cases.
    if (d == 0) d = 1;
    return fraction(rng() % 2 == 0 ? n : mpz_class(-n), d);
}

// Small while both fit 64 bits, big otherwise, whatever made them.
void expectSettled(const Rational& r) {
    // Size in base 2 is exact in GMP, and zero counts as one bit. The sign does not matter: -(2^64
    // - 1) still fits, while 2^64 has 65 bits.
    const bool fits = mpz_sizeinbase(kelmora::numeratorOf(r).get_mpz_t(), 2) <= 64 &&
                      mpz_sizeinbase(kelmora::denominatorOf(r).get_mpz_t(), 2) <= 64;
    EXPECT_EQ(r.big, !fits);
}

TEST(Rational, OperationsAgreeWithGmp) {
    std::mt19937_64 rng(27);
    for (int i = 0; i < 20000; ++i) {
        const Rational a = randomFraction(rng);
        const Rational b = randomFraction(rng);
        const mpq_class x = valueOf(a);
        const mpq_class y = valueOf(b);
        Rational out;
        Rational left;
        Rational right;
        for (const bool subtract : {false, true}) {
            // With the working, over the least common denominator.
            ASSERT_EQ(kelmora::add(a, b, subtract, out, &left, &right), Outcome::done);
            EXPECT_EQ(valueOf(out), subtract ? mpq_class(x - y) : mpq_class(x + y));
            mpz_class lcd;
            mpz_lcm(lcd.get_mpz_t(), kelmora::denominatorOf(a).get_mpz_t(),
                    kelmora::denominatorOf(b).get_mpz_t());
            // The sum stays over the least common denominator even where it could be reduced: 1/2
            // + 1/6 is 4/6, not 2/3.
            EXPECT_EQ(kelmora::denominatorOf(out), lcd);
            EXPECT_EQ(kelmora::denominatorOf(left), lcd);
            EXPECT_EQ(kelmora::denominatorOf(right), lcd);
            EXPECT_EQ(valueOf(left), x);
            // The right operand of the working keeps its own sign when subtracting; the
            // subtraction shows in out alone.
            EXPECT_EQ(valueOf(right), y);
            expectSettled(out);
            // Without it, the same value.
            ASSERT_EQ(kelmora::add(a, b, subtract, out), Outcome::done);
            EXPECT_EQ(valueOf(out), subtract ? mpq_class(x - y) : mpq_class(x + y));
        }
        ASSERT_EQ(kelmora::multiply(a, b, out), Outcome::done);
        EXPECT_EQ(valueOf(out), x * y);
        // A product is not reduced either: 2/3 times 3/4 is 6/12.
        EXPECT_EQ(kelmora::denominatorOf(out), kelmora::denominatorOf(a) * kelmora::denominatorOf(b));
        expectSettled(out);
        // This has to be settled before x / y and 1 / y below, as GMP stops the program on a
        // division by zero.
        if (y == 0) {
            EXPECT_EQ(kelmora::divide(a, b, out), Outcome::zeroDivisor);
        } else {
            ASSERT_EQ(kelmora::divide(a, b, out, &left), Outcome::done);
            EXPECT_EQ(valueOf(out), x / y);
            // The working of a division is the divisor turned over, not the dividend.
            EXPECT_EQ(valueOf(left), 1 / y);
        }
        Rational reduced = a;
        kelmora::reduce(reduced);
        EXPECT_EQ(valueOf(reduced), x);
        // x was put in lowest terms by valueOf, so its denominator is the one wanted; for a zero
        // that is 1.
        EXPECT_EQ(kelmora::denominatorOf(reduced), x.get_den());
        // Reducing can bring a big fraction back within 64 bits, and the flag has to follow.
        expectSettled(reduced);
    }
}

TEST(Rational, PowersAgreeWithGmp) {
    std::mt19937_64 rng(2727);
    for (int i = 0; i < 3000; ++i) {
        const Rational a = randomFraction(rng);
        const mpq_class x = valueOf(a);
        // Exponents run from -6 to 6. The cast comes before the subtraction, which would wrap
        // around in rng's unsigned type.
        const long k = static_cast<long>(rng() % 13) - 6;
        Rational e;
        kelmora::setWhole(e, k < 0, static_cast<std::uint64_t>(k < 0 ? -k : k));
        Rational out;
        const Outcome o = kelmora::power(a, e, out);
        // Zero to a negative power would be 1/0, so there is no value to compare; 0^0 goes on and
        // is expected to be 1.
        if (x == 0 && k < 0) {
            EXPECT_EQ(o, Outcome::zeroPower);
            continue;
        }
        ASSERT_EQ(o, Outcome::done);
        mpq_class want = 1;
        for (long j = 0; j < (k < 0 ? -k : k); ++j)
            want *= x;
        if (k < 0) want = 1 / want;
        EXPECT_EQ(valueOf(out), want);
        expectSettled(out);
    }
    // An exponent must be whole; 0^0 is 1.
    Rational half = fraction(1, 2);
    Rational out;
    EXPECT_EQ(kelmora::power(fraction(2, 1), half, out), Outcome::notWhole);
    EXPECT_EQ(kelmora::power(fraction(0, 1), fraction(0, 1), out), Outcome::done);
    EXPECT_EQ(valueOf(out), 1);
    // The exponent, 10^24 + 1, is past 64 bits, but a base of -1 never grows; the odd exponent
    // keeps the sign.
    EXPECT_EQ(kelmora::power(fraction(-1, 1), fraction(mpz_class("1000000000000000000000001"), 1), out),
              Outcome::done);
    EXPECT_EQ(valueOf(out), -1);
}

// Nothing made has more than 200,000 digits, and everything within is made:
// a power refused at once where it is sure to pass.
TEST(Rational, NothingPassesTheBound) {
    const auto powerOf = [](unsigned long base, unsigned long k, Rational& out) {
        Rational e;
        kelmora::setWhole(e, false, k);
        return kelmora::power(fraction(base, 1), e, out);
    };
    // With positive bases the text has no minus sign, so its length is the digit count.
    const auto digitsOf = [](const Rational& r) { return kelmora::numeratorOf(r).get_str().size(); };
    Rational out;
    EXPECT_EQ(powerOf(2, 664385, out), Outcome::done);  // 664,386 bits, 200,000 digits
    EXPECT_EQ(digitsOf(out), 200000U);
    EXPECT_EQ(powerOf(2, 664386, out), Outcome::tooLarge);
    EXPECT_EQ(powerOf(10, 199999, out), Outcome::done);
    EXPECT_EQ(digitsOf(out), 200000U);
    EXPECT_EQ(powerOf(10, 200000, out), Outcome::tooLarge);
    EXPECT_EQ(powerOf(3, 419180, out), Outcome::done);  // 664,385 bits, 200,000 digits
    EXPECT_EQ(digitsOf(out), 200000U);
    EXPECT_EQ(powerOf(3, 419181, out), Outcome::tooLarge);  // 664,387 bits, 200,001 digits
    EXPECT_EQ(powerOf(2, 100'000'000, out), Outcome::tooLarge);
    Rational e;
    // 10^23 does not fit the 64-bit argument of setWhole, so it is set as an exact number. Base 2
    // must then be refused, base 1 not.
    kelmora::setExact(e, {mpz_class("100000000000000000000000"), 1, false});
    EXPECT_EQ(kelmora::power(fraction(2, 1), e, out), Outcome::tooLarge);
    EXPECT_EQ(kelmora::power(fraction(1, 1), e, out), Outcome::done);
    // Products and sums within the bound, right at it.
    ASSERT_EQ(powerOf(2, 664384, out), Outcome::done);
    // A copy, because each call below writes its result over out.
    const Rational edge = out;
    EXPECT_EQ(kelmora::multiply(edge, fraction(1, 1), out), Outcome::done);
    EXPECT_EQ(kelmora::multiply(edge, fraction(2, 1), out), Outcome::done);
    // 2^664384 times 16 is 2^664388, which has 200,001 digits; times 2 it still has 200,000.
    EXPECT_EQ(kelmora::multiply(edge, fraction(16, 1), out), Outcome::tooLarge);
    EXPECT_EQ(kelmora::add(edge, fraction(0, 1), false, out), Outcome::done);
    EXPECT_EQ(kelmora::add(edge, edge, false, out), Outcome::done);

    mpz_class big;
    mpz_ui_pow_ui(big.get_mpz_t(), 2, 400000);
    const Rational a = fraction(big, 3);
    // The numerator would be 2^800000, about 240,800 digits; the next product stops at 2^600000,
    // about 180,600.
    EXPECT_EQ(kelmora::multiply(a, a, out), Outcome::tooLarge);
    EXPECT_EQ(kelmora::multiply(a, fraction(big >> 200000, 1), out), Outcome::done);
    // The bound holds for denominators too. Neighbouring numbers share no factor, so the common
    // denominator is their product, near 2^800000; in the next sum it is just 3 * 2^400000.
    EXPECT_EQ(kelmora::add(fraction(1, big), fraction(1, big + 1), false, out), Outcome::tooLarge);
    EXPECT_EQ(kelmora::add(fraction(1, big), fraction(1, big * 3), false, out), Outcome::done);
}

}  // namespace
