// Pairs beyond the 64-bit whole numbers, answered from the typed decimals in
// big integers: whole reports through the dialogue, and the exact arithmetic
// on random decimals, both against a rational reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>

#include "banner.hpp"
#include "dialogue.hpp"
#include "exact.hpp"
#include "exact_reference.hpp"
#include "fraction.hpp"
#include "reader.hpp"

namespace {

// Both prompts share one line because typed input isn't echoed into the output stream, so no line
// break comes between them.
const std::string prompts = "Enter numerator: Enter denominator: ";
const std::string tooMany = "too many digits ...\n\n";

// The two streams are kept apart so that a test can tell a report from a refusal, which must show
// up in err alone.
struct Dialogue {
    std::string out;
    std::string err;
};

// Runs the whole program on strings. The input simply ends after the last pair, so run prompts
// once more, meets the end and returns; hence the "Enter numerator: \n" that closes each expected
// output.
Dialogue converse(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    // A stream takes the global locale when it is built, and another locale could change the
    // decimal point or group the digits. The casts give three different stream types one common
    // base to loop over.
    for (std::ios* s :
         {static_cast<std::ios*>(&in), static_cast<std::ios*>(&out), static_cast<std::ios*>(&err)})
        s->imbue(std::locale::classic());
    kelmora::run(in, out, err);
    return {out.str(), err.str()};
}

// What the program reads, and whether it reads as 0 (a number too small for
// the extended format does, and is then 0 in the answer too).
struct Typed {
    kelmora::Extended value;
    kelmora::DecimalText text;
};

// Returns void and fills t by reference because ASSERT_TRUE leaves a function with a plain return.
// It leaves only this helper, not the test that called it.
void read(const std::string& s, Typed& t) {
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    ASSERT_TRUE(kelmora::readValue(in, t.value, t.text)) << s;
}

// Text such as "1e-5000" is not zero as a rational, but the program reads it as 0, so the
// reference must start from 0 too.
mpq_class exactValue(const std::string& text, const Typed& t) {
    return kelmora::isZero(t.value) ? mpq_class(0) : reference::valueOf(text);
}

struct LimitCase {
    const char* name;
    std::string num;
    std::string den;
    std::string want;  // the report written out, where it is short enough to read; else empty
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its contents,
// which can run to thousands of digits.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LimitReport : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitReport, IsTheExactReport) {
    const LimitCase& c = GetParam();
    // Both objects are reused by later cases, so each read must replace whatever the previous text
    // left in them.
    static Typed num;
    static Typed den;
    read(c.num, num);
    read(c.den, den);
    // Makes sure the case belongs here: a pair that 64-bit scaling finishes would say nothing
    // about the exact path.
    ASSERT_EQ(kelmora::scaleToWhole(num.value, den.value).status, kelmora::Scale::beyondLimit)
        << "the 64-bit scaling finishes this pair";

