// An extended value's parts from ten fuzzer bytes: eight of significand, then
// two of sign (the top bit) and exponent. Every pattern is some value's parts
// once made canonical, infinities and subnormals included.
#pragma once

#include <cstdint>
#include <cstring>

#include "extended_parts.hpp"

inline kelmora::Parts partsFromBytes(const std::uint8_t* p) {
    kelmora::Parts parts;
    std::memcpy(&parts.significand, p, 8);
    std::uint16_t signAndExponent = 0;
    std::memcpy(&signAndExponent, p + 8, 2);
    parts.negative = (signAndExponent & 0x8000) != 0;
    parts.exponent = signAndExponent & 0x7fff;
    return parts;
}
