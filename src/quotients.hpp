// The partial quotients of a fraction's continued fraction, one at a time,
// and the fraction that a run of them makes: both in time close to linear in
// the fraction's size, for numbers of any length. Quotients are found many at
// a time from the numbers' leading 62 bits (Lehmer's method, as Knuth gives
// it: each quotient found so is the true one), and the big numbers are
// updated once for each such run; where the leading bits cannot tell the next
// quotient, it is found by one division in full.
#pragma once

#include <cstdint>

#include <gmpxx.h>

namespace kelmora {

// The partial quotients of n/d (d > 0): floor(n/d) first, then those of what
// is left, each 1 or more.
struct Expansion {
    mpz_class u;               // the quotients to come after `first` are those of u/v
    mpz_class v;               //
    mpz_class first;           // floor(n/d), until taken
    bool firstTaken = false;   //
    std::uint64_t found[128];  // quotients found at once, not yet taken
    int count = 0;
    int at = 0;
    mpz_class scratch[4];  // room for the next u and v, kept: big numbers are not made anew each time
};

void startExpansion(Expansion& e, const mpz_class& n, const mpz_class& d);

// The next partial quotient, into q; false when there is none left.
bool nextPartial(Expansion& e, mpz_class& q);

// Whether every partial quotient has been taken.
bool expanded(const Expansion& e);

// A continued fraction folded up, quotient by quotient: the convergent p1/q1
// of the quotients given so far, and the one before, p0/q0 (1/0 and 0/1 to
// begin with). Runs of small quotients are kept in 64 bits and applied to the
// big numbers once a run fills them.
struct Convergent {
    mpz_class p1 = 1;
    mpz_class q1 = 0;
    mpz_class p0 = 0;
    mpz_class q0 = 1;
    std::uint64_t m[2][2] = {{1, 0}, {0, 1}};  // the run not yet applied
    mpz_class scratch[4];                      // room for the next convergents, kept
};

void addPartial(Convergent& c, const mpz_class& q);

// Brings p1, q1, p0 and q0 up to date.
void settleConvergent(Convergent& c);

}  // namespace kelmora
