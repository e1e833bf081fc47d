// The extended value in software, for processors whose long double is another
// format: the 80-bit format's values held as their parts, and every rounding
// done by MPFR at 64 significand bits within the format's exponent range,
// subnormals included, so that each result is the x87 unit's to the bit.
#pragma once

#include <cstdint>

#include "decimal.hpp"
#include "extended_parts.hpp"

namespace kelmora::soft {

struct Extended {
    Parts parts;  // always canonical
};

// The nearest value of the text, ties to even, subnormals included. False,
// with out unchanged, when that is an infinity.
bool fromText(const DecimalText& t, Extended& out);

inline Extended fromParts(Parts p) { return {canonical(p)}; }
inline Parts partsOf(Extended x) { return x.parts; }

Extended times10(Extended x);

inline bool isZero(Extended x) { return x.parts.exponent == 0 && x.parts.significand == 0; }

inline bool isNegative(Extended x) { return x.parts.negative; }

// |x| < 1.
bool belowOne(Extended x);

// -2^63 <= x < 2^63: only such values may be converted to a whole number.
bool inRange(Extended x);

// In range and with no fractional part.
bool isWhole(Extended x);

// x as a whole number; x must be whole.
std::int64_t toWhole(Extended x);

}  // namespace kelmora::soft
