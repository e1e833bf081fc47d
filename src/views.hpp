// Ways of writing a reduced fraction besides the plain answer: as a mixed
// number, as the nearest fraction with a bounded denominator, and rounded to a
// multiple of 1/N, each with its exact distance from the answer. Plain
// functions on plain values, in big integers; nothing here reads a stream.
#pragma once

#include <cstdint>
#include <string>

#include <gmpxx.h>

#include "exact.hpp"
#include "expansions.hpp"
#include "fraction.hpp"

namespace kelmora {

// How the answer of each fraction is written: the answer, and after it the
// views asked for, in this order.
struct Views {
    bool mixed = false;                // 7/4 as "1 3/4"
    std::uint64_t maxDenominator = 0;  // if not 0, the nearest fraction with a denominator up to this
    std::uint64_t roundTo = 0;         // if not 0, the nearest multiple of 1/roundTo
    bool within = false;               // the simplest fraction within `tolerance` of the answer
    ExactReduced tolerance;            //
    bool decimal = false;              // the answer as a decimal: 0.(142857)
    bool continued = false;            // the answer as a continued fraction: [0; 7]
};

// Whether any view besides the mixed form is asked for.
bool anyView(const Views& v);

// Appends n in decimal.
void appendNumber(std::string& out, const mpz_class& n);

// A reduced fraction of 64-bit magnitudes in big integers.
ExactReduced big(const Reduced& r);

// How a fraction is written: "P/Q", "-P/Q", or "P" when Q is 1; mixed, a
// fraction whose magnitude is above 1 and not whole as "W P/Q" ("-1 3/4"); as
// a ratio, always "P:Q" ("16:9", "2:1").
enum class Written : unsigned char { plain, mixed, ratio };

void appendFraction(std::string& out, const ExactReduced& f, Written how);

// The fraction nearest to x among those with a denominator of at most limit
// (at least 1); of two equally near, the one with the smaller denominator.
// Symmetric in the sign.
ExactReduced nearest(const ExactReduced& x, const mpz_class& limit);

// The multiple of 1/n (n at least 1) nearest to x, reduced; of two equally
// near, the even multiple.
ExactReduced rounded(const ExactReduced& x, const mpz_class& n);

// The fraction with the smallest denominator within eps (not negative) of x,
// ends included; of whole numbers (the only ones that can tie), the nearest
// to x, and of two equally near, the one nearer zero. Symmetric in the sign.
ExactReduced simplest(const ExactReduced& x, const ExactReduced& eps);

// The lines that end the report on a fraction whose answer is `answer`: the
// answer line, a line for each view asked for, and the empty line; for the
// answer alone, one line: the answer, or the views asked for (separated by
// tabs) in its place. A ratio's fractions are written as ratios.
void appendAnswer(std::string& out, const ExactReduced& answer, const Views& v, bool alone,
                  bool ratio = false);

}  // namespace kelmora
