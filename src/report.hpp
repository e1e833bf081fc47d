// The report on one fraction: the scaled pair when it was scaled, the common
// factor or that there is none, and the answer, each on a line of its own,
// then an empty line; with views, the answer as they write it (see
// views.hpp). With answers alone, one line: the answer, or the views in its
// place. Written at once, as one piece.
#pragma once

#include <iosfwd>
#include <string_view>

#include "exact.hpp"
#include "fraction.hpp"
#include "views.hpp"

namespace kelmora {

// What is written of each fraction.
enum class Output : unsigned char {
    report,   // the working lines, the answer and an empty line
    answers,  // one line: the answer alone
};

// What the report says of a fraction besides its numbers.
struct Shown {
    std::string_view working;  // an expression's working lines, in place of the scaled pair's
    bool ratio = false;        // a ratio: every fraction written P:Q
};

// A pair scaled to 64-bit whole numbers.
void writeReport(std::ostream& out, const Scaled& s, Output output = Output::report, const Views& v = {},
                 const Shown& shown = {});

// A pair of typed decimals scaled exactly, in big integers.
void writeReport(std::ostream& out, const Exact& e, Output output = Output::report, const Views& v = {},
                 const Shown& shown = {});

}  // namespace kelmora
