// The console dialogue: banner, prompts, reports and complaints, over any
// three streams, so that it runs the same on the console and in a test.
#pragma once

#include <iosfwd>
#include <string_view>

#include "answer.hpp"
#include "input.hpp"
#include "version.hpp"

namespace kelmora {

// The first three lines of the banner: the program, its author, its licence.
// The version is a string literal of its own, which the formatter cannot tell.
// clang-format off
inline constexpr std::string_view title =
    "Kelmora [version " KELMORA_VERSION "]\n"
    "Written by the Kelmora developers\n"
    "Released under the MIT License\n";
// clang-format on

// Asks for fractions, a numerator and a denominator at a time, and reports
// each one reduced, until the input ends; then writes a line end. Returns the
// exit status, always 0. The caller sets up the streams: ties, buffering.
// Whatever is tied to `in` is flushed before each number is read.
int run(std::istream& in, std::ostream& out, std::ostream& err, const Run& how = {});

// Complains about input that cannot be read as a number and discards the
// rest of the offending line (at most 256 characters of it).
void printErr(Input& in, std::ostream& err);

}  // namespace kelmora
