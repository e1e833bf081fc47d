/*
 * Checks gcf and reduce on signed 64-bit integers, from tables of worked cases and against two
 * independent references. Small positive pairs are compared with a plain descending search, large
 * and signed ones with std::gcd on unsigned magnitudes. The reduction cases feed the result of gcf
 * into reduce, so they depend on both functions. Expected factors and magnitudes are unsigned
 * throughout, because -2^63 has a magnitude that no signed 64-bit value can hold.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <random>

#include "fraction.hpp"

using kelmora::gcf;
using kelmora::reduce;

namespace {

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t twoTo63 = std::uint64_t{1} << 63;

struct GcfCase {
    std::int64_t first;
    std::int64_t second;
    std::uint64_t want;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown as its two
// numbers instead of raw bytes.
void PrintTo(const GcfCase& c, std::ostream* os) { *os << "gcf(" << c.first << ", " << c.second << ")"; }

class GcfTable : public testing::TestWithParam<GcfCase> {};

// The factor must not depend on the order of the arguments.
TEST_P(GcfTable, GivesTheFactorInEitherOrder) {
    const GcfCase& c = GetParam();
    EXPECT_EQ(gcf(c.first, c.second), c.want);
    EXPECT_EQ(gcf(c.second, c.first), c.want);
}

const GcfCase positivePairs[] = {
    GcfCase{12, 18, 6},
    GcfCase{7, 13, 1},
    GcfCase{75, 100, 25},
    GcfCase{150, 225, 75},
    GcfCase{25, 50, 25},
    GcfCase{5, 1, 1},
    GcfCase{4, 4, 4},
    GcfCase{2, 5, 1},
    GcfCase{100, 314, 2},
    GcfCase{625, 10000, 625},
    GcfCase{1, 1000000000000000000, 1},
    GcfCase{123456789, 1000000000, 1},
    GcfCase{999999999989, 1000000000000, 1},
    GcfCase{999999999999999989, 1000000000000000000, 1},
    GcfCase{int64Max, int64Max, static_cast<std::uint64_t>(int64Max)},
    GcfCase{9223372036854775806, 4611686018427387903, 4611686018427387903},
};
INSTANTIATE_TEST_SUITE_P(Positive, GcfTable, testing::ValuesIn(positivePairs));

// Signs never reach the factor, and -2^63 keeps its exact magnitude.
const GcfCase negativePairs[] = {
    GcfCase{3, -6, 3},
    GcfCase{-4, -6, 2},
    GcfCase{-2, 4, 2},
    GcfCase{6, -3, 3},
    GcfCase{int64Min, int64Min, twoTo63},
    GcfCase{int64Min, 1, 1},
    GcfCase{int64Min, 6, 2},
    GcfCase{int64Min, int64Max, 1},
    GcfCase{int64Min, -4611686018427387904, 4611686018427387904},
};
INSTANTIATE_TEST_SUITE_P(Negative, GcfTable, testing::ValuesIn(negativePairs));

// Zero is divisible by everything, so the factor of 0 and n is the magnitude of n; two zeros give
// 0, the one case with no positive factor.
const GcfCase zeroPairs[] = {
    GcfCase{0, 5, 5}, GcfCase{0, -5, 5}, GcfCase{0, 1, 1}, GcfCase{0, int64Min, twoTo63}, GcfCase{0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Zero, GcfTable, testing::ValuesIn(zeroPairs));

// The descending search, written out plainly, is the reference for every
// pair of small positive values.
std::int64_t descendingSearch(std::int64_t a, std::int64_t b) {
    const std::int64_t small = a < b ? a : b;
    const std::int64_t large = a < b ? b : a;
    // Both values must be positive, since a zero here would be a division by zero.
    if (large % small == 0) return small;
    // No divisor of small other than itself exceeds half of it, so the search can start there: for
    // 12 and 18, 18 % 12 is 6, and the first candidate, 6, divides both.
    for (std::int64_t c = small / 2; c > 1; --c) {
        if (small % c == 0 && large % c == 0) return c;
    }
    return 1;
}

TEST(Gcf, AgreesWithTheDescendingSearchOnAllSmallPairs) {
    for (std::int64_t a = 1; a <= 300; ++a) {
        for (std::int64_t b = 1; b <= 300; ++b) {
            ASSERT_EQ(gcf(a, b), static_cast<std::uint64_t>(descendingSearch(a, b))) << a << ", " << b;
        }
    }
}

// Large pairs of every size, signs and the extremes included, against the
// standard library's std::gcd on their magnitudes: pairs that share a large
// factor, and random ones.
TEST(Gcf, AgreesWithStdGcdOnLargePairs) {
    // The fixed seed gives the same pairs on each run, so a failure can be repeated.
    std::mt19937_64 rng(63);
    const auto magnitude = [](std::int64_t v) {
        // The subtraction is done in unsigned arithmetic, where it wraps: negating -2^63 as a
        // signed value would overflow, while here it gives 2^63.
        return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    const auto any = [&rng] {
        // A shift of 0 to 63 bits varies the magnitude; the value can be negative only when the
        // shift is 0 and the top bit survives.
        const std::uint64_t bits = rng() >> (rng() % 64);  // every size
        return static_cast<std::int64_t>(bits);            // either sign
    };
    for (int i = 0; i < 200000; ++i) {
        std::int64_t a = any();
        std::int64_t b = any();
        if (i % 3 == 0) {  // a common factor
            const std::int64_t f = static_cast<std::int64_t>(rng() % 1000000 + 1);
            // The remainder is smaller in magnitude than int64Max / f, so multiplying by f cannot
            // overflow. With f at most 1000000 that quotient is never zero.
            a = (a % (int64Max / f)) * f;
            b = (b % (int64Max / f)) * f;
        }
        // Placed after the scaling so that the extremes reach gcf unaltered: int64Min when i is a
        // multiple of 2000, int64Max at the thousands between.
        if (i % 1000 == 0) a = i % 2000 == 0 ? int64Min : int64Max;
        ASSERT_EQ(gcf(a, b), std::gcd(magnitude(a), magnitude(b))) << a << ", " << b;
    }
}

struct ReduceCase {
    std::int64_t num;
    std::int64_t den;
    bool negative;
    std::uint64_t wantNum;
    std::uint64_t wantDen;
};

void PrintTo(const ReduceCase& c, std::ostream* os) { *os << c.num << "/" << c.den; }

class ReduceTable : public testing::TestWithParam<ReduceCase> {};

// The sign goes onto the numerator, the denominator is always positive.
TEST_P(ReduceTable, DividesByTheFactorAndNormalisesTheSign) {
    const ReduceCase& c = GetParam();
    const kelmora::Reduced r = reduce(c.num, c.den, gcf(c.num, c.den));
    EXPECT_EQ(r.negative, c.negative);
    EXPECT_EQ(r.num, c.wantNum);
    EXPECT_EQ(r.den, c.wantDen);
}

const ReduceCase signedFractions[] = {
    ReduceCase{150, 225, false, 2, 3},
    ReduceCase{3, -6, true, 1, 2},
    ReduceCase{-4, -6, false, 2, 3},
    ReduceCase{-2, 4, true, 1, 2},
    ReduceCase{6, -3, true, 2, 1},
    ReduceCase{-5, 10, true, 1, 2},
    ReduceCase{0, 5, false, 0, 1},
    ReduceCase{0, -5, false, 0, 1},
    ReduceCase{int64Min, int64Min, false, 1, 1},
    ReduceCase{1, int64Min, true, 1, twoTo63},
    ReduceCase{int64Min, -1, false, twoTo63, 1},
    ReduceCase{int64Min, 1, true, twoTo63, 1},
    ReduceCase{int64Max, int64Min, true, static_cast<std::uint64_t>(int64Max), twoTo63},
};
INSTANTIATE_TEST_SUITE_P(Signs, ReduceTable, testing::ValuesIn(signedFractions));

// A factor of 0 is what gcf gives for 0 and 0, and it cannot be divided by, so both magnitudes
// must come back as they were.
TEST(Reduce, LeavesTheMagnitudesForAZeroFactor) {
    const kelmora::Reduced r = reduce(0, 0, 0);
    EXPECT_FALSE(r.negative);
    EXPECT_EQ(r.num, 0U);
    EXPECT_EQ(r.den, 0U);
}

}  // namespace
