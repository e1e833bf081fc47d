// Answers alone, for scripts: a line of standard input in, a line out.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "answer.hpp"

namespace kelmora {

// Reads `in` a line at a time, each line one fraction as reader.hpp has it
// (two numbers, a fraction, a mixed number, or one number, over 1), and
// writes one line for each: its answer (or the views in its place), or an
// empty line for a blank line and for a line that cannot be answered; that
// gets a message on `err` naming the line and the word ("kelmora: line 3:
// 'abc' is not a number"). A line ending in CR LF reads as one ending in LF,
// and a last line needs no line end. The lines are numbered from
// `firstLine`, so that a piece of a file that begins at its line 1001 names
// the file's lines. A UTF-8 byte-order mark at the start of the input is no
// part of the first line when that is line 1, the start of a file; further
// on it is a character of the line, as in the whole file. Whatever is tied to
// `in` is flushed before each line is read. Returns 1 when a line was
// refused, else 0.
int answerLines(std::istream& in, std::ostream& out, std::ostream& err, const Run& how,
                std::uint64_t firstLine = 1);

}  // namespace kelmora
