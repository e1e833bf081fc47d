// The answer as a decimal and as a continued fraction, and the simplest
// fraction within a tolerance, checked independently: a decimal read back
// here, and its digits against long division in GMP; a continued fraction
// folded back up; the simplest fraction against a search over denominators.
#include <gtest/gtest.h>

#include <gmpxx.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "expansions.hpp"
#include "views.hpp"

namespace {

kelmora::ExactReduced reduced(mpq_class q) {
    q.canonicalize();
    kelmora::ExactReduced r;
    r.negative = q < 0;
    r.num = abs(q.get_num());
    r.den = q.get_den();
    return r;
}

mpq_class canonical(mpq_class q) {
    q.canonicalize();
    return q;
}

mpq_class valueOf(const kelmora::ExactReduced& r) {
    mpq_class q(r.num, r.den);
    return r.negative ? mpq_class(-q) : q;
}

std::string decimal(const mpq_class& q) {
    std::string out;
    kelmora::appendDecimal(out, reduced(q));
    return out;
}

mpz_class ten(unsigned long power) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, power);
    return p;
}

// A decimal as written, I.A(R), read back.
mpq_class readBack(const std::string& text) {
    const bool negative = text[0] == '-';
    const std::string body = text.substr(negative ? 1 : 0);
    const std::size_t point = body.find('.');
    const std::size_t open = body.find('(');
    const std::string whole = body.substr(0, point);
    const std::string places = point == std::string::npos ? "" : body.substr(point + 1, open - point - 1);
    mpq_class out(mpz_class(whole + places, 10), ten(places.size()));
    if (open != std::string::npos) {
        const std::string repeat = body.substr(open + 1, body.size() - open - 2);
        out += mpq_class(mpz_class(repeat, 10), ten(places.size()) * (ten(repeat.size()) - 1));
    }
    out.canonicalize();
    return negative ? mpq_class(-out) : out;
}

// The first `count` digits after the point of |x|, by long division.
std::string digitsOf(const mpq_class& x, unsigned long count) {
    const mpq_class m = abs(x);
    const mpz_class scaled = m.get_num() * ten(count) / m.get_den() % ten(count);
    const std::string d = scaled == 0 ? "" : scaled.get_str();
    return std::string(count - d.size(), '0') + d;
}

TEST(Decimal, EndsOrRepeatsAndReadsBack) {
    struct Case {
        mpq_class value;
        std::string text;
    };
    for (const Case& c : {Case{mpq_class(1, 7), "0.(142857)"}, Case{mpq_class(1, 6), "0.1(6)"},
                          Case{mpq_class(-3, 8), "-0.375"}, Case{mpq_class(2), "2"}, Case{mpq_class(0), "0"},
                          Case{mpq_class(22, 7), "3.(142857)"}, Case{mpq_class(-1, 12), "-0.08(3)"},
                          Case{mpq_class(1, 81), "0.(012345679)"}, Case{mpq_class(-41, 1), "-41"}}) {
        EXPECT_EQ(decimal(c.value), c.text);
    }
    // Denominators of every size, with twos and fives among their factors,
    // and primes whose periods are short (10's order modulo each: 3 has 1, 7
    // has 6, 41 has 5, 73 has 8, 9091 has 10, the repunit R23 has 23), so
    // that every one repeats within the bound: each reads back as written.
    const unsigned long primes[] = {3, 7, 11, 13, 37, 41, 73, 101, 137, 239, 271, 4649, 9091};
    std::mt19937_64 rng(1);
    for (int i = 0; i < 1000; ++i) {
        mpz_class d = rng() % 3 == 0 ? mpz_class("11111111111111111111111") : mpz_class(1);
        for (const unsigned long p : primes)  // each once at most: modulo a square the order grows
            if (rng() % 4 == 0) d *= p;
        if (rng() % 2 == 0) d <<= static_cast<mp_bitcnt_t>(rng() % 70);
        if (rng() % 3 == 0) d *= ten(rng() % 30) * (rng() % 2 == 0 ? 1 : 5);
        const mpq_class x(mpz_class(static_cast<long>(rng() % 2000000) - 1000000), d);
        const std::string text = decimal(x);
        SCOPED_TRACE(text.substr(0, 200));
        ASSERT_EQ(text.find("..."), std::string::npos);
        ASSERT_EQ(readBack(text), canonical(x));
    }
}

