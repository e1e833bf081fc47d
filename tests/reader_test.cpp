// Reading a number: what it consumes and leaves, and its stream state, as the
// standard extraction of a long double has them; its value against the exact
// reference, down to ties and the digits far beyond those kept.
#include <gtest/gtest.h>

#include <gmpxx.h>

#include <cstdint>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "extended.hpp"
#include "extended_reference.hpp"
#include "reader.hpp"

using kelmora::Parts;

namespace {

enum class Outcome { value, bad, tooLarge };

struct ReadCase {
    std::string input;
    Outcome outcome;
    std::string left;  // what stays unread
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.input.substr(0, 60) << '"'; }

std::string rest(std::istream& in) {
    in.clear();
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The exact decimal of consumed text such as "-12.50e+3".
Parts nearestOf(std::string text) {
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    long exponent = 0;
    if (const auto mark = text.find_first_of("eE"); mark != std::string::npos) {
        // Past a million the value is an infinity or a zero anyway.
        const std::string e = text.substr(mark + 1);
        const std::size_t digits = e.find_first_of("123456789");
        exponent = digits == std::string::npos ? 0
                   : e.size() - digits > 7     ? 1000000
                                               : std::stol(e.substr(digits));
        if (e[0] == '-') exponent = -exponent;
        text.resize(mark);
    }
    if (const auto point = text.find('.'); point != std::string::npos) {
        exponent -= static_cast<long>(text.size() - point - 1);
        text.erase(point, 1);
    }
    return reference::nearest(negative, text, exponent);
}

class Reading : public testing::TestWithParam<ReadCase> {};

TEST_P(Reading, ConsumesAndConvertsAsTheStandardExtraction) {
    const ReadCase& c = GetParam();
    std::istringstream ours(c.input);
    std::istringstream theirs(c.input);
    ours.imbue(std::locale::classic());
    theirs.imbue(std::locale::classic());

    kelmora::Extended v;
    kelmora::readValue(ours, v);
    long double standard = 0;
    theirs >> standard;

    // Which values are too large is the extended format's matter (the
    // standard extraction's long double may be wider); the rest is the
    // standard's own on every platform.
    EXPECT_EQ(ours.fail(), c.outcome != Outcome::value);
    if (c.outcome == Outcome::bad) EXPECT_TRUE(theirs.fail());
    EXPECT_EQ(ours.eof(), theirs.eof());
    EXPECT_FALSE(ours.bad());
    const std::string left = rest(ours);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(left, rest(theirs));

    const Parts got = kelmora::partsOf(v);
    Parts want;  // a failed read leaves a zero ...
    if (c.outcome == Outcome::tooLarge) {
        // ... or, for a value too large, the largest value with its sign.
        want = {c.input.find('-') != std::string::npos, Parts::infinite - 1, ~std::uint64_t{0}};
    } else if (c.outcome == Outcome::value) {
        const std::size_t start = c.input.find_first_not_of(" \t\n\v\f\r");
        want = nearestOf(c.input.substr(start, c.input.size() - start - c.left.size()));
    }
    EXPECT_EQ(got.negative, want.negative);
    EXPECT_EQ(got.exponent, want.exponent);
    EXPECT_EQ(got.significand, want.significand);
}

const ReadCase formCases[] = {
    {"12", Outcome::value, ""},
    {"12 18\n", Outcome::value, " 18\n"},
    {" \t\n\v\f\r7\n", Outcome::value, "\n"},
    {"-0.5x", Outcome::value, "x"},
    {"+.5", Outcome::value, ""},
    {"5.", Outcome::value, ""},
    {"-0", Outcome::value, ""},
    {"00012.5000", Outcome::value, ""},
    {"0.1", Outcome::value, ""},
    {"1e3", Outcome::value, ""},
    {"1E+3z", Outcome::value, "z"},
    {"2.5e-3\n", Outcome::value, "\n"},
    {"1.2.3", Outcome::value, ".3"},
    {"1e5e5", Outcome::value, "e5"},
    {"1e-5e", Outcome::value, "e"},
    {"3/4", Outcome::value, "/4"},
    {"0x10", Outcome::value, "x10"},
    {"1e-5000", Outcome::value, ""},
    {"-1e-5000", Outcome::value, ""},
    {"4e-4951", Outcome::value, ""},
    {"1e0000000000000000000000000000000004", Outcome::value, ""},
    {"1e0000000000000000000000000000005000", Outcome::tooLarge, ""},
    {"1e-99999999999999999999999999", Outcome::value, ""},
    {"0e99999999999999999999999999", Outcome::value, ""},
    {"9223372036854775807", Outcome::value, ""},
    {"0.333333333333333333333", Outcome::value, ""},
    // Trailing zeros keep the exponent of the one-step conversion within its exact powers.
    {".300000000000000000E43", Outcome::value, ""},
    {"1e5000", Outcome::tooLarge, ""},
    {"-1e5000 1", Outcome::tooLarge, " 1"},
    {"", Outcome::bad, ""},
    {"   ", Outcome::bad, ""},
    {"abc", Outcome::bad, "abc"},
    {"/4", Outcome::bad, "/4"},
    {"-", Outcome::bad, ""},
    {"+-1", Outcome::bad, "-1"},
    {".", Outcome::bad, ""},
    {"+.e1", Outcome::bad, "e1"},
    {".e5", Outcome::bad, "e5"},
    {"1e", Outcome::bad, ""},
    {"1e+", Outcome::bad, ""},
    {"1e-\n", Outcome::bad, "\n"},
    {"1ex", Outcome::bad, "x"},
    {"1e.5", Outcome::bad, ".5"},
    {"inf", Outcome::bad, "inf"},
    {"nan", Outcome::bad, "nan"},
};
INSTANTIATE_TEST_SUITE_P(Forms, Reading, testing::ValuesIn(formCases));

std::string decimalOf(const mpz_class& n) { return n.get_str(10); }

// Numbers whose value turns on a digit far down: the halfway points of the
// format, at its top and its bottom, typed exactly and then nudged by one
// digit thousands of places on, beyond the digits the reader keeps.
std::vector<ReadCase> longCases() {
    // The largest value plus half a unit: (2^65 - 1) * 2^16319. From it on
    // the value is too large; just below it, it is the largest value.
    const mpz_class top = ((mpz_class(1) << 65) - 1) << 16319;
    const std::string topText = decimalOf(top);
    // Half the smallest subnormal, 2^-16446 = 5^16446 / 10^16446: a tie,
    // which goes to zero; anything above it goes to the smallest subnormal.
    mpz_class five;
    mpz_ui_pow_ui(five.get_mpz_t(), 5, 16446);
    const std::string fives = decimalOf(five);
    const std::string tie = "0." + std::string(16446 - fives.size(), '0') + fives;
    const std::string zeros(20000, '0');
    return {
        {topText + " ", Outcome::tooLarge, " "},
        {decimalOf(top - 1) + " ", Outcome::value, " "},
        {"0." + topText + "e" + std::to_string(topText.size()), Outcome::tooLarge, ""},
        {tie, Outcome::value, ""},
        {tie + zeros, Outcome::value, ""},
        {tie + zeros + "1", Outcome::value, ""},
        {"-" + tie + zeros + "1", Outcome::value, ""},
        {"0." + zeros + "1" + zeros, Outcome::value, ""},
        {"1" + zeros + "e-20000", Outcome::value, ""},
        {"1" + zeros + zeros + "x", Outcome::tooLarge, "x"},
        {"0000" + zeros + "." + zeros + "25", Outcome::value, ""},
    };
}
INSTANTIATE_TEST_SUITE_P(Long, Reading, testing::ValuesIn(longCases()));

// The one-step conversion holds for powers of ten up to 10^27, the largest
// exact in the format; from 10^28 on a product or quotient is rounded twice.
// Significands of 17 to 19 digits at the edge, on both sides of it: the
// nearest value, as the exact reference and (where long double is the
// format) the standard extraction have it.
TEST(ExactPowers, EdgeOfTheOneStepConversion) {
    std::mt19937_64 rng(27);
    std::vector<std::string> texts = {"61860682946631314e-28", "81926529107260951e-28",
                                      "9999999999999999999e27", "9999999999999999999e-28",
                                      "10000000000000000000e-28"};
    for (const int exponent : {-28, -27, 27, 28}) {
        for (const int digits : {17, 18, 19}) {
            for (int i = 0; i < 200; ++i) {
                std::string significand = std::to_string(rng() % 9 + 1);
                while (significand.size() < static_cast<std::size_t>(digits))
                    significand += std::to_string(rng() % 10);
                texts.push_back(significand + "e" + std::to_string(exponent));
            }
        }
    }
    for (const std::string& text : texts) {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        kelmora::Extended v;
        ASSERT_FALSE(kelmora::readValue(in, v).fail()) << text;
        EXPECT_EQ(kelmora::partsOf(v), nearestOf(text)) << text;
#if !KELMORA_SOFT_EXTENDED
        std::istringstream theirs(text);
        theirs.imbue(std::locale::classic());
        long double standard = 0;
        theirs >> standard;
        EXPECT_EQ(v.v, standard) << text;
#endif
    }
}

}  // namespace
