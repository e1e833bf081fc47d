// Reading numbers and fractions as people type them: the grammar, written
// once, and the one reader of it.
//
// The reader works on a range of characters, as std::from_chars does: it
// consumes what continues what it is reading and returns where it stopped;
// the state it keeps says why. A range may end in the middle of a number, and
// the next range continues it, so text of any length is read piece by piece in
// the same bounded memory: of a number only its first 12,000 significant
// digits are kept, and whether a non-zero digit followed (see DecimalText).
//
// The grammar. A number, as the dialogue reads it at its prompts:
//
//   number   = [sign] digits ["." [digits]] [exponent]     12  -0.5  1.  +3
//            | [sign] "." digits [exponent]                 .5  -.25e1
//   sign     = "+" | "-"
//   exponent = ("e" | "E") [sign] digits                   1.5e3  2E-7
//
// A character is consumed only while it can continue a number, and nothing
// consumed is given back: the exponent mark is taken after a digit, together
// with a sign right after it, so "1e" and "1e+" are consumed whole and are not
// numbers. What stops a number stays unread: "3/4" at the prompt reads 3 and
// leaves "/4".
//
// Beyond the dialogue, a line of --answers and a word on the command line are
// read in UTF-8 with these forms as well:
//
//   sign       = "+" | "-" | "−"                           −0.5 (U+2212, the minus sign)
//   repeating  = [sign] [digits] "." [digits] "(" digits ")"
//                                                          0.(3)  0.1(6)  -2.(142857)  .(9)
//              the digits in parentheses repeat for ever; no exponent
//   percentage = (number | repeating) "%"                  37.5%  12.(3)%
//   part       = number | repeating
//   fraction   = part ("/" | "⁄") part                     3/4  -3/4  1.5/2.25  1e3/7  0.(3)/2
//              the two numbers are the numerator and the denominator, with
//              no space between (U+2044, the fraction slash, as "/")
//   vulgar     = [sign] [digits] V                         ½  -¾  1½ (one and a half)
//              V one of ¼ ½ ¾ ⅐ ⅑ ⅒ ⅓ ⅔ ⅕ ⅖ ⅗ ⅘ ⅙ ⅚ ⅛ ⅜ ⅝ ⅞
//   word       = number | repeating | percentage | fraction | vulgar
//
// Words are separated by white space: blanks and tabs, and any of "\v\f\r"
// (so a line may end in CR LF); on the command line a line end too. A line
// holds one fraction:
//
//   line  = blank                                          nothing, or white space
//         | word                                           one number (over 1) or one fraction
//         | word word                                      a numerator and a denominator: 12 18
//         | whole whole "/" whole                          a mixed number: 1 3/4  -1 3/4
//         | whole V                                        a mixed number: 1 ½
//         | ratio                                          1920:1080
//         | expression                                     1/3 + 1/6
//   whole = [sign] digits                                  12  -1
//   ratio = part ":" part                                  16:9  1.5:2
//              the fraction P/Q, answered as a ratio (16:9, never 16/9)
//
// In "word word" each word is one number (a number, repeating decimal or
// percentage). In a mixed number the fraction's two parts are digits alone.
//
// An expression is arithmetic on the words, done exactly, with the usual
// precedence:
//
//   expression = product {("+" | "-" | "−") product}        1/3 + 1/6   3 - 1 3/4   1+2
//   product    = signed {("*" | "×" | "·" | "/" | "÷") signed}
//                                                          2/3 * 3/4   2/3 / 3/4   3 ÷ 4
//   signed     = {"+" | "-" | "−"} power                   -2^2 (= -4)   - (1 + 2)
//   power      = primary ["^" signed]                      2^10   (2/3)^-2   2^3^2 (= 2^9)
//   primary    = term | "(" expression ")"                 (1 + 2) * 3
//   term       = word | mixed number                       0.5  37.5%  0.(3)  ½  3/4  1 3/4
//
// "^" binds tightest, from the right, and its exponent is a whole number (or
// an expression worth one). Where it meets the words:
// - "/" with a number right on both sides is a fraction's bar, so that 3/4 is
//   one term; with white space or a parenthesis beside it, after a term that
//   is not a number, or after another such bar, it divides: 3 / 4, 1/(2 + 3),
//   (1 + 2)/3, 1/2/3 (= (1/2)/3), 8/2/2/2 (= ((8/2)/2)/2).
// - A fraction P/Q or a mixed number right beside "^" is refused as unclear:
//   (2/3)^2 or 2 / 3^2 says which is meant.
// - A sign at the start of a word is its number's, so that a line of two
//   numbers is still a pair (12 -18 is -2/3); in an expression, a signed
//   number right after a term is added or subtracted (1 + 2 -3 is 0).
// - A mixed number is a whole number and then, after white space, a proper
//   fraction of whole numbers or a vulgar fraction alone: 1 3/4 + 2 5/8.
// - Operators need no white space: 1/3+1/6, (2/3)^3, 2*-3. A line is an
//   expression once it holds an operator or a parenthesis (or more words than
//   a fraction has).
// - A ratio is never part of an expression.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "decimal.hpp"
#include "expression.hpp"
#include "extended.hpp"
#include "refusal.hpp"
#include "typed.hpp"

