// The shortest decimal that stands for an extended value: the digits someone
// most likely typed to get it.
#pragma once

#include <cstdint>

namespace kelmora {

// value = (negative ? -1 : 1) * digits * 10^exponent, with no trailing zero in
// digits (zero is digits 0, exponent 0).
struct Decimal {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};

// The decimal with the fewest significant digits that reads back as v (of two
// such, the nearer), as std::to_chars writes it. False when v is not finite,
// or when that decimal, even with no places, stands for a whole number beyond
// 2^63 in magnitude (1e19, or twenty significant digits): then no scaling of
// it by ten fits a 64-bit whole number. Decimals of up to 27 places are found
// with a few exact divisions; others go through std::to_chars.
bool shortestDecimal(long double v, Decimal& out);

// d * 10^places as a 64-bit whole number, if it is one and fits.
bool toWhole(const Decimal& d, int places, std::int64_t& out);

}  // namespace kelmora
