// The console dialogue: banner, prompts, reports and complaints, over any
// three streams, so that it runs the same on the console and in a test.
#pragma once

#include <iosfwd>

namespace kelmora {

// Asks for fractions and reports each one reduced, until the input ends (or
// fails to deliver anything more); then writes a line end. Returns the exit
// status, always 0. The caller sets up the streams: ties, buffering, locale.
int run(std::istream& in, std::ostream& out, std::ostream& err);

// Complains about input that cannot be read as a number, clears the error
// state of `in` and discards the rest of the offending line (at most 256
// characters of it).
void printErr(std::istream& in, std::ostream& err);

}  // namespace kelmora
