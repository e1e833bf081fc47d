#include "views.hpp"

#include <cstring>

namespace kelmora {
namespace {

mpz_class whole(std::uint64_t n) {
    mpz_class z;
    mpz_import(z.get_mpz_t(), 1, 1, sizeof n, 0, 0, &n);
    return z;
}

// n/d reduced, with the sign apart; d is not 0.
ExactReduced fraction(bool negative, const mpz_class& n, const mpz_class& d) {
    ExactReduced f;
    mpz_class g;
    mpz_gcd(g.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
    mpz_divexact(f.num.get_mpz_t(), n.get_mpz_t(), g.get_mpz_t());
    mpz_divexact(f.den.get_mpz_t(), d.get_mpz_t(), g.get_mpz_t());
    f.negative = negative && f.num != 0;
    return f;
}

// a - b as a signed big-integer fraction n/d, d > 0, not reduced.
void difference(const ExactReduced& a, const ExactReduced& b, mpz_class& n, mpz_class& d) {
    const mpz_class left = a.num * b.den;
    const mpz_class right = b.num * a.den;
    n = (a.negative ? -left : left) - (b.negative ? -right : right);
    d = a.den * b.den;
}

// |a - x| and which side of x a lies on: " (exact)", " (D above)", " (D below)".
void appendDistance(std::string& out, const ExactReduced& a, const ExactReduced& x) {
    mpz_class n;
    mpz_class d;
    difference(a, x, n, d);
    if (n == 0) {
        out += " (exact)";
        return;
    }
    out += " (";
    appendFraction(out, fraction(false, abs(n), d), false);
    out += n > 0 ? " above)" : " below)";
}

// One approximation line: "  LABEL: P/Q (D above)".
void appendLine(std::string& out, const char* label, std::uint64_t bound, const ExactReduced& approximation,
                const ExactReduced& answer, const Views& v) {
    out += label;
    appendNumber(out, whole(bound));
    out += ": ";
    appendFraction(out, approximation, v.mixed);
    appendDistance(out, approximation, answer);
    out += '\n';
}

}  // namespace

void appendNumber(std::string& out, const mpz_class& n) {
    const std::size_t start = out.size();
    out.resize(start + mpz_sizeinbase(n.get_mpz_t(), 10) + 2);  // the size may be one too large, and a sign
    mpz_get_str(out.data() + start, 10, n.get_mpz_t());
    out.resize(start + std::strlen(out.data() + start));
}

ExactReduced big(const Reduced& r) {
    ExactReduced f;
    f.negative = r.negative;
    f.num = whole(r.num);
    f.den = whole(r.den);
    return f;
}

void appendFraction(std::string& out, const ExactReduced& f, bool mixed) {
    if (f.negative) out += '-';
    if (mixed && f.den != 1 && f.num > f.den) {
        mpz_class w;
        mpz_class rest;
        mpz_tdiv_qr(w.get_mpz_t(), rest.get_mpz_t(), f.num.get_mpz_t(), f.den.get_mpz_t());
        appendNumber(out, w);
        out += ' ';
        appendNumber(out, rest);
    } else {
        appendNumber(out, f.num);
    }
    if (f.den != 1) {
        out += '/';
        appendNumber(out, f.den);
    }
}

// The best approximations of n/d are its continued fraction's convergents
// and the fractions between two of them (semiconvergents): the last
// convergent p1/q1 with q1 <= limit, and the semiconvergent (p0 + k p1) /
// (q0 + k q1) with the largest k that keeps its denominator within limit.
// The nearer of the two is the answer; when they are equally near, the
// convergent, whose denominator is the smaller.
ExactReduced nearest(const ExactReduced& x, const mpz_class& limit) {
    if (x.den <= limit) return x;
    mpz_class p0 = 0;
    mpz_class q0 = 1;
    mpz_class p1 = 1;
    mpz_class q1 = 0;
    mpz_class n = x.num;
    mpz_class d = x.den;
    mpz_class a;
    mpz_class rest;
    for (;;) {
        mpz_fdiv_qr(a.get_mpz_t(), rest.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
        const mpz_class q2 = q0 + a * q1;
        if (q2 > limit) break;
        const mpz_class p2 = p0 + a * p1;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        n = d;
        d = rest;  // never 0 here: n/d would have ended with a denominator within limit
    }
    const mpz_class k = (limit - q0) / q1;
    const ExactReduced semi = fraction(x.negative, p0 + k * p1, q0 + k * q1);
    const ExactReduced convergent = fraction(x.negative, p1, q1);
    mpz_class n1;
    mpz_class d1;
    mpz_class n2;
    mpz_class d2;
    difference(semi, x, n1, d1);
    difference(convergent, x, n2, d2);
    // |n2/d2| <= |n1/d1|, cross-multiplied.
    return abs(n2) * d1 <= abs(n1) * d2 ? convergent : semi;
}

ExactReduced rounded(const ExactReduced& x, const mpz_class& n) {
    mpz_class k;
    mpz_class rest;
    const mpz_class scaled = x.num * n;
    mpz_fdiv_qr(k.get_mpz_t(), rest.get_mpz_t(), scaled.get_mpz_t(), x.den.get_mpz_t());
    const int side = cmp(2 * rest, x.den);
    if (side > 0 || (side == 0 && mpz_odd_p(k.get_mpz_t()) != 0)) ++k;
    return fraction(x.negative, k, n);
}

void appendAnswer(std::string& out, const ExactReduced& answer, const Views& v, bool alone) {
    if (alone) {
        if (v.maxDenominator == 0 && v.roundTo == 0) appendFraction(out, answer, v.mixed);
        if (v.maxDenominator != 0) appendFraction(out, nearest(answer, whole(v.maxDenominator)), v.mixed);
        if (v.maxDenominator != 0 && v.roundTo != 0) out += '\t';
        if (v.roundTo != 0) appendFraction(out, rounded(answer, whole(v.roundTo)), v.mixed);
        out += '\n';
        return;
    }
    out += "  answer: ";
    appendFraction(out, answer, v.mixed);
    out += '\n';
    if (v.maxDenominator != 0)
        appendLine(out, "  nearest with denominator up to ", v.maxDenominator,
                   nearest(answer, whole(v.maxDenominator)), answer, v);
    if (v.roundTo != 0)
        appendLine(out, "  rounded to 1/", v.roundTo, rounded(answer, whole(v.roundTo)), answer, v);
    out += '\n';
}

}  // namespace kelmora
