// Numbers and fractions as typed: what the reader gives the answer path,
// whichever source they came from (the dialogue, a line, a word on the
// command line). Plain values, bounded in size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal.hpp"
#include "extended.hpp"

namespace kelmora {

// The text a number or word was read from, for a message: its first bytes,
// and whether more followed.
struct Quote {
    static constexpr std::size_t maxSize = 60;
    char bytes[maxSize] = {};
    std::size_t size = 0;
    bool cut = false;
};

inline void addTo(Quote& q, char c) {
    if (q.size < Quote::maxSize) {
        q.bytes[q.size++] = c;
    } else {
        q.cut = true;
    }
}

// Appends what `more` holds; once either is cut, so is q.
inline void addTo(Quote& q, const Quote& more) {
    if (q.cut) return;
    const std::size_t n = std::min(more.size, Quote::maxSize - q.size);
    std::memcpy(q.bytes + q.size, more.bytes, n);
    q.size += n;
    q.cut = more.cut || n < more.size;
}

// How a number was written, beyond its digits.
enum class Form : unsigned char {
    plain,      // 12, -0.5, 1.5e3
    repeating,  // 0.1(6): the digits in parentheses repeat for ever
    vulgar,     // ½, or a whole number and one: 1½
};

// The vulgar fraction characters, in code point order, and the fractions
// they stand for.
struct Vulgar {
    char32_t codePoint;
    unsigned char num;
    unsigned char den;
};
inline constexpr Vulgar vulgars[] = {
    {U'\u00BC', 1, 4},  {U'\u00BD', 1, 2}, {U'\u00BE', 3, 4}, {U'\u2150', 1, 7}, {U'\u2151', 1, 9},
    {U'\u2152', 1, 10}, {U'\u2153', 1, 3}, {U'\u2154', 2, 3}, {U'\u2155', 1, 5}, {U'\u2156', 2, 5},
    {U'\u2157', 3, 5},  {U'\u2158', 4, 5}, {U'\u2159', 1, 6}, {U'\u215A', 5, 6}, {U'\u215B', 1, 8},
    {U'\u215C', 3, 8},  {U'\u215D', 5, 8}, {U'\u215E', 7, 8},
};

// One number as typed.
struct Number {
    DecimalText text;  // its digits; for a repeating decimal all of them, the repeating ones last
    Form form = Form::plain;
    bool percent = false;          // followed by %: a hundredth of the number
    bool whole = false;            // digits alone, with a sign or not: no point, exponent, % or vulgar
    bool signTyped = false;        // begins with a sign
    std::int64_t places = 0;       // repeating: the digits typed after the point, the repeating ones included
    std::int64_t repeating = 0;    // repeating: the digits in parentheses
    bool repeatZero = false;       // repeating: every digit in parentheses is 0, so that nothing repeats
    std::int64_t significant = 0;  // the digits typed from the first that is not 0 to the last
    unsigned char vulgar = 0;      // vulgar: its index in `vulgars`
    bool valued = false;           // `value` holds the number's nearest extended value
    Extended value;                //
    Quote quote;                   // the number's text, for a message
};

// Whether the number has no reading in the extended format: it is answered
// exactly.
inline bool exactOnly(const Number& n) { return n.form != Form::plain || n.percent; }

// How the numbers of a fraction make it up.
enum class Shape : unsigned char {
    pair,        // numbers[0] over numbers[1]: two numbers, or P/Q (or P:Q, a ratio)
    single,      // numbers[0] over 1: one number alone, a vulgar fraction, 1½
    mixed,       // numbers[0] and the proper fraction numbers[1]/numbers[2], over 1: 1 3/4
    expression,  // arithmetic, worked out already: see expression.hpp
};

struct Expression;

// A fraction as typed, from any source.
struct Typed {
    Shape shape = Shape::pair;
    bool ratio = false;  // a pair typed as P:Q, answered as one
    Number numbers[3];
    Quote fraction;                          // mixed: its fraction as typed
    const Expression* expression = nullptr;  // expression: the one that was worked out
};

}  // namespace kelmora
