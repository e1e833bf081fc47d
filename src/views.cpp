#include "views.hpp"

#include <algorithm>
#include <cstring>

#include "quotients.hpp"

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
// A distance is a fraction, even beside a ratio.
void appendDistance(std::string& out, const ExactReduced& a, const ExactReduced& x) {
    mpz_class n;
    mpz_class d;
    difference(a, x, n, d);
    if (n == 0) {
        out += " (exact)";
        return;
    }
    out += " (";
    appendFraction(out, fraction(false, abs(n), d), Written::plain);
    out += n > 0 ? " above)" : " below)";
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

bool anyView(const Views& v) {
    return v.maxDenominator != 0 || v.roundTo != 0 || v.within || v.decimal || v.continued;
}

void appendFraction(std::string& out, const ExactReduced& f, Written how) {
    if (f.negative) out += '-';
    if (how == Written::ratio) {
        appendNumber(out, f.num);
        out += ':';
        appendNumber(out, f.den);
        return;
    }
    if (how == Written::mixed && f.den != 1 && f.num > f.den) {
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

// The simplest fraction in [lo, hi] (0 <= x, lo <= hi), by the continued
// fraction method: when a whole number lies within, the whole number nearest
// to x; otherwise both ends share their whole part a0, and below it, in an
// interval [L, H] (first [1/(hi - a0), 1/(lo - a0)]), each level goes so: if
// L is whole, it is the last term; if a whole number above L's whole part is
// within, that is; otherwise the whole part is common to both ends, and the
// next level is [1/(H - l), 1/(L - l)]. So the terms of L at one level are
// those of H at the next, and the two ends' continued fractions, read in
// turn, give every level.
ExactReduced simplest(const ExactReduced& x, const ExactReduced& eps) {
    if (eps.num == 0) return x;  // [x, x]: the walk below would end at x, however long it took
    const mpz_class ln = x.num * eps.den - eps.num * x.den;  // lo = ln/ld, hi = hn/hd, from |x|
    const mpz_class ld = x.den * eps.den;
    const mpz_class hn = x.num * eps.den + eps.num * x.den;
    mpz_class low;
    mpz_class high;
    mpz_cdiv_q(low.get_mpz_t(), ln.get_mpz_t(), ld.get_mpz_t());
    mpz_fdiv_q(high.get_mpz_t(), hn.get_mpz_t(), ld.get_mpz_t());
    if (low <= high) {  // the whole number nearest to x, of two the one nearer zero
        mpz_class nearestWhole;
        mpz_cdiv_q(nearestWhole.get_mpz_t(), mpz_class(2 * x.num - x.den).get_mpz_t(),
                   mpz_class(2 * x.den).get_mpz_t());
        return fraction(x.negative, std::clamp(nearestWhole, low, high), 1);
    }
    Expansion lower;
    Expansion upper;
    startExpansion(lower, ln, ld);
    startExpansion(upper, hn, ld);
    mpz_class l;
    mpz_class h;
    nextPartial(lower, l);  // both a0
    nextPartial(upper, h);
    Convergent c;
    addPartial(c, l);
    Expansion* bottom = &upper;  // L's terms
    Expansion* top = &lower;     // H's
    for (;;) {
        nextPartial(*bottom, l);
        nextPartial(*top, h);
        if (expanded(*bottom)) break;  // L is whole: l
        if (l < h) {                   // a whole number above L's whole part is within
            ++l;
            break;
        }
        addPartial(c, l);
        std::swap(bottom, top);
    }
    addPartial(c, l);
    settleConvergent(c);
    ExactReduced s;
    s.negative = x.negative && c.p1 != 0;
    s.num = c.p1;
    s.den = c.q1;
    return s;
}

namespace {

enum class View : unsigned char { nearest, rounded, within, decimal, continued };

// The views asked for, in their order; returns how many.
int viewsOf(const Views& v, View (&views)[5]) {
    int n = 0;
    if (v.maxDenominator != 0) views[n++] = View::nearest;
    if (v.roundTo != 0) views[n++] = View::rounded;
    if (v.within) views[n++] = View::within;
    if (v.decimal) views[n++] = View::decimal;
    if (v.continued) views[n++] = View::continued;
    return n;
}

// "  LABEL: TEXT", or TEXT alone: the view of the answer, an approximation
// with its distance from the answer in the report.
void appendView(std::string& out, View view, const ExactReduced& answer, const Views& v, Written how,
                bool alone) {
    const auto line = [&](const char* label) {
        if (alone) return;
        out += "  ";
        out += label;
    };
    ExactReduced approximation;
    switch (view) {
        case View::nearest:
            line("nearest with denominator up to ");
            if (!alone) appendNumber(out, whole(v.maxDenominator));
            approximation = nearest(answer, whole(v.maxDenominator));
            break;
        case View::rounded:
            line("rounded to 1/");
            if (!alone) appendNumber(out, whole(v.roundTo));
            approximation = rounded(answer, whole(v.roundTo));
            break;
        case View::within:
            line("simplest within ");
            if (!alone) appendFraction(out, v.tolerance, Written::plain);
            approximation = simplest(answer, v.tolerance);
            break;
        case View::decimal:
            line("decimal");
            if (!alone) out += ": ";
            appendDecimal(out, answer);
            return;
        case View::continued:
            line("continued fraction");
            if (!alone) out += ": ";
            appendContinued(out, answer);
            return;
    }
    if (!alone) out += ": ";
    appendFraction(out, approximation, how);
    if (!alone) appendDistance(out, approximation, answer);
}

}  // namespace

void appendAnswer(std::string& out, const ExactReduced& answer, const Views& v, bool alone, bool ratio) {
    const Written how = ratio ? Written::ratio : v.mixed ? Written::mixed : Written::plain;
    View views[5];
    const int count = viewsOf(v, views);
    if (alone) {
        if (count == 0) appendFraction(out, answer, how);
        for (int i = 0; i < count; ++i) {
            if (i > 0) out += '\t';
            appendView(out, views[i], answer, v, how, true);
        }
        out += '\n';
        return;
    }
    out += "  answer: ";
    appendFraction(out, answer, how);
    out += '\n';
    for (int i = 0; i < count; ++i) {
        appendView(out, views[i], answer, v, how, false);
        out += '\n';
    }
    out += '\n';
}

}  // namespace kelmora
