#include "quotients.hpp"

namespace kelmora {
namespace {

mpz_class big(std::uint64_t v) {
    mpz_class z;
    mpz_import(z.get_mpz_t(), 1, -1, sizeof v, 0, 0, &v);
    return z;
}

mpz_class bigSigned(std::int64_t v) {
    const auto bits = static_cast<std::uint64_t>(v);
    const mpz_class m = big(v < 0 ? 0 - bits : bits);
    return v < 0 ? mpz_class(-m) : m;
}

std::uint64_t small(const mpz_class& z) {
    std::uint64_t v = 0;
    mpz_export(&v, nullptr, -1, sizeof v, 0, 0, z.get_mpz_t());
    return v;
}

std::uint64_t bitsOf(const mpz_class& z) { return z == 0 ? 0 : mpz_sizeinbase(z.get_mpz_t(), 2); }

// Quotients of u/v where both fit 64 bits: plain Euclid, as many as there is
// room for.
void findSmall(Expansion& e) {
    std::uint64_t u = small(e.u);
    std::uint64_t v = small(e.v);
    e.count = 0;
    while (v != 0 && e.count < static_cast<int>(std::size(e.found))) {
        e.found[e.count++] = u / v;
        const std::uint64_t r = u % v;
        u = v;
        v = r;
    }
    e.u = big(u);
    e.v = big(v);
}

// Quotients of u/v from the leading 62 bits of both (Knuth's Algorithm L):
// Euclid on the two fractions (û + A)/(v̂ + C) and (û + B)/(v̂ + D), which
// enclose u/v, while they give the same quotient, which is then the true
// one. None found: one step in full.
void findLeading(Expansion& e) {
    const std::uint64_t shift = bitsOf(e.u) - 62;
    std::int64_t uh = static_cast<std::int64_t>(small(e.u >> static_cast<mp_bitcnt_t>(shift)));
    std::int64_t vh = static_cast<std::int64_t>(small(e.v >> static_cast<mp_bitcnt_t>(shift)));
    std::int64_t a = 1;
    std::int64_t b = 0;
    std::int64_t c = 0;
    std::int64_t d = 1;
    e.count = 0;
    // Every step checked for overflow (the cofactors stay below 2^62, but no
    // step relies on it): one that would overflow ends the run.
    while (e.count < static_cast<int>(std::size(e.found))) {
        std::int64_t lowTop = 0;
        std::int64_t lowBottom = 0;
        std::int64_t highTop = 0;
        std::int64_t highBottom = 0;
        if (__builtin_add_overflow(uh, a, &lowTop) || __builtin_add_overflow(vh, c, &lowBottom) ||
            __builtin_add_overflow(uh, b, &highTop) || __builtin_add_overflow(vh, d, &highBottom) ||
            lowBottom <= 0 || highBottom <= 0 || lowTop < 0 || highTop < 0)
            break;
        const std::int64_t q = lowTop / lowBottom;
        if (q != highTop / highBottom) break;
        std::int64_t qc = 0;
        std::int64_t qd = 0;
        std::int64_t qv = 0;
        std::int64_t na = 0;
        std::int64_t nb = 0;
        if (__builtin_mul_overflow(q, c, &qc) || __builtin_mul_overflow(q, d, &qd) ||
            __builtin_mul_overflow(q, vh, &qv) || __builtin_sub_overflow(a, qc, &na) ||
            __builtin_sub_overflow(b, qd, &nb))
            break;
        a = c;
        c = na;
        b = d;
        d = nb;
        const std::int64_t rest = uh - qv;
        uh = vh;
        vh = rest;
        e.found[e.count++] = static_cast<std::uint64_t>(q);
    }
    if (b == 0) return;  // none found
    // u, v = a u + b v, c u + d v, in room kept from the last time.
    mpz_class& u = e.scratch[0];
    mpz_class& v = e.scratch[1];
    mpz_class& k = e.scratch[2];
    k = bigSigned(a);
    mpz_mul(u.get_mpz_t(), k.get_mpz_t(), e.u.get_mpz_t());
    k = bigSigned(b);
    mpz_addmul(u.get_mpz_t(), k.get_mpz_t(), e.v.get_mpz_t());
    k = bigSigned(c);
    mpz_mul(v.get_mpz_t(), k.get_mpz_t(), e.u.get_mpz_t());
    k = bigSigned(d);
    mpz_addmul(v.get_mpz_t(), k.get_mpz_t(), e.v.get_mpz_t());
    e.u.swap(u);
    e.v.swap(v);
}

}  // namespace

void startExpansion(Expansion& e, const mpz_class& n, const mpz_class& d) {
    mpz_fdiv_qr(e.first.get_mpz_t(), e.v.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
    e.u = d;
    e.firstTaken = false;
    e.count = 0;
    e.at = 0;
}

bool nextPartial(Expansion& e, mpz_class& q) {
    if (!e.firstTaken) {
        e.firstTaken = true;
        q = e.first;
        return true;
    }
    if (e.at == e.count) {
        e.at = 0;
        e.count = 0;
        if (e.v == 0) return false;
        if (bitsOf(e.u) <= 64) {
            findSmall(e);
        } else {
            findLeading(e);
        }
        if (e.count == 0) {  // one step in full
            mpz_class r;
            mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), e.u.get_mpz_t(), e.v.get_mpz_t());
            e.u.swap(e.v);
            e.v.swap(r);
            return true;
        }
    }
    q = big(e.found[e.at++]);
    return true;
}

