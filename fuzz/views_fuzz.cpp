// Any fraction through the views of an answer, against exact rationals:
// the written form (plain and mixed) reads back as the fraction; rounding to
// 1/N is the nearest multiple, ties to the even one; the nearest fraction
// with a denominator up to N is, for N up to 250, no farther than every
// fraction a search over all those denominators finds, and of those equally
// near it has the smallest denominator. The first byte gives N, the second
// the sign and whether N is large (from the next eight bytes, up to 2^63 - 1,
// with only the denominator's bound checked); the rest splits into the
// numerator's and the denominator's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include <gmpxx.h>

#include "check.hpp"
#include "exact_reference.hpp"
#include "views.hpp"

namespace {

mpz_class fromBytes(const std::uint8_t* data, std::size_t size) {
    mpz_class z;
    if (size > 0) mpz_import(z.get_mpz_t(), size, 1, 1, 0, 0, data);
    return z;
}

mpq_class valueOf(const kelmora::ExactReduced& f) {
    mpq_class q(f.num, f.den);
    q.canonicalize();
    return f.negative ? mpq_class(-q) : q;
}

// What appendFraction wrote, read back: "[-]P[/Q]" or "[-]W P/Q".
mpq_class readBack(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string body = text.substr(negative ? 1 : 0);
    const std::size_t space = body.find(' ');
    mpq_class v;
    if (space == std::string::npos) {
        v = mpq_class(body);
    } else {
        const mpq_class rest(body.substr(space + 1));
        FUZZ_CHECK(rest > 0 && rest < 1);
        v = mpq_class(mpz_class(body.substr(0, space))) + rest;
    }
    v.canonicalize();
    return negative ? mpq_class(-v) : v;
}

void checkWritten(const kelmora::ExactReduced& f, const mpq_class& x) {
    std::string plain;
    kelmora::appendFraction(plain, f, kelmora::Written::plain);
    FUZZ_CHECK(readBack(plain) == x);
    std::string mixed;
    kelmora::appendFraction(mixed, f, kelmora::Written::mixed);
    FUZZ_CHECK(readBack(mixed) == x);
    FUZZ_CHECK((mixed.find(' ') != std::string::npos) == (abs(x) > 1 && x.get_den() != 1));
}

void checkRounded(const kelmora::ExactReduced& f, const mpq_class& x, const mpz_class& n) {
    const mpq_class t = abs(x) * n;
    mpz_class k;
    mpz_fdiv_q(k.get_mpz_t(), t.get_num_mpz_t(), t.get_den_mpz_t());
    const mpq_class part = t - k;
    if (part > mpq_class(1, 2) || (part == mpq_class(1, 2) && mpz_odd_p(k.get_mpz_t()) != 0)) ++k;
    mpq_class want(k, n);
    want.canonicalize();
    if (x < 0) want = -want;
    FUZZ_CHECK(valueOf(kelmora::rounded(f, n)) == want);
}

void checkNearest(const kelmora::ExactReduced& f, const mpq_class& x, std::uint64_t n, bool search) {
    const mpz_class bound = reference::big(static_cast<std::int64_t>(n));  // n < 2^63
    const kelmora::ExactReduced got = kelmora::nearest(f, bound);
    FUZZ_CHECK(got.den >= 1 && got.den <= bound);
    FUZZ_CHECK(gcd(got.num, got.den) == 1);
    if (f.den <= bound) FUZZ_CHECK(valueOf(got) == x);
    if (!search) return;
    const mpq_class distance = abs(valueOf(got) - x);
    for (unsigned long q = 1; q <= n; ++q) {  // n is at most 250 here
        const mpq_class t = x * q;
        mpz_class below;
        mpz_fdiv_q(below.get_mpz_t(), t.get_num_mpz_t(), t.get_den_mpz_t());
        for (const mpz_class& p : {below, mpz_class(below + 1)}) {
            const mpq_class d = abs(mpq_class(p, q) - x);
            FUZZ_CHECK(d >= distance);
            if (d == distance) FUZZ_CHECK(got.den <= q || mpq_class(p, q) == valueOf(got));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const bool negative = (data[1] & 1) != 0;
    const bool large = (data[1] & 2) != 0 && size >= 11;
    std::uint64_t n = data[0] % 250 + 1;
    std::size_t at = 2;
    if (large) {
        n = 0;
        for (int i = 0; i < 8; ++i)
            n = n << 8 | data[at++];
        n = n % 9223372036854775807U + 1;
    }
    const std::size_t rest = size - at;
    const mpz_class num = fromBytes(data + at, rest / 2);
    const mpz_class den = fromBytes(data + at + rest / 2, rest - rest / 2);
    if (den == 0) return 0;
    mpq_class x(num, den);
    x.canonicalize();
    if (negative) x = -x;
    const kelmora::ExactReduced f{x < 0, abs(x.get_num()), x.get_den()};

    checkWritten(f, x);
    checkRounded(f, x, reference::big(static_cast<std::int64_t>(n)));
    checkNearest(f, x, n, !large);
    return 0;
}
