// The answer written out in other notations: as a decimal, exactly, with its
// repeating part in parentheses, and as a continued fraction. Plain functions
// on a reduced fraction; bounded in time and memory whatever its size.
#pragma once

#include <cstdint>
#include <string>

#include "exact.hpp"

namespace kelmora {

// The longest period written whole; a longer one is cut there.
inline constexpr std::uint64_t maxPeriod = 100'000;

// Appends x as a decimal: -3/8 as "-0.375", 2 as "2", 1/7 as "0.(142857)",
// 1/6 as "0.1(6)", each of which reads back as x. A period longer than
// maxPeriod digits is written to that many and marked as cut, "...)":
// "0.(0000100...)".
void appendDecimal(std::string& out, const ExactReduced& x);

// Appends x's continued fraction, "[a0; a1, ..., an]", a0 the floor of x (so
// -7/4 is "[-2; 4]"), the last term above 1 unless it is the only one; a
// whole number as "[a0]".
void appendContinued(std::string& out, const ExactReduced& x);

}  // namespace kelmora