// A period longer than the bound is written to the bound and cut: its digits
// are the fraction's, from where the period begins.
TEST(Decimal, PeriodsUpToTheBoundWholeAndLongerOnesCut) {
    struct Case {
        mpz_class den;
        unsigned long before;  // digits before the period
        unsigned long period;  // its length, or 0 when it passes the bound
    };
    const mpz_class r23("11111111111111111111111");  // prime, 10 has order 23 modulo it
    for (const Case& c :
         {Case{99991, 0, 49995}, Case{50033, 0, 50032}, Case{100019, 0, 0},
          Case{mpz_class(50033) << 62, 62, 50032}, Case{r23, 0, 23}, Case{r23 * 8, 3, 23},
          Case{mpz_class("2305843009213693967"), 0, 0}, Case{mpz_class("2305843009213693967") * 25, 2, 0}}) {
        const mpq_class x(1, c.den);
        const std::string text = decimal(x);
        const unsigned long shown = c.period == 0 ? kelmora::maxPeriod : c.period;
        ASSERT_EQ(text.substr(0, 2), "0.") << c.den;
        EXPECT_EQ(text.substr(2, c.before), digitsOf(x, c.before)) << c.den;
        EXPECT_EQ(text.substr(2 + c.before, 1), "(") << c.den;
        EXPECT_EQ(text.substr(3 + c.before, shown), digitsOf(x, c.before + shown).substr(c.before)) << c.den;
        EXPECT_EQ(text.substr(3 + c.before + shown), c.period == 0 ? "...)" : ")") << c.den;
        if (c.period != 0) EXPECT_EQ(readBack(text), x) << c.den;
    }
}

// Folded back up, a continued fraction is the fraction again.
mpq_class fold(const std::string& text, bool& wellFormed) {
    std::vector<mpz_class> terms;
    std::string inner = text.substr(1, text.size() - 2);
    std::replace(inner.begin(), inner.end(), ';', ',');
    std::size_t at = 0;
    while (at <= inner.size()) {
        const std::size_t end = std::min(inner.find(',', at), inner.size());
        std::string part = inner.substr(at, end - at);
        part.erase(0, part.find_first_not_of(' '));
        terms.emplace_back(part, 10);
        at = end + 1;
    }
    wellFormed = text.front() == '[' && text.back() == ']' && (terms.size() == 1 || terms.back() > 1);
    for (std::size_t i = 1; i < terms.size(); ++i)
        wellFormed = wellFormed && terms[i] >= 1;
    mpq_class value = terms.back();
    for (std::size_t i = terms.size() - 1; i-- > 0;)
        value = terms[i] + 1 / value;
    return value;
}

TEST(Continued, FoldsBackToTheFraction) {
    struct Case {
        mpq_class value;
        std::string text;
    };
    for (const Case& c : {Case{mpq_class(-7, 4), "[-2; 4]"}, Case{mpq_class(3), "[3]"},
                          Case{mpq_class(-3), "[-3]"}, Case{mpq_class(415, 93), "[4; 2, 6, 7]"},
                          Case{mpq_class(1, 2), "[0; 2]"}, Case{mpq_class(-1, 2), "[-1; 2]"}}) {
        std::string out;
        kelmora::appendContinued(out, reduced(c.value));
        EXPECT_EQ(out, c.text);
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        mpz_class n;
        mpz_class d;
        // Up to 192 bits, and now and then 20,000: the long way, a run of
        // terms at a time from the leading bits.
        const int words = i % 200 == 0 ? 625 : 1 + static_cast<int>(rng() % 6);
        for (int k = 0; k < words; ++k) {
            n = n * (mpz_class(1) << 32) + static_cast<unsigned long>(rng() & 0xFFFFFFFFu);
            d = d * (mpz_class(1) << 32) + static_cast<unsigned long>(rng() & 0xFFFFFFFFu);
        }
        if (d == 0) d = 1;
        const mpq_class x(rng() % 2 == 0 ? n : mpz_class(-n), d);
        std::string out;
        kelmora::appendContinued(out, reduced(x));
        bool wellFormed = false;
        ASSERT_EQ(fold(out, wellFormed), canonical(x)) << out;
        EXPECT_TRUE(wellFormed) << out;
    }
}

