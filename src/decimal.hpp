// Decimal numbers as plain values: the text of a number as it was typed,
// bounded in size, and the short form most typed numbers take.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelmora {

// A decimal number as read: value = (negative ? -1 : 1) * 0.d1d2d3... * 10^exponent,
// where d1 is the first non-zero digit typed. Only the first maxDigits
// significant digits are kept; `dropped` tells whether a non-zero digit came
// after them. The nearest extended value of any text is decided by its first
// 11,520 or so significant digits and whether anything non-zero follows (the
// format's halfway points have no more digits than that), so this loses
// nothing. With no digit kept (count 0) the value is a zero.
struct DecimalText {
    static constexpr std::size_t maxDigits = 12000;
    // Exponents beyond this make every non-zero value an infinity or a zero.
    static constexpr std::int64_t exponentLimit = 100000;

    bool negative = false;
    std::size_t count = 0;
    char digits[maxDigits];  // '1'..'9' first, then '0'..'9'
    bool dropped = false;
    std::int64_t exponent = 0;     // within +-exponentLimit
    bool exponentClamped = false;  // a non-zero number's exponent lay beyond that and was clamped
};

// The longest text textOf writes.
constexpr std::size_t maxTextSize = DecimalText::maxDigits + 32;

// Writes the number as "[-]DIGITS[1]e[-]EXP" followed by a NUL, for a
// correctly rounding conversion; a dropped non-zero digit becomes a final 1,
// which rounds as any non-zero remainder would. The text has no decimal point,
// so every locale's conversion reads it alike. Returns the length.
std::size_t textOf(const DecimalText& t, char (&out)[maxTextSize]);

// value = (negative ? -1 : 1) * digits * 10^exponent, with no trailing zero in
// digits (zero is digits 0, exponent 0).
struct Decimal {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};

// The value of n digits ('0' to '9'), n at most 19, so that it fits.
std::uint64_t valueOfDigits(const char* digits, std::size_t n);

// Powers of ten up to 10^27 are exact in the extended format: 10^27 = 5^27 * 2^27, 5^27 < 2^64.
constexpr int exactPowers = 27;

// The text as a decimal, when it has at most 19 digits and its exponent is
// within +-exactPowers: both factors are then exact in the extended format,
// and one rounded multiplication or division gives the nearest value
// (Clinger's fast path). Most typed numbers are such. The digits keep their
// trailing zeros: moved into the exponent, they could take it past
// exactPowers. False otherwise.
bool shortForm(const DecimalText& t, Decimal& out);

}  // namespace kelmora
