// The console dialogue: banner, prompts, reports and complaints, over any
// three streams, so that it runs the same on the console and in a test.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "version.hpp"
#include "views.hpp"

namespace kelmora {

// The first three lines of the banner: the program, its author, its licence.
// The version is a string literal of its own, which the formatter cannot tell.
// clang-format off
inline constexpr std::string_view title =
    "Kelmora [version " KELMORA_VERSION "]\n"
    "Written by the Kelmora developers\n"
    "Released under the MIT License\n";
// clang-format on

// How a pair is brought to whole numbers.
enum class Mode {
    extended,  // multiplied by ten in the extended format; as typed where 64-bit whole numbers end
    exact,     // as typed, always: the smallest common power of ten, in big integers
};

// How a run reads its pairs and writes their answers.
struct Run {
    Mode mode = Mode::extended;
    Views views;  // how each answer is written (views.hpp)
};

// Asks for fractions and reports each one reduced, until the input ends (or
// fails to deliver anything more); then writes a line end. Returns the exit
// status, always 0. The caller sets up the streams: ties, buffering, locale.
// With views.answersOnly, reads the pairs without banner or prompts and
// writes one line a pair; a pair that cannot be answered gets a message on
// `err` naming it by its place in the input ("kelmora: standard input, pair
// 3: not a number"), and the status is then 1.
int run(std::istream& in, std::ostream& out, std::ostream& err, const Run& how = {});

// Answers the pairs of words (an even count, each word one number), each as
// the dialogue reports it (or as one line, with views.answersOnly), with no
// banner and no prompts. A word that is not entirely one number, too large
// for the extended format, or with too many digits, and a zero denominator:
// a message on `err` naming the word, and the next pair. Returns 1 when a
// pair was refused, else 0.
int runWords(std::span<const std::string_view> words, std::ostream& out, std::ostream& err, const Run& how);

// Complains about input that cannot be read as a number, clears the error
// state of `in` and discards the rest of the offending line (at most 256
// characters of it).
void printErr(std::istream& in, std::ostream& err);

}  // namespace kelmora
