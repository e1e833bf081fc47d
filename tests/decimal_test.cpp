// The shortest decimal of an extended value, against std::to_chars's text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "decimal.hpp"
#include "decimal_reference.hpp"
#include "read_value.hpp"

using kelmora::Decimal;
using kelmora::shortestDecimal;
using reference::Expected;
using reference::fromText;

namespace {

void expectSame(long double v) {
    const Expected want = fromText(v);
    Decimal got;
    const bool fits = shortestDecimal(v, got);
    ASSERT_EQ(fits, want.fits) << static_cast<double>(v);
    if (!fits) return;
    EXPECT_EQ(got.negative, want.decimal.negative) << static_cast<double>(v);
    EXPECT_EQ(got.digits, want.decimal.digits) << static_cast<double>(v);
    EXPECT_EQ(got.exponent, want.decimal.exponent) << static_cast<double>(v);
}

TEST(ShortestDecimal, MatchesToCharsOnTypedDecimals) {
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
        SCOPED_TRACE(text);
        expectSame(readValue(text));
    }
    for (long double v :
         {std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity(),
          std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::denorm_min(),
          std::numeric_limits<long double>::min(), std::numeric_limits<long double>::max()}) {
        expectSame(v);
    }
}

// Decimals as people type them: up to 19 significant digits, anywhere from
// 28 places to none.
TEST(ShortestDecimal, MatchesToCharsOnRandomDecimals) {
    std::mt19937_64 rng(2026);
    for (int i = 0; i < 200000; ++i) {
        const auto digits = rng() % 19 + 1;
        std::string text;
        for (std::uint64_t k = 0; k < digits; ++k)
            text += static_cast<char>('0' + rng() % 10);
        const auto exponent = static_cast<int>(rng() % 48) - 30;
        text += "e" + std::to_string(exponent);
        if (rng() % 2 != 0) text.insert(0, "-");
        SCOPED_TRACE(text);
        expectSame(readValue(text));
    }
}

// Arbitrary values between 2^-100 and 2^70, most of which need all their
// digits: this is where two candidates could meet near 2^63.
TEST(ShortestDecimal, MatchesToCharsOnRandomBitPatterns) {
    std::mt19937_64 rng(63);
    for (int i = 0; i < 200000; ++i) {
        const auto exponent = static_cast<int>(rng() % 171) - 100;
        const std::uint64_t significand = rng() | (std::uint64_t{1} << 63);
        const long double v = std::ldexp(static_cast<long double>(significand), exponent - 63);
        expectSame(rng() % 2 != 0 ? v : -v);
    }
    // Just around 2^63, where the range of whole numbers ends.
    for (long double v = 0x1p63L; v > 0x1p63L - 64; v = std::nextafter(v, 0.0L)) {
        expectSame(v);
        expectSame(-v);
    }
    for (long double v = 0x1p63L; v < 0x1p63L + 64; v = std::nextafter(v, 0x1p64L)) {
        expectSame(v);
        expectSame(-v);
    }
}

}  // namespace
