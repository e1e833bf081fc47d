// Fraction arithmetic: turning two decimal values into whole numbers and
// reducing the fraction they form. Pure functions over plain values; nothing
// here reads or writes a stream, allocates or throws.
#pragma once

#include <cstdint>

#include "extended.hpp"

namespace kelmora {

// What became of a numerator and a denominator handed to scaleToWhole.
enum class Scale {
    whole,            // num and den hold the scaled pair
    zeroDenominator,  // the denominator is zero (or -0): there is no fraction
    beyondLimit,      // one of the two left the 64-bit range before both were whole
};

struct Scaled {
    Scale status = Scale::whole;
    std::int64_t num = 0;
    std::int64_t den = 1;
    bool scaled = false;  // set when both values were multiplied by ten at least once
};

// Multiplies both values by ten, in extended precision, until both are whole
// numbers in the signed 64-bit range. When one of them leaves that range
// first, no further product can be whole and the status is beyondLimit: such a
// pair is answered exactly from its typed decimals (see exact.hpp).
Scaled scaleToWhole(Extended num, Extended den);

// Greatest common divisor of the magnitudes of the two arguments. Never
// negative; exact for -2^63, whose magnitude needs the unsigned range.
// gcf(0, x) is |x|, and gcf(0, 0) is 0.
std::uint64_t gcf(std::int64_t first, std::int64_t second);

// The same of two magnitudes.
std::uint64_t gcf(std::uint64_t u, std::uint64_t v);

// A reduced fraction: the sign is carried apart, so that magnitudes up to 2^63
// are exact, and it is never set for a zero numerator.
struct Reduced {
    bool negative = false;
    std::uint64_t num = 0;
    std::uint64_t den = 1;
};

// Divides the magnitudes of num and den by factor, which must divide both
// (gcf gives such a factor), and moves the sign onto the numerator. A factor
// of 0, which gcf only gives for 0 over 0, leaves the magnitudes as they are.
Reduced reduce(std::int64_t num, std::int64_t den, std::uint64_t factor);

}  // namespace kelmora
