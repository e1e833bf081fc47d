// The floating-point state the extended arithmetic needs, set at start-up and
// read back: on x86, from any state the process may start in (Windows starts
// it at 53-bit precision, control word 0x27F).
#include <gtest/gtest.h>

#include <cfenv>
#include <ostream>
#include <string>

#include "floating_point.hpp"

namespace {

// 1 + 2^-63 needs the 64-bit significand; 1 + 2^-64 is a tie, to even (1);
// 1 + 2^-64 + 2^-70 is above it, and goes up only when rounding to nearest.
void expectExtendedArithmetic() {
    volatile long double one = 1;
    EXPECT_NE(one + 0x1p-63L, one);
    EXPECT_EQ(one + 0x1p-64L, one);
    EXPECT_EQ(one + (0x1p-64L + 0x1p-70L), one + 0x1p-63L);
}

#if (defined(__x86_64__) || defined(__i386__)) && !KELMORA_SOFT_EXTENDED
// No exception is pending that an unmasked one would raise at once.
void setControlWord(unsigned short word) {
    std::feclearexcept(FE_ALL_EXCEPT);
    __asm__ volatile("fldcw %0" : : "m"(word));
}

struct StartingState {
    const char* name;
    unsigned short word;
};

// Named by its name: printed as bytes, its padding would make the name of
// each case differ from build to build.
void PrintTo(const StartingState& s, std::ostream* os) { *os << s.name; }

class FloatingPoint : public testing::TestWithParam<StartingState> {};

TEST_P(FloatingPoint, IsSetUpFromAnyStartingState) {
    setControlWord(GetParam().word);
    EXPECT_FALSE(kelmora::floatingPointReady());
    EXPECT_TRUE(kelmora::setUpFloatingPoint());
    EXPECT_TRUE(kelmora::floatingPointReady());
    expectExtendedArithmetic();
}

const StartingState startingStates[] = {
    {"Windows53Bits", 0x27F}, {"SinglePrecision", 0x07F},  {"RoundingUp", 0xB7F},
    {"TowardZero", 0xF7F},    {"OverflowUnmasked", 0x377},
};
INSTANTIATE_TEST_SUITE_P(Words, FloatingPoint, testing::ValuesIn(startingStates),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

TEST(FloatingPoint, IsReadyOnceSetUp) {
    EXPECT_TRUE(kelmora::setUpFloatingPoint());
    EXPECT_TRUE(kelmora::floatingPointReady());
#if !KELMORA_SOFT_EXTENDED
    expectExtendedArithmetic();
#endif
}

}  // namespace
