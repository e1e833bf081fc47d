// Answers alone, for scripts: a line of standard input in, a line out.
#pragma once

#include <iosfwd>

#include "answer.hpp"

namespace kelmora {

// Reads `in` a line at a time, each line one fraction as reader.hpp has it
// (two numbers, a fraction, a mixed number, or one number, over 1), and
// writes one line for each: its answer (or the views in its place), or an
// empty line for a blank line and for a line that cannot be answered; that
// gets a message on `err` naming the line and the word ("kelmora: line 3:
// 'abc' is not a number"). A line ending in CR LF reads as one ending in LF,
// a last line needs no line end, and a UTF-8 byte-order mark at the start is
// no part of the first line. Whatever is tied to `in` is flushed
// before each line is read. Returns 1 when a line was refused, else 0.
int answerLines(std::istream& in, std::ostream& out, std::ostream& err, const Run& how);

}  // namespace kelmora
