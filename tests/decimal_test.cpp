// The shortest decimal of an extended value, against the exact reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "extended.hpp"
#include "extended_reference.hpp"
#include "read_value.hpp"

using kelmora::Decimal;
using kelmora::Parts;

namespace {

void expectSame(Parts p) {
    Decimal want;
    const bool wantFits = reference::shortest(kelmora::canonical(p), want);
    Decimal got;
    const bool fits = kelmora::shortestDecimal(kelmora::fromParts(p), got);
    const std::string value = std::string(p.negative ? "-" : "+") + std::to_string(p.exponent) + " " +
                              std::to_string(p.significand);
    ASSERT_EQ(fits, wantFits) << value;
    if (!fits) return;
    EXPECT_EQ(got.negative, want.negative) << value;
    EXPECT_EQ(got.digits, want.digits) << value;
    EXPECT_EQ(got.exponent, want.exponent) << value;
}

void expectSame(const std::string& text) {
    SCOPED_TRACE(text);
    expectSame(kelmora::partsOf(readValue(text)));
}

constexpr std::uint16_t largestExponent = Parts::infinite - 1;
constexpr std::uint64_t allOnes = ~std::uint64_t{0};

TEST(ShortestDecimal, MatchesTheReferenceOnTypedDecimals) {
    for (const char* text : {"0",
                             "-0",
                             "1",
                             "0.1",
                             "0.01",
                             "0.24",
                             "-0.5",
                             "3.14",
                             "1e18",
                             "1e19",
                             "1e-30",
                             "1.5e-4950",
                             "4e-4951",
                             "9223372036854775807",
                             "9223372036854775808",
                             "-9223372036854775808",
                             "-9223372036854775809",
                             "9223372036854775807.5",
                             "0.333333333333333333333",
                             "123456789012345678.9",
                             "1e-27",
                             "1.1e-27",
                             "1.18973149535723176502e+4932",
                             "656.237780006843149",
                             "0.0000000000000000000000000001"}) {
        expectSame(text);
    }
    // The infinities, the smallest subnormal, the smallest normal value, the largest value.
    for (const Parts p :
         {Parts{false, Parts::infinite, 0}, Parts{true, Parts::infinite, 0}, Parts{false, 0, 1},
          Parts{false, 1, Parts::integerBit}, Parts{false, largestExponent, allOnes}}) {
        expectSame(p);
    }
}

// Decimals as people type them: up to 19 significant digits, anywhere from
// 28 places to none.
TEST(ShortestDecimal, MatchesTheReferenceOnRandomDecimals) {
    std::mt19937_64 rng(2026);
    for (int i = 0; i < 200000; ++i) {
        const auto digits = rng() % 19 + 1;
        std::string text;
        for (std::uint64_t k = 0; k < digits; ++k)
            text += static_cast<char>('0' + rng() % 10);
        const auto exponent = static_cast<int>(rng() % 48) - 30;
        text += "e" + std::to_string(exponent);
        if (rng() % 2 != 0) text.insert(0, "-");
        expectSame(text);
    }
}

// Arbitrary values between 2^-100 and 2^70, most of which need all their
// digits: this is where two candidates could meet near 2^63. Powers of two,
// where the values that read back reach further above than below, among them.
TEST(ShortestDecimal, MatchesTheReferenceOnRandomBitPatterns) {
    std::mt19937_64 rng(63);
    for (int i = 0; i < 200000; ++i) {
        const auto exponent = static_cast<std::uint16_t>(16383 - 100 + rng() % 171);
        const std::uint64_t significand = i % 8 == 0 ? Parts::integerBit : rng();
        expectSame(Parts{rng() % 2 != 0, exponent, significand});
    }
    // Just below and above 2^63, where the range of whole numbers ends.
    constexpr std::uint16_t twoTo63 = 16383 + 63;
    for (std::uint64_t k = 0; k < 64; ++k) {
        for (const bool negative : {false, true}) {
            expectSame(Parts{negative, twoTo63 - 1, allOnes - k});
            expectSame(Parts{negative, twoTo63, Parts::integerBit + k});
        }
    }
}

}  // namespace
