#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#if KELMORA_SOFT_EXTENDED
#include <mpfr.h>
#endif

#include "exact.hpp"
#include "exact_reference.hpp"
#include "fraction.hpp"
#include "read_value.hpp"
#include "reader.hpp"

using kelmora::Scale;
using kelmora::scaleToWhole;

namespace {

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

struct ScaleCase {
    const char* num;
    const char* den;
    Scale status;
    std::int64_t wantNum;
    std::int64_t wantDen;
    bool scaled;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.num << " over " << c.den; }

class ScaleTable : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTable, GivesTheScaledPair) {
    const ScaleCase& c = GetParam();
    const kelmora::Scaled s = scaleToWhole(readValue(c.num), readValue(c.den));
    ASSERT_EQ(s.status, c.status);
    if (c.status != Scale::whole) return;
    EXPECT_EQ(s.num, c.wantNum);
    EXPECT_EQ(s.den, c.wantDen);
    EXPECT_EQ(s.scaled, c.scaled);
}

constexpr Scale ok = Scale::whole;

// Pairs the multiplication by ten finishes: the count of steps and the
// rounding of every product decide the result.
const ScaleCase stepCases[] = {
    ScaleCase{"12", "18", ok, 12, 18, false},
    ScaleCase{"0.5", "0.25", ok, 50, 25, true},
    ScaleCase{"0.1", "1", ok, 1, 10, true},
    ScaleCase{"2.5", "5", ok, 25, 50, true},
    ScaleCase{"1.5", "2.25", ok, 150, 225, true},
    ScaleCase{"0.125", "1", ok, 125, 1000, true},
    ScaleCase{"0.0625", "1", ok, 625, 10000, true},
    ScaleCase{"0.3", "0.7", ok, 3, 7, true},
    ScaleCase{"0.2", "0.4", ok, 2, 4, true},
    ScaleCase{"0.05", "1", ok, 5, 100, true},
    ScaleCase{"3.14", "1", ok, 314, 100, true},
    ScaleCase{"1e18", "1", ok, 1000000000000000000, 1, false},
    ScaleCase{"9223372036854775807", "1", ok, int64Max, 1, false},
    ScaleCase{"-9223372036854775808", "1", ok, int64Min, 1, false},
    ScaleCase{"-0.5", "1", ok, -5, 10, true},
    ScaleCase{"0.5", "-1", ok, 5, -10, true},
    ScaleCase{"-0", "5", ok, 0, 5, false},
    ScaleCase{"0", "0.5", ok, 0, 5, true},
    ScaleCase{"1e-5000", "3", ok, 0, 3, false},
    // Rounding decides: these end one step later or earlier than their typed
    // decimals have places, which only the stepwise products give.
    ScaleCase{"656.237780006843149", "1", ok, 6562377800068431489, 10000000000000000, true},
    ScaleCase{"8849687167261310.4115", "1", ok, 8849687167261310412, 1000, true},
};
INSTANTIATE_TEST_SUITE_P(Steps, ScaleTable, testing::ValuesIn(stepCases));