    const std::string report = reference::reportOf(exactValue(c.num, num), exactValue(c.den, den)).text();
    // Where the report is written out by hand, it checks the reference first, before the reference
    // is used to judge the program.
    if (!c.want.empty()) ASSERT_EQ(report, c.want) << "the reference itself";
    const Dialogue d = converse(c.num + " " + c.den + "\n");
    EXPECT_EQ(d.out, banner + prompts + report + "Enter numerator: \n");
    EXPECT_EQ(d.err, "");
}

// Exactly 12,000 significant digits, as the leading 0 doesn't count, so one more non-zero digit is
// the first not kept. It must stand above limitCases, which copies it during static
// initialisation, in order of definition.
const std::string third12000 = "0." + std::string(12000, '3');

// Some figures worked through: 1e-20 over 3 needs 20 places, giving 1 over 3 followed by 20 zeros.
// 4e-4951 becomes 4 over 10^4951, and dividing by 4 leaves 25 followed by 4949 zeros. -2^63 over
// 0.5 needs one place, so -92233720368547758080/5, then factor 5 and -2^64.
const LimitCase limitCases[] = {
    {"Above2To63", "1e19", "1", "  No reduction possible\n  answer: 10000000000000000000\n\n"},
    {"Just2To63", "9223372036854775808", "1", "  No reduction possible\n  answer: 9223372036854775808\n\n"},
    {"TinyOverThree", "1e-20", "3",
     "  New Fractional: 1/300000000000000000000\n  No reduction possible\n"
     "  answer: 1/300000000000000000000\n\n"},
    {"SmallestSubnormal", "4e-4951", "1",
     "  New Fractional: 4/1" + std::string(4951, '0') + "\n  The Greatest Common Factor: 4\n  answer: 1/25" +
         std::string(4949, '0') + "\n\n"},
    {"WhatWasTyped", "0.2400000000000000000001", "1",
     "  New Fractional: 2400000000000000000001/10000000000000000000000\n  No reduction possible\n"
     "  answer: 2400000000000000000001/10000000000000000000000\n\n"},
    {"TwentyOnePlaces", "0.333333333333333333333", "1", ""},
    {"LongDenominator", "1.58085013", "2.43915000806360837783533740681", ""},
    {"HalfOfMinus2To63", "-9223372036854775808", "0.5",
     "  New Fractional: -92233720368547758080/5\n  The Greatest Common Factor: 5\n"
     "  answer: -18446744073709551616\n\n"},
    {"OneEighteenOverAHalf", "1e18", "0.5", ""},
    {"NegativeNumerator", "-1e19", "3", "  No reduction possible\n  answer: -10000000000000000000/3\n\n"},
    {"NegativeDenominator", "1e-20", "-3", ""},
    {"BothNegative", "-0.333333333333333333333", "-1", ""},
    {"ZeroNumerator", "0", "0.01", "  New Fractional: 0/1\n  No reduction possible\n  answer: 0\n\n"},
    {"NegativeZeroNumerator", "-0", "0.01",
     "  New Fractional: 0/1\n  No reduction possible\n  answer: 0\n\n"},
    {"NumeratorBelowTheFormatReadsAsZero", "1e-5000", "0.01",
     "  New Fractional: 0/1\n  No reduction possible\n  answer: 0\n\n"},
    {"BothTiny", "1.5e-4950", "3e-4950", ""},
    {"BothTinyCommonPower", "1e-4000", "7e-4000", ""},
    {"BothHuge", "1e4000", "3e4000", ""},
    {"LargestValueOverTwo", "1.18973149535723176502e4932", "2", ""},
    {"TrailingZerosNeedNoPlaces", "1.5000000000000000000000000e30", "0.0100", ""},
    {"TwelveThousandDigits", third12000, "1", ""},
    {"TwelveThousandDigitsThenZeros", third12000 + "0000000", "1", ""},
    {"TwelveThousandDigitDenominator", "1", "3." + std::string(11999, '3'), ""},
    {"FarEndsOfTheFormat", "1.1" + std::string(11998, '7') + "e4932",
     "4." + std::string(11999, '1') + "e-4951", ""},
};
INSTANTIATE_TEST_SUITE_P(Limit, LimitReport, testing::ValuesIn(limitCases),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// A non-zero digit after the 12,000 significant digits kept: the value as typed
// is not known, and only then is the pair refused.
TEST(LimitReport, RefusesOnlyWhereADigitWasNotKept) {
    // The lost digit is in the numerator, then in the denominator behind six zeros, then behind
    // 12,000 zeros that count as significant because they follow a 1. There, 1e-30 pushes the pair
    // past 64 bits.
    for (const std::string& input : {third12000 + "1 1\n", "1 " + third12000 + "0000001\n",
                                     "1e-30 1." + std::string(12000, '0') + "5\n"}) {
        const Dialogue d = converse(input);
        EXPECT_EQ(d.out, banner + prompts + "Enter numerator: \n");
        EXPECT_EQ(d.err, tooMany);
    }
    // The same digit where the 64-bit scaling finishes: 1.000...5 reads as 1.
    const Dialogue d = converse("1." + std::string(12000, '0') + "5 4\n");
    EXPECT_EQ(d.out, banner + prompts + "  No reduction possible\n  answer: 1/4\n\nEnter numerator: \n");
    EXPECT_EQ(d.err, "");
}

// Typed decimals of 1 to 40 significant digits, anywhere in the format's
// range, in pairs; each one at the limit must give the reference's figures.
TEST(ScaleTyped, MatchesTheReferenceOnRandomDecimals) {
    // The fixed seed, with remainders instead of library distributions, gives the same pairs on
    // every run and platform.
    std::mt19937_64 rng(10);
    auto decimal = [&rng] {
        std::string text = rng() % 4 == 0 ? "-" : "";
        const auto digits = static_cast<int>(rng() % 40 + 1);
        // Runs from 0, which gives text like ".5", to digits, where the loop ends before a point
        // is written.
        const auto point = static_cast<int>(rng() % static_cast<std::uint64_t>(digits + 1));
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += '.';
            // The first digit is never 0, so the typed number isn't zero and all its digits are
            // significant.
            text += static_cast<char>('0' + (k == 0 ? 1 + rng() % 9 : rng() % 10));
        }
        // Mostly near 1, where both paths meet; else across the whole range,
        // a little beyond its lower end, where numbers read as 0.
        const long magnitude =
            rng() % 2 == 0 ? static_cast<long>(rng() % 61) - 30 : static_cast<long>(rng() % 9890) - 4960;
        // Subtracting point makes the value 0.ddd times 10^magnitude wherever the point falls:
        // digits 123 with magnitude 5 give "1.23e4" or "123e2", both 12300. Magnitude stops at
        // 4929, below the format's upper end.
        return text + "e" + std::to_string(magnitude - point);
    };
    static Typed num;
    static Typed den;
    static const kelmora::DecimalText zero{};
    const mpz_class int64Min = reference::big(std::numeric_limits<std::int64_t>::min());
    const mpz_class int64Max = reference::big(std::numeric_limits<std::int64_t>::max());
    auto fits64 = [&](const mpz_class& v) { return v >= int64Min && v <= int64Max; };
    int atLimit = 0;
    int fitting = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string a = decimal();
        const std::string b = decimal();
        read(a, num);
        read(b, den);
        // A denominator that reads as 0 has no answer, and reportOf divides by it. A zero
        // numerator stays in.
        if (kelmora::isZero(den.value) ||
            kelmora::scaleToWhole(num.value, den.value).status != kelmora::Scale::beyondLimit) {
            continue;
        }
        ++atLimit;
        // A numerator too small for the format still has non-zero digits in its text, so a zero
        // text replaces it, matching what exactValue gives the reference.
        const kelmora::DecimalText& numText = kelmora::isZero(num.value) ? zero : num.text;
        kelmora::Exact e;
        ASSERT_TRUE(kelmora::scaleTyped(numText, den.text, e));
        const reference::Report want = reference::reportOf(exactValue(a, num), reference::valueOf(b));
        // The same pair in 64-bit whole numbers exactly when both fit.
        const kelmora::Scaled small = kelmora::scaleTypedToWhole(numText, den.text);
        const bool fits = fits64(want.num) && fits64(want.den);
        // Checked both ways: whole when both numbers fit, and not whole when either doesn't.
        ASSERT_EQ(small.status == kelmora::Scale::whole, fits) << a << " over " << b;
        if (fits) {
            ++fitting;
            ASSERT_EQ(reference::big(small.num), want.num) << a << " over " << b;
            ASSERT_EQ(reference::big(small.den), want.den) << a << " over " << b;
            ASSERT_EQ(small.scaled, want.scaled) << a << " over " << b;
        }
        // Signs are compared as well, since scaling leaves each one on its own number; only reduce
        // moves them into a single flag.
        ASSERT_EQ(e.num, want.num) << a << " over " << b;
        ASSERT_EQ(e.den, want.den) << a << " over " << b;
        ASSERT_EQ(e.scaled, want.scaled) << a << " over " << b;
        const mpz_class factor = kelmora::gcf(e.num, e.den);
        ASSERT_EQ(factor, want.factor) << a << " over " << b;
        const kelmora::ExactReduced r = kelmora::reduce(e, factor);
        // GMP compares rationals part by part and this one isn't canonicalised, so it matches only
        // if reduce already gave lowest terms.
        ASSERT_EQ(mpq_class(r.negative ? mpz_class(-r.num) : r.num, r.den), want.answer)
            << a << " over " << b;
        ASSERT_EQ(gcd(r.num, r.den), 1);
    }
    // The loop skips pairs, so these floors keep the test from passing with hardly any compared,
    // at the limit or within 64 bits.
    EXPECT_GT(atLimit, 15000);
    EXPECT_GT(fitting, 100);
}

}  // namespace