bool expanded(const Expansion& e) { return e.firstTaken && e.at == e.count && e.v == 0; }

void settleConvergent(Convergent& c) {
    const std::uint64_t(&m)[2][2] = c.m;
    if (m[0][0] == 1 && m[0][1] == 0 && m[1][0] == 0 && m[1][1] == 1) return;
    // [p1 p0] times the run: p1 m00 + p0 m10 and p1 m01 + p0 m11, in room
    // kept from the last time.
    const auto times = [](mpz_class& into, const mpz_class& x, std::uint64_t mx, const mpz_class& y,
                          std::uint64_t my) {
        const mpz_class a = big(mx);
        const mpz_class b = big(my);
        mpz_mul(into.get_mpz_t(), x.get_mpz_t(), a.get_mpz_t());
        mpz_addmul(into.get_mpz_t(), y.get_mpz_t(), b.get_mpz_t());
    };
    mpz_class(&t)[4] = c.scratch;
    times(t[0], c.p1, m[0][0], c.p0, m[1][0]);
    times(t[1], c.p1, m[0][1], c.p0, m[1][1]);
    times(t[2], c.q1, m[0][0], c.q0, m[1][0]);
    times(t[3], c.q1, m[0][1], c.q0, m[1][1]);
    c.p1.swap(t[0]);
    c.p0.swap(t[1]);
    c.q1.swap(t[2]);
    c.q0.swap(t[3]);
    c.m[0][0] = 1;
    c.m[0][1] = 0;
    c.m[1][0] = 0;
    c.m[1][1] = 1;
}

void addPartial(Convergent& c, const mpz_class& q) {
    // The run times [[q, 1], [1, 0]], if it stays within 64 bits.
    std::uint64_t(&m)[2][2] = c.m;
    if (q >= 0 && bitsOf(q) <= 63) {
        const std::uint64_t a = small(q);
        std::uint64_t r0 = 0;
        std::uint64_t r1 = 0;
        if (!__builtin_mul_overflow(m[0][0], a, &r0) && !__builtin_add_overflow(r0, m[0][1], &r0) &&
            !__builtin_mul_overflow(m[1][0], a, &r1) && !__builtin_add_overflow(r1, m[1][1], &r1)) {
            m[0][1] = m[0][0];
            m[1][1] = m[1][0];
            m[0][0] = r0;
            m[1][0] = r1;
            return;
        }
    }
    settleConvergent(c);
    mpz_class p = q * c.p1 + c.p0;
    mpz_class r = q * c.q1 + c.q0;
    c.p0.swap(c.p1);
    c.q0.swap(c.q1);
    c.p1.swap(p);
    c.q1.swap(r);
}

}  // namespace kelmora