namespace kelmora {

// One number being read, a character at a time.
struct NumberScan {
    enum class At : unsigned char {
        begin,     // nothing yet
        sign,      // a sign
        whole,     // digits before any point
        point,     // a point with no digit before it, and none after it yet
        fraction,  // after the point, with a digit somewhere
        mark,      // the exponent mark
        markSign,  // the exponent mark and its sign
        exponent,  // the exponent's digits
        repeat,    // in the parentheses
        closed,    // after them
    };
    At at = At::begin;
    bool forms = false;    // the forms beyond the dialogue's (a repeating decimal)
    bool stopped = false;  // a character came that cannot continue the number
    bool signTyped = false;
    bool sawDigit = false;
    bool afterPoint = false;
    std::int64_t wholeDigits = 0;      // significant digits before the point
    std::int64_t zerosAfterPoint = 0;  // zeros between the point and the first significant digit
    std::int64_t places = 0;           // digits after the point
    std::int64_t repeating = 0;        // digits in the parentheses
    bool repeatNonZero = false;        // one of them is not 0
    bool exponentNegative = false;
    std::int64_t exponent = 0;  // as typed after the mark
    DecimalText* text = nullptr;
};

// Starts reading a number into t; `forms` allows a repeating decimal.
void startNumber(NumberScan& s, DecimalText& t, bool forms);

// Consumes the characters of [first, last) that continue the number and
// returns where it stopped: at `last`, or, with s.stopped set, at the first
// character that cannot continue it.
const char* scanNumber(const char* first, const char* last, NumberScan& s);

// Whether what was consumed is a number; then its text is complete.
bool endNumber(NumberScan& s);

// Consumes c if it can continue the number; false otherwise.
bool scanChar(NumberScan& s, char c);

// Completes the text of the digits read, as endNumber does, for a number that
// goes on as a vulgar fraction (1½).
void placeDigits(NumberScan& s);

// What a line (or a word on the command line) held.
struct LineRead {
    enum class Kind : unsigned char {
        blank,     // nothing but white space
        fraction,  // one fraction, in the Typed that was read into
        refused,   // see `refusal`
    };
    Kind kind = Kind::blank;
    bool one = false;  // one word meant as one number (no "/" or vulgar fraction in it): on the
                       // command line it pairs with the next word
    Refusal refusal;
};

// One line being read.
struct LineScan {
    enum class Word : unsigned char {
        first,       // in an operand's first number, or before it (where an operator may stand)
        afterFirst,  // it has ended; "%", "/" or ":" may follow
        second,      // in the number after "/" or ":"
        done,        // the operand, or a ")", is complete: an operator or the word's end may follow
        bad,         // not a word of the grammar: consumed to its end
    };
    enum class Kind : unsigned char { one, fraction, vulgar, ratio };
    // A word read whole before the line is known to be an expression.
    struct Kept {
        Kind kind = Kind::one;
        bool lone = false;  // a vulgar fraction with nothing before it
        int slot = 0;       // its first number
        Quote lead;         // the white space before it
        Quote text;         // its text
    };
    Typed* typed = nullptr;
    Expression* expression = nullptr;
    NumberScan number;
    bool inWord = false;
    bool wholeRange = false;  // a line end is white space: the range is one line
    bool ended = false;       // the line end was consumed
    Word word = Word::first;
    unsigned char pending[3] = {};  // bytes of a UTF-8 character begun
    unsigned char pendingCount = 0;
    unsigned char pendingNeed = 0;
    int words = 0;                  // words begun, counted up to 4
    int slot = 0;                   // the number being read: typed->numbers[slot]
    int operandSlot = 0;            // the operand's first number
    bool operandOpen = false;       // an operand is being read, or is read and not yet taken
    bool lone = false;              // it is a vulgar fraction with nothing before it
    bool ratio = false;             // it is P:Q
    bool fractionMark = false;      // the word has a "/", a ":" or a vulgar fraction
    std::int64_t wordBytes = 0;     // bytes of the word read
    std::int64_t numberStart = 0;   // where in the word the number being read began
    std::size_t numberHeld = 0;     // bytes of it held in its quote
    std::int64_t operandStart = 0;  // where in the word the operand began
    Quote operand;                  // its bytes, as far as they are held
    Quote bar;                      // the "/" or ":" after its first number
    bool slashes = false;           // the operand follows a "/" that divides, with nothing around it
    Quote gap;                      // the white space since the last word or token
    Kept kept[2];                   // the first two words, until the line is an expression
    Quote quotes[4];                // the first three words, and the word being read after them
    bool calculating = false;       // the line is an expression: its terms go to `expression`
    bool operators = false;         // an operator or a parenthesis was typed
    bool holding = false;           // a whole number waits, which a fraction after it makes mixed
    Term held;                      // that number
    Term term;                      // the term being given
    bool failed = false;
    Refusal refusal;  // the first word that is not a word of the grammar
};

// White space, as the grammar has it: a blank, a tab, "\v\f\r" and a line end.
inline constexpr std::string_view whiteSpace = " \t\v\f\r\n";

// Whether c is white space: the same set, tested without a search (the
// control characters from tab to carriage return are contiguous).
constexpr bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static_assert(
    [] {
        for (int c = -128; c < 128; ++c)
            if (isWhiteSpace(static_cast<char>(c)) !=
                (whiteSpace.find(static_cast<char>(c)) != std::string_view::npos))
                return false;
        return true;
    }(),
    "isWhiteSpace tells the characters of whiteSpace");

// A word without the white space around it.
std::string_view trimmed(std::string_view word);

// Starts reading a line into t, an expression's arithmetic done in e (with
// its working written to `working`, if given). A word of the command line is
// read as a line whose line ends are white space like any other
// (`wholeRange`): the range is all of it.
void startLine(LineScan& s, Typed& t, Expression& e, Working* working = nullptr, bool wholeRange = false);

// Consumes [first, last) up to and including a line end, and returns where it
// stopped: with s.ended set, just after the line end; otherwise at `last`.
const char* scanLine(const char* first, const char* last, LineScan& s);

// What the line held, once its line end, or the end of the input, came.
LineRead endLine(LineScan& s);

// The dialogue's number from a stream, as the formatted extraction of a long
// double reads it in the classic locale: the same characters consumed and
// left, the same nearest value, the same failures and stream state. Skips
// white space (flushing the tied stream first), then reads a number. Fails
// (failbit, v = 0) when what was consumed is not a number, and (failbit, v =
// the largest value with the sign) when the nearest value is an infinity. A
// value below the format's range is read as a subnormal or a zero. Sets
// eofbit when the input ended while reading.
std::istream& readValue(std::istream& in, Extended& v);

// The same, keeping the number as typed in t, for the exact arithmetic. t is
// left as it was only when the read fails at once (an earlier failure, or no
// input left after the white space).
std::istream& readValue(std::istream& in, Extended& v, DecimalText& t);

// The same without converting to the extended format: it fails only where the
// text is not a number.
std::istream& readDecimal(std::istream& in, DecimalText& t);

}  // namespace kelmora
