// The one answer path: a fraction as typed, from whichever source, either
// answered (its report, or its answer alone, written) or refused with the
// reason and the number it names.
#pragma once

#include <iosfwd>
#include <optional>

#include "refusal.hpp"
#include "report.hpp"
#include "typed.hpp"
#include "views.hpp"

namespace kelmora {

// How a pair of plain numbers is brought to whole numbers.
enum class Mode : unsigned char {
    extended,  // multiplied by ten in the extended format; as typed where 64-bit whole numbers end
    exact,     // as typed, always: the smallest common power of ten, in big integers
};

// How a run answers.
struct Run {
    Mode mode = Mode::extended;
    Output output = Output::report;
    Views views;
};

// Reads a plain number in the extended format, into n.value, unless it is
// there already. False when its nearest value is an infinity.
bool valueOf(Number& n);

// Answers the fraction on `out`, or says why not. A fraction with a
// repeating decimal, a percentage, a vulgar fraction or a mixed number is
// built as textbook.hpp says; two plain numbers are scaled as `how.mode`
// says, and a single one is over 1.
std::optional<Refusal> answer(std::ostream& out, Typed& f, const Run& how);

}  // namespace kelmora
