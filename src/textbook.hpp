// Fractions that hold a repeating decimal, a percentage, a vulgar fraction or
// a mixed number: these have no reading in the extended format, so they are
// built exactly, the way a textbook builds them. Each side becomes a fraction
// of whole numbers:
//
//   0.5      = 5/10          a decimal over the power of ten of its places
//   0.1(6)   = 15/90         (16 - 1) / 90: the digits up to the end of the first
//                            repetition, less those before it, over as many 9s as
//                            repeat followed by as many 0s as do not
//   37.5%    = 375/1000      the number's fraction, its denominator times 100
//   ½ = 1/2, 1½ = 3/2        a vulgar fraction, and a whole number with one
//   1 3/4    = 7/4           (1 * 4 + 3) / 4; -1 3/4 = -7/4
//
// and the numerator's fraction is divided by the denominator's as fractions
// are divided, by multiplying crosswise: (a/b) / (c/d) = (a*d) / (b*c). That
// is the fraction the working line shows: 0.(3) over 1 is 3/9, 1 3/4 is 7/4,
// 0.(3) over 0.5 is 30/45. Pure functions over plain values.
#pragma once

#include <optional>

#include "exact.hpp"
#include "refusal.hpp"
#include "typed.hpp"

namespace kelmora {

// Why the number is not known as typed, if it is not: a non-zero digit
// beyond those the reader keeps, an exponent beyond its range, or a
// repeating decimal too long to build.
std::optional<Refusal> notKept(const Number& n);

// Whether the fraction has a number that must be built this way.
bool textbookOnly(const Typed& f);

// The fraction built as above, its scaled flag set. Or why it cannot be: a
// number not kept as typed (too many digits, an exponent beyond the reader's
// range), a mixed number whose fraction is not proper, a zero denominator.
std::optional<Refusal> buildTextbook(const Typed& f, Exact& out);

// A mixed number of a whole number (its magnitude and sign) and a proper
// fraction of whole numbers typed as `fraction` (p/q, or a vulgar fraction
// alone), built as above: (whole * q + p) / q.
std::optional<Refusal> buildMixed(const mpz_class& whole, bool negative, const Number* p, const Number* q,
                                  const Quote& fraction, Exact& out);

// The exact fraction of what is typed, as --exact answers it: two plain
// numbers brought to whole numbers by the smallest common power of ten (not
// the scaled flag: that is set only when the power is above 0), anything else
// built as above. Or why there is none.
// `numbers` holds the shape's numbers in order, as a Typed does; `fraction`
// is a mixed number's fraction as typed.
std::optional<Refusal> exactOf(Shape shape, const Number* numbers, const Quote& fraction, Exact& out);

}  // namespace kelmora
