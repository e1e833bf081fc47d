// An independent reference for the extended format, worked out in exact
// integer arithmetic (GMP) and sharing no code with the program: the nearest
// value of a decimal.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "extended_parts.hpp"

namespace reference {

using kelmora::Parts;

inline mpz_class power(unsigned long base, long exponent) {
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), base, static_cast<unsigned long>(std::max(exponent, 0L)));
    return r;
}

// a / b rounded to the nearest whole number, ties to even.
inline mpz_class roundedQuotient(const mpz_class& a, const mpz_class& b) {
    mpz_class q;
    mpz_class r;
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    const int c = cmp(2 * r, b);
    if (c > 0 || (c == 0 && mpz_odd_p(q.get_mpz_t()) != 0)) ++q;
    return q;
}

// The nearest extended value of (negative ? -1 : 1) * digits * 10^exponent:
// ties to even, subnormals below 2^-16382, an infinity from the largest
// finite value plus half a unit in its last place on.
inline Parts nearest(bool negative, const std::string& digits, long exponent) {
    Parts p;
    p.negative = negative;
    const mpz_class num = mpz_class(digits, 10) * power(10, exponent);
    const mpz_class den = power(10, -exponent);
    if (num == 0) return p;
    const mpz_class low = power(2, 63);
    const mpz_class high = power(2, 64);
    // value = num / den = s * 2^e, with s in [2^63, 2^64) before rounding.
    auto scaled = [&](long e) -> mpz_class {
        return mpz_class(num * power(2, -e)) / mpz_class(den * power(2, e));
    };
    long e = static_cast<long>(mpz_sizeinbase(num.get_mpz_t(), 2)) -
             static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2)) - 64;
    while (scaled(e) >= high)
        ++e;
    while (scaled(e) < low)
        --e;
    e = std::max(e, -16445L);  // below that the format has fewer bits: subnormals
    mpz_class s = roundedQuotient(num * power(2, -e), den * power(2, e));
    if (s == high) {
        s = low;
        ++e;
    }
    const long biased = s >= low ? e + 16446 : 0;
    if (biased >= Parts::infinite) {
        p.exponent = Parts::infinite;
        p.significand = Parts::integerBit;
        return p;
    }
    p.exponent = static_cast<std::uint16_t>(biased);
    // 64 bits, read whole: get_ui gives only 32 of them where long is 32 bits wide.
    std::uint64_t significand = 0;
    mpz_export(&significand, nullptr, 1, sizeof significand, 0, 0, s.get_mpz_t());
    p.significand = significand;
    return p;
}

}  // namespace reference