// The smallest denominator within eps, by search; of whole numbers the
// nearest, and of two the one nearer zero.
mpq_class searched(const mpq_class& x, const mpq_class& eps) {
    for (mpz_class q = 1;; ++q) {
        mpz_class low;
        mpz_class high;
        const mpq_class lo = (x - eps) * q;
        const mpq_class hi = (x + eps) * q;
        mpz_cdiv_q(low.get_mpz_t(), lo.get_num_mpz_t(), lo.get_den_mpz_t());
        mpz_fdiv_q(high.get_mpz_t(), hi.get_num_mpz_t(), hi.get_den_mpz_t());
        if (low > high) continue;
        mpq_class best(low, q);
        for (mpz_class p = low; p <= high; ++p) {
            const mpq_class f(p, q);
            const mpq_class gap = abs(f - x);
            const mpq_class bestGap = abs(best - x);
            if (gap < bestGap || (gap == bestGap && abs(f) < abs(best))) best = f;
        }
        best.canonicalize();
        return best;
    }
}

TEST(Simplest, HasTheSmallestDenominatorWithin) {
    std::mt19937_64 rng(64);
    for (int i = 0; i < 3000; ++i) {
        const mpq_class x(static_cast<long>(rng() % 20001) - 10000,
                          static_cast<unsigned long>(rng() % 999 + 1));
        const mpq_class eps(static_cast<unsigned long>(rng() % 100),
                            static_cast<unsigned long>(rng() % 2000 + 1));
        const mpq_class want = searched(canonical(x), canonical(eps));
        ASSERT_EQ(valueOf(kelmora::simplest(reduced(x), reduced(eps))), want) << x << " within " << eps;
    }
    // Of big fractions, against the definition taken level by level in GMP
    // rationals: the whole number nearest x, or the smallest above the lower
    // end, or the whole part and 1 over the simplest of the rest.
    const auto byDefinition = [](const mpq_class& x, const mpq_class& eps) {
        const auto floorOf = [](const mpq_class& v) {
            mpz_class f;
            mpz_fdiv_q(f.get_mpz_t(), v.get_num_mpz_t(), v.get_den_mpz_t());
            return f;
        };
        mpq_class lo = x - eps;
        mpq_class hi = x + eps;
        const mpz_class top = floorOf(hi);
        mpz_class bottom = -floorOf(-lo);  // ceil
        if (bottom <= top)
            return mpq_class(std::clamp(mpz_class(-floorOf(-(x - mpq_class(1, 2)))), bottom, top));
        std::vector<mpz_class> terms;
        for (;;) {
            const mpz_class a = floorOf(lo);
            if (a == lo || a + 1 <= hi) {
                terms.push_back(a == lo ? a : mpz_class(a + 1));
                break;
            }
            terms.push_back(a);
            const mpq_class l = 1 / (hi - a);
            hi = 1 / (lo - a);
            lo = l;
        }
        mpq_class v = terms.back();
        for (std::size_t k = terms.size() - 1; k-- > 0;)
            v = terms[k] + 1 / v;
        return v;
    };
    for (int i = 0; i < 300; ++i) {
        mpz_class n = 1;
        for (int k = 0; k < 12; ++k)
            n = n * (mpz_class(1) << 32) + static_cast<unsigned long>(rng() & 0xFFFFFFFFu);
        const mpq_class x = canonical(mpq_class(n, n + static_cast<unsigned long>(rng() % 100000 + 1)) * 7);
        const mpq_class eps =
            i % 10 == 0 ? mpq_class(0) : mpq_class(1, mpz_class(1) << static_cast<mp_bitcnt_t>(rng() % 300));
        ASSERT_EQ(valueOf(kelmora::simplest(reduced(x), reduced(eps))), byDefinition(x, eps))
            << x << " within " << eps;
    }
}

}  // namespace
