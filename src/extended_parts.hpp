// An extended value taken apart as the 80-bit format stores it: the sign, the
// 15-bit biased exponent and the 64-bit significand with its integer bit.
#pragma once

#include <cstdint>

namespace kelmora {

struct Parts {
    static constexpr std::uint16_t infinite = 0x7fff;  // the exponent of the infinities
    static constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;

    bool negative = false;
    // 1..32766 for normal values: value = significand * 2^(exponent - 16446);
    // 0 for zeros and subnormals: value = significand * 2^-16445.
    std::uint16_t exponent = 0;
    std::uint64_t significand = 0;  // integer bit set exactly when the exponent is not 0

    friend bool operator==(const Parts&, const Parts&) = default;
};

// The parts of a valid value: the integer bit made to agree with the exponent,
// and the largest exponent taken as an infinity whatever the significand says
// (the extended value of this program holds no NaN).
constexpr Parts canonical(Parts p) {
    p.exponent &= Parts::infinite;
    if (p.exponent == Parts::infinite) {
        p.significand = Parts::integerBit;
    } else if (p.exponent == 0) {
        p.significand &= ~Parts::integerBit;
    } else {
        p.significand |= Parts::integerBit;
    }
    return p;
}

}  // namespace kelmora
