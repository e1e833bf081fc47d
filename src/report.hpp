// The report on one fraction: the scaled pair when it was scaled, the common
// factor or that there is none, and the answer, each on a line of its own,
// then an empty line; with views, the answer as they write it (see
// views.hpp). Written at once, as one piece.
#pragma once

#include <iosfwd>

#include "exact.hpp"
#include "fraction.hpp"
#include "views.hpp"

namespace kelmora {

// A pair scaled to 64-bit whole numbers.
void writeReport(std::ostream& out, const Scaled& s, const Views& v = {});

// A pair of typed decimals scaled exactly, in big integers.
void writeReport(std::ostream& out, const Exact& e, const Views& v = {});

}  // namespace kelmora
