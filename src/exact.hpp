// Fractions of typed decimals in big integers: where the 64-bit whole numbers
// of the scaling end, the numbers as typed are brought to whole numbers and
// reduced exactly. Pure functions over plain values; GMP holds the digits.
#pragma once

#include <gmpxx.h>

#include "decimal.hpp"
#include "fraction.hpp"

namespace kelmora {

// The places a typed decimal has after the point, its trailing zeros left
// out: 0 for a whole number.
std::int64_t placesOf(const DecimalText& t);

// The magnitude of t * 10^power, where power is at least placesOf(t), so that
// it is whole.
mpz_class magnitudeOf(const DecimalText& t, std::int64_t power);

// Two typed decimals brought to whole numbers by the same power of ten.
struct Exact {
    mpz_class num;
    mpz_class den;
    bool scaled = false;  // set when that power of ten is above 0
};

// Multiplies both decimals by the smallest power of ten that makes both whole
// and gives them as big integers, signs kept. False, with out unchanged, when
// either was not kept exactly: a non-zero digit beyond those the reader keeps,
// or an exponent beyond its limit. Then its value as typed is not known.
bool scaleTyped(const DecimalText& num, const DecimalText& den, Exact& out);

// The same scaling in 64-bit whole numbers, with no big integer, when both
// results fit (as most typed numbers' do): status whole, or beyondLimit when
// they do not fit, or when either number was not kept exactly.
Scaled scaleTypedToWhole(const DecimalText& num, const DecimalText& den);

// Greatest common divisor of the magnitudes: never negative, |x| for gcf(0, x).
mpz_class gcf(const mpz_class& first, const mpz_class& second);

// A reduced fraction in big integers, in the shape of Reduced: the magnitudes
// and the sign apart, the sign never set for a zero numerator.
struct ExactReduced {
    bool negative = false;
    mpz_class num;
    mpz_class den;
};

// Divides the magnitudes of the pair by factor, which must divide both and not
// be zero, and moves the sign onto the numerator.
ExactReduced reduce(const Exact& e, const mpz_class& factor);

}  // namespace kelmora
