// Exact fractions for the arithmetic of an expression: 64-bit magnitudes
// while they fit, big integers beyond, and never more than a bound. Each
// operation works as a textbook does and gives its result as such, not
// reduced: a sum over the least common denominator, a product of the
// numerators over the product of the denominators, a quotient as the product
// with the reciprocal, a power as the powers of both. Plain values.
#pragma once

#include <cstdint>

#include <gmpxx.h>

#include "exact.hpp"

namespace kelmora {

// No numerator or denominator made has more than 200,000 digits. That is
// told by bits: a number of at most 664,385 bits (2^664385 is a little below
// 10^200000) has at most that many digits, one of 664,387 bits or more has
// more, and one of 664,386 bits is compared with 10^200000. An operation is
// done (its numbers then have at most twice the bound's bits) and its result
// measured; a power whose fewest bits would pass the bound by two or more is
// refused before it is computed.
inline constexpr std::uint64_t maxBits = 664'385;
inline constexpr std::uint64_t maxResultDigits = 200'000;

// n/d with d > 0, the sign apart and never set for a zero n. Small: the
// magnitudes in n and d. Big: in bn and bd.
struct Rational {
    bool negative = false;
    bool big = false;
    std::uint64_t n = 0;
    std::uint64_t d = 1;
    mpz_class bn;
    mpz_class bd;
};

// What an operation came to.
enum class Outcome : unsigned char {
    done,
    tooLarge,  // a numerator or denominator could pass maxBits
    zeroDivisor,
    zeroPower,  // 0 to a negative power
    notWhole,   // an exponent that is not a whole number
};

// The fraction of two typed decimals or of a textbook's building, signs kept.
void setExact(Rational& r, const Exact& e);
void setWhole(Rational& r, bool negative, std::uint64_t magnitude);

bool isZeroValue(const Rational& r);
bool isWholeValue(const Rational& r);  // d is 1

// Bits of the numerator's and the denominator's magnitudes.
std::uint64_t numeratorBits(const Rational& r);
std::uint64_t denominatorBits(const Rational& r);

// Divides numerator and denominator by their greatest common factor.
void reduce(Rational& r);

void negate(Rational& r);

// a + b, or a - b. Given `left` and `right`, the two written over the least
// common denominator, as the sum adds them.
Outcome add(const Rational& a, const Rational& b, bool subtract, Rational& out, Rational* left = nullptr,
            Rational* right = nullptr);

Outcome multiply(const Rational& a, const Rational& b, Rational& out);

// a / b as a times the reciprocal of b, which `reciprocal` receives if given.
Outcome divide(const Rational& a, const Rational& b, Rational& out, Rational* reciprocal = nullptr);

// base ^ exponent, the exponent a whole number (reduced already); a negative
// one takes the reciprocal's power. 0 ^ 0 is 1.
Outcome power(const Rational& base, const Rational& exponent, Rational& out);

// The magnitudes in big integers.
mpz_class numeratorOf(const Rational& r);
mpz_class denominatorOf(const Rational& r);

// The reduced value, as the views take it.
ExactReduced exactReduced(const Rational& r);

}  // namespace kelmora
