// The extended value where the compiler's long double is the 80-bit x87
// format: every product and conversion is the processor's own.
#pragma once

#include <cmath>
#include <cstdint>

#include "decimal.hpp"
#include "extended_parts.hpp"

namespace kelmora::native {

struct Extended {
    long double v = 0;
};

// The nearest value of the text, ties to even, subnormals included. False,
// with out unchanged, when that is an infinity.
bool fromText(const DecimalText& t, Extended& out);

Extended fromParts(Parts p);
Parts partsOf(Extended x);

inline Extended times10(Extended x) { return {x.v * 10}; }

inline bool isZero(Extended x) { return x.v == 0; }

inline bool isNegative(Extended x) { return std::signbit(x.v); }

// |x| < 1.
inline bool belowOne(Extended x) { return std::fabs(x.v) < 1; }

constexpr long double twoTo63 = 0x1p63L;

// -2^63 <= x < 2^63: only such values may be converted to a whole number.
inline bool inRange(Extended x) { return x.v >= -twoTo63 && x.v < twoTo63; }

// In range and with no fractional part. The comparison with 1 spares the
// conversion for the many tiny values a long scaling runs through.
inline bool isWhole(Extended x) {
    if (!inRange(x)) return false;
    if (x.v == 0) return true;
    if (x.v > -1 && x.v < 1) return false;
    return static_cast<long double>(static_cast<std::int64_t>(x.v)) == x.v;
}

// x as a whole number; x must be whole.
inline std::int64_t toWhole(Extended x) { return static_cast<std::int64_t>(x.v); }

}  // namespace kelmora::native
