// An independent reference for fractions of typed decimals: the text parsed
// into an exact rational (GMP), and the report worked out from rationals,
// sharing no code with the program.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

namespace reference {

// A 64-bit whole number as a big integer. GMP's C++ classes take long and
// unsigned long, which are 32 bits wide on 32-bit processors.
inline mpz_class big(std::int64_t v) {
    const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    mpz_class z;
    mpz_import(z.get_mpz_t(), 1, 1, sizeof magnitude, 0, 0, &magnitude);
    return v < 0 ? mpz_class(-z) : z;
}

// The exact value of a decimal typed as [+-]digits[.digits][(e|E)[+-]digits].
inline mpq_class valueOf(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    mpz_class digits = 0;
    long places = 0;
    bool afterPoint = false;
    for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0 || text[i] == '.');
         ++i) {
        if (text[i] == '.') {
            afterPoint = true;
            continue;
        }
        digits = digits * 10 + (text[i] - '0');
        if (afterPoint) ++places;
    }
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool down = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) down = text[i++] == '-';
        for (; i < text.size(); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000L);
        if (down) exponent = -exponent;
    }
    const long power = exponent - places;
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(power < 0 ? -power : power));
    mpq_class v = power < 0 ? mpq_class(digits, scale) : mpq_class(digits * scale);
    v.canonicalize();
    return negative ? mpq_class(-v) : v;
}

// Whether the text has a non-zero digit after its first `kept` significant digits.
inline bool beyondKept(const std::string& text, std::size_t kept) {
    std::size_t seen = 0;
    for (const char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9' || (seen == 0 && c == '0')) continue;
        if (++seen > kept && c != '0') return true;
    }
    return false;
}

// How often the prime p divides n (not 0).
inline unsigned long multiplicity(const mpz_class& n, unsigned long p) {
    mpz_class rest;
    return mpz_remove(rest.get_mpz_t(), n.get_mpz_t(), mpz_class(p).get_mpz_t());
}

// The places a rational needs as a decimal: the larger power of 2 or 5 in its denominator.
inline unsigned long placesOf(const mpq_class& v) {
    return std::max(multiplicity(v.get_den(), 2), multiplicity(v.get_den(), 5));
}

// The report on num over den (den not zero): both scaled to whole numbers by
// the smallest power of ten, their greatest common divisor, the answer.
struct Report {
    mpz_class num;
    mpz_class den;
    bool scaled = false;
    mpz_class factor;
    mpq_class answer;

    std::string text() const {
        std::string t;
        if (scaled) t += "  New Fractional: " + num.get_str() + "/" + den.get_str() + "\n";
        if (factor == 1) {
            t += "  No reduction possible\n";
        } else {
            t += "  The Greatest Common Factor: " + factor.get_str() + "\n";
        }
        t += "  answer: " + answer.get_num().get_str();
        if (answer.get_den() != 1) t += "/" + answer.get_den().get_str();
        return t + "\n\n";
    }
};

inline Report reportOf(const mpq_class& num, const mpq_class& den) {
    Report r;
    const unsigned long places = std::max(placesOf(num), placesOf(den));
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, places);
    const mpq_class n = num * scale;
    const mpq_class d = den * scale;
    r.num = n.get_num();  // whole: their denominators are 1
    r.den = d.get_num();
    r.scaled = places > 0;
    mpz_gcd(r.factor.get_mpz_t(), r.num.get_mpz_t(), r.den.get_mpz_t());
    r.answer = num / den;
    return r;
}

}  // namespace reference