// Pairs that leave the 64-bit range before both are whole: the products of
// 0.01 and its like never become whole, and large values start beyond it.
const ScaleCase limitCases[] = {
    ScaleCase{"0.01", "1", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"0.24", "1", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"5", "0.01", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"0.001", "1", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"-0.03", "0.5", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"1e-30", "1e-30", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"0", "1e-4000", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"1.5e-4950", "3e-4950", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"-9223372036854775808", "0.5", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"9223372036854775808", "1", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"9223372036854775807.5", "1", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"1e19", "1", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"1", "-1e19", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"1e18", "0.5", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"0.333333333333333333333", "1", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"1e-4000", "1", Scale::beyondLimit, 0, 0, false},
    ScaleCase{"1e4000", "1", Scale::beyondLimit, 0, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Limit, ScaleTable, testing::ValuesIn(limitCases));

const ScaleCase zeroDenominatorCases[] = {
    ScaleCase{"1", "0", Scale::zeroDenominator, 0, 0, false},
    ScaleCase{"1", "-0", Scale::zeroDenominator, 0, 0, false},
    ScaleCase{"0", "0.0", Scale::zeroDenominator, 0, 0, false},
    ScaleCase{"0.01", "1e-5000", Scale::zeroDenominator, 0, 0, false},
};
INSTANTIATE_TEST_SUITE_P(ZeroDenominator, ScaleTable, testing::ValuesIn(zeroDenominatorCases));

TEST(ScaleToWhole, RefusesInfinities) {
    using kelmora::Parts;
    const kelmora::Extended inf = kelmora::fromParts({false, Parts::infinite, Parts::integerBit});
    const kelmora::Extended minusInf = kelmora::fromParts({true, Parts::infinite, Parts::integerBit});
    const kelmora::Extended one = readValue("1");
    EXPECT_EQ(scaleToWhole(inf, one).status, Scale::beyondLimit);
    EXPECT_EQ(scaleToWhole(one, minusInf).status, Scale::beyondLimit);
}

// A pair as the dialogue scales it: by the products, or, where one of them
// leaves the 64-bit range first, exactly from the typed decimals.
struct Pair {
    mpz_class num;
    mpz_class den;
};

Pair scaled(const std::string& a, const std::string& b) {
    std::istringstream in(a + " " + b);
    in.imbue(std::locale::classic());
    kelmora::Extended num;
    kelmora::Extended den;
    static kelmora::DecimalText numText;
    static kelmora::DecimalText denText;
    kelmora::readValue(in, num, numText);
    kelmora::readValue(in, den, denText);
    const kelmora::Scaled s = scaleToWhole(num, den);
    if (s.status == Scale::whole) return {reference::big(s.num), reference::big(s.den)};
    kelmora::Exact e;
    EXPECT_EQ(s.status, Scale::beyondLimit) << a << " over " << b;
    EXPECT_TRUE(kelmora::scaleTyped(numText, denText, e)) << a << " over " << b;
    return {e.num, e.den};
}

// Every decimal with one to four places between 0 and 10, over 1, must give
// its own digits over the power of ten: whether the products become whole on
// their own (about two thirds of the four-place ones) or the pair reaches the
// limit. The reference is integer arithmetic on the typed digits.
TEST(ScaleToWhole, EveryDecimalOfUpToFourPlacesOverOneKeepsItsValue) {
    for (int places = 1; places <= 4; ++places) {
        std::int64_t power = 1;
        for (int i = 0; i < places; ++i)
            power *= 10;
        for (std::int64_t digits = 1; digits < 10 * power; ++digits) {
            std::string text = std::to_string(digits + 10 * power).substr(1);  // zero-padded
            text.insert(text.size() - static_cast<std::size_t>(places), ".");
            const Pair p = scaled(text, "1");
            ASSERT_EQ(p.num * reference::big(power), p.den * reference::big(digits)) << text;
            ASSERT_LE(p.den, reference::big(power)) << text;
        }
    }
}

// Every pair of two-place decimals keeps its ratio, also when one of the two
// is among those whose products never become whole on their own.
TEST(ScaleToWhole, EveryPairOfTwoPlaceDecimalsKeepsItsRatio) {
    for (int a = 1; a < 100; ++a) {
        for (int b = 1; b < 100; ++b) {
            const std::string x = a < 10 ? "0.0" + std::to_string(a) : "0." + std::to_string(a);
            const std::string y = b < 10 ? "0.0" + std::to_string(b) : "0." + std::to_string(b);
            const Pair p = scaled(x, y);
            ASSERT_EQ(p.num * b, p.den * a) << x << " over " << y;
            ASSERT_LE(p.den, 100) << x << " over " << y;  // scaled by at most two places
        }
    }
}

#if KELMORA_SOFT_EXTENDED
// MPFR's exponent range and exception flags belong to every user of the
// library in the thread: reading and scaling, which need the format's range
// and raise flags, leave both as they found them.
TEST(SoftExtended, LeavesMpfrAsItFoundIt) {
    const mpfr_exp_t emin = mpfr_get_emin();
    const mpfr_exp_t emax = mpfr_get_emax();
    mpfr_set_emin(-100);
    mpfr_set_emax(100);
    mpfr_clear_flags();
    const kelmora::Scaled s = scaleToWhole(readValue("4e-4951"), readValue("0.333333333333333333333e4000"));
    EXPECT_EQ(s.status, Scale::beyondLimit);
    EXPECT_TRUE(kelmora::isWhole(readValue("12")));
    EXPECT_EQ(mpfr_get_emin(), -100);
    EXPECT_EQ(mpfr_get_emax(), 100);
    EXPECT_EQ(mpfr_flags_save(), 0U);
    // With the default range, which holds every value of the format, the
    // exact operations change nothing at all, and the rounding ones put the
    // flags back.
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    const kelmora::Scaled t = scaleToWhole(readValue("0.333333333333333333333"), readValue("1e-4950"));
    EXPECT_EQ(t.status, Scale::beyondLimit);
    EXPECT_EQ(kelmora::toWhole(readValue("-9223372036854775808")), int64Min);
    EXPECT_EQ(mpfr_get_emin(), emin);
    EXPECT_EQ(mpfr_get_emax(), emax);
    EXPECT_EQ(mpfr_flags_save(), 0U);
}
#endif

}  // namespace
