// Fractions given as words on the command line.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>

#include "answer.hpp"
#include "refusal.hpp"

namespace kelmora {

// Each word is read as a line is (see reader.hpp), its line ends white space
// like blanks. A word that holds one number pairs with the next word, which
// must hold one number too: `12 18`, `0.(3) 1`. Any other word is a fraction
// by itself: `6/8`, `'1 3/4'`, `½`. A word that is not a number in any form,
// and has no "/" or vulgar fraction in it, pairs with a next word that holds
// one number or is such a word too, and is otherwise alone; either way it is
// refused as not a number.

// What makes the command line wrong, so that nothing is answered, if
// anything does: an operator or parenthesis as a word by itself (an
// expression is one word), or a word that holds one number and has no number
// after it to be its denominator, unless it is the only word (then it is over
// 1).
std::optional<Refusal> unpaired(std::span<const std::string_view> words);

// Answers each fraction of the words, as the dialogue reports it or, with
// answers alone, a line each. One that cannot be answered gets a message on
// `err` naming the word ("kelmora: 'abc' is not a number") and, with answers
// alone, an empty line; the others are still answered. Returns 1 when one was
// refused, else 0.
int answerWords(std::span<const std::string_view> words, std::ostream& out, std::ostream& err,
                const Run& how);

}  // namespace kelmora
