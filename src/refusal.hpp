// Why a fraction is not answered, and the one table of what is said about it
// to each source: the dialogue's complaint, and the message that names the
// word for a line of standard input or a word on the command line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "typed.hpp"

namespace kelmora {

enum class Reason : unsigned char {
    notANumber,         // abc, 1e, 3/x: not a number in any form read here
    tooLarge,           // 1e5000 without --exact: beyond the extended format's range (and --exact answers it)
    tooLargeAnyway,     // 1e100000 without --exact: the same, where --exact does not answer either
    tooManyDigits,      // a non-zero digit beyond the 12,000 kept, where the value as typed is needed
    exponentRange,      // 1e-200000 or 12e99999 as typed: beyond the powers of ten the reader keeps
    zeroDenominator,    // 3 over 0
    noDenominator,      // a number on the command line with no number after it
    notAFraction,       // a line or word that holds numbers, but not one fraction: 1 2 3
    notProper,          // the fraction of a mixed number is not below 1: 1 5/4
    zeroInFormat,       // 1 over 1e-5000 without --exact: a denominator the extended format holds as 0
    noTermBefore,       // "* 2", "()": an operator or ")" with no number before it
    noTermAfter,        // "1 +": an operator with no number after it
    noOperator,         // "1 + 2 3": a number or "(" right after a number
    notClosed,          // "(1 + 2"
    notOpened,          // "1 + 2)"
    zeroDivisor,        // "1 / 0", "1 / (2 - 2)"
    zeroPower,          // "0 ^ -1"
    notWholeExponent,   // "2 ^ 0.5"
    unclear,            // "2/3 ^ 2": a fraction or mixed number beside "^"
    tooLargeResult,     // "2 ^ 100000000": a numerator or denominator that would pass the bound
    tooDeep,            // more terms or operators waiting than the evaluator holds
    ratioInExpression,  // "16:9 + 1"
    loneOperator,       // "+" as a word of the command line by itself
};

// A refusal: the reason, and the text it names.
struct Refusal {
    Reason reason = Reason::notANumber;
    Quote what;
};

// A text as a quote: its first bytes.
Quote quoteOf(std::string_view text);

// The refusal of a number, named by its text.
inline Refusal refusalOf(Reason reason, const Number& n) { return {reason, n.quote}; }

// Each message below is composed whole and handed to the stream in one
// piece, which its buffer writes out whole (console.hpp): a message is never
// torn, not even between two programs appending to one file.

// The dialogue's complaint for the reason, followed by an empty line:
// "don't be stupid ...\n\n".
void writeComplaint(std::ostream& err, Reason reason);

// The number of a line of standard input: the first line's number and how
// many lines came before this one. Their sum may lie beyond 2^64 - 1.
struct LineNumber {
    std::uint64_t first = 1;
    std::uint64_t before = 0;
};

// "kelmora: line 3: 'abc' is not a number", for the line of standard input
// with that number, written exactly at any size.
void writeLineRefusal(std::ostream& err, LineNumber line, const Refusal& r);

// "kelmora: 'abc' is not a number", for a word on the command line; for a
// wrong command line, followed by the line that points to --help.
void writeWordRefusal(std::ostream& err, const Refusal& r, bool pointToHelp = false);

// The line that ends every complaint about the command line.
inline constexpr std::string_view tryHelp = "Try 'kelmora --help' for more information.\n";

// A message being composed, whole, in room of its own (no message comes near
// filling it: a quote is 60 bytes, 240 shown as \xHH).
struct Message {
    static constexpr std::size_t room = 1024;
    char bytes[room];
    std::size_t size = 0;

    Message& operator+=(std::string_view text) {
        const std::size_t n = text.size() < room - size ? text.size() : room - size;
        text.copy(bytes + size, n);
        size += n;
        return *this;
    }
    Message& operator+=(char c) { return *this += std::string_view(&c, 1); }
};

// Appends the quoted text as it may safely be shown on a terminal: printable
// characters as they are, control characters and bytes that begin no UTF-8
// character as \xHH, and "..." where the text was cut.
void appendQuoted(Message& out, const Quote& q);

// Writes a message, composed whole, in one piece.
void writeMessage(std::ostream& err, const Message& message);

}  // namespace kelmora
