// The working of an expression, as a textbook shows it: a line for each
// operation, in the order they are done, from the numbers it takes to the
// fraction it makes:
//
//   1/3 + 1/6 = 2/6 + 1/6 = 3/6             over the least common denominator
//   2/3 * 3/4 = (2*3)/(3*4) = 6/12           numerators and denominators multiplied
//   2/3 / 3/4 = 2/3 * 4/3 = (2*4)/(3*3) = 8/9   times the reciprocal
//   (2/3)^3 = 2^3/3^3 = 8/27                 both raised
//   -(3/6) = -3/6                            a sign before a group worked out
//
// A fraction made by one operation and taken by the next is reduced first, as
// a textbook does: at the end of its line when that is the line before
// ("1/3 + 1/6 = 2/6 + 1/6 = 3/6 = 1/2"), or on a line of its own ("3/6 = 1/2").
// The last operation's fraction is reduced by the report's own lines. The
// lines are kept up to a bound (1 MiB); beyond it the operations are counted,
// and the report says how many it does not show before the last one, which
// it always shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rational.hpp"

namespace kelmora {

// An operation, kept until its line is written (a line beyond the bound is
// never written out: its numbers are only copied).
struct Step {
    enum class Kind : unsigned char { sum, difference, product, quotient, power, negation, reduction };
    Kind kind = Kind::sum;
    Rational a;       // what it takes: a and b, the base and exponent, what is negated or reduced
    Rational b;       //
    Rational left;    // a sum's terms over the common denominator; a quotient's reciprocal
    Rational right;   //
    Rational result;  // what it makes
    bool reduced = false;
    Rational reducedTo;  // reduced, before the next operation takes it
};

struct Working {
    static constexpr std::size_t bound = std::size_t{1} << 20;
    std::string lines;           // the lines kept, each ending in a line end
    Step open;                   // the last operation, its line not yet written
    std::uint64_t openStep = 0;  // its number (counted from 1), or 0
    std::uint64_t steps = 0;     // operations so far
    std::uint64_t unshown = 0;   // operations whose lines are not kept
};

void startWorking(Working& w);

// The fraction `before`, made by the operation `step`, reduced to `after`
// before it is taken by another operation.
void noteReduced(Working& w, std::uint64_t step, const Rational& before, const Rational& after);

// The lines of the operations, in order, each beginning with two blanks and
// ending in a line end; empty when there was none.
std::string_view finishWorking(Working& w);

// The line of each operation, for the fraction `result` it made of the
// fractions it took (a and b, or a base and a whole exponent); each opens a
// new step and returns its number.
std::uint64_t writeSum(Working& w, const Rational& a, const Rational& b, bool subtract, const Rational& left,
                       const Rational& right, const Rational& result);
std::uint64_t writeProduct(Working& w, const Rational& a, const Rational& b, const Rational& result);
std::uint64_t writeQuotient(Working& w, const Rational& a, const Rational& b, const Rational& reciprocal,
                            const Rational& result);
std::uint64_t writePower(Working& w, const Rational& base, const Rational& exponent, const Rational& result);
std::uint64_t writeNegation(Working& w, const Rational& before, const Rational& result);

// A fraction as the lines write it: 3/4, -3/4, 2.
void appendValue(std::string& out, const Rational& r);

}  // namespace kelmora
