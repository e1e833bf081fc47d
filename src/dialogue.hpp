// The console dialogue: banner, prompts, reports and complaints, over any
// three streams, so that it runs the same on the console and in a test.
#pragma once

#include <iosfwd>
#include <string_view>

namespace kelmora {

// The first three lines of the banner: the program, its author, its licence.
inline constexpr std::string_view title =
    "Kelmora [version 2.0]\n"
    "Written by the Kelmora developers\n"
    "Released under the MIT License\n";

// How a pair is brought to whole numbers.
enum class Mode {
    extended,  // multiplied by ten in the extended format; as typed where 64-bit whole numbers end
    exact,     // as typed, always: the smallest common power of ten, in big integers
};

// Asks for fractions and reports each one reduced, until the input ends (or
// fails to deliver anything more); then writes a line end. Returns the exit
// status, always 0. The caller sets up the streams: ties, buffering, locale.
int run(std::istream& in, std::ostream& out, std::ostream& err, Mode mode = Mode::extended);

// Complains about input that cannot be read as a number, clears the error
// state of `in` and discards the rest of the offending line (at most 256
// characters of it).
void printErr(std::istream& in, std::ostream& err);

}  // namespace kelmora
