// The extended value the program computes with: the 80-bit format with a
// 64-bit significand, rounding to nearest with ties to even, gradual
// underflow. Where long double is that format the processor computes it;
// elsewhere (or when KELMORA_SOFT_EXTENDED is set) MPFR does, with the same
// results to the bit. Both offer the same type and functions:
//
//   fromText(DecimalText, Extended&)  the nearest value of a decimal as read
//   fromParts(Parts), partsOf(x)      a value from its sign, exponent and significand
//   times10(x)                        x * 10, rounded to the format
//   isZero, isNegative, belowOne (|x| < 1), inRange (-2^63 <= x < 2^63), isWhole
//   toWhole(x)                        a whole x as a 64-bit integer
#pragma once

#if KELMORA_SOFT_EXTENDED
#include "extended_soft.hpp"
namespace kelmora {
using namespace soft;  // NOLINT(google-build-using-namespace): the chosen implementation
}
#else
#include "extended_native.hpp"
namespace kelmora {
using namespace native;  // NOLINT(google-build-using-namespace): the chosen implementation
}
#endif
