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
    notANumber,       // abc, 1e, 3/x: not a number in any form read here
    tooLarge,         // 1e5000 without --exact: beyond the extended format's range
    tooManyDigits,    // a non-zero digit beyond the 12,000 kept, where the value as typed is needed
    exponentRange,    // 1e-200000 or 12e99999 as typed: beyond the powers of ten the reader keeps
    zeroDenominator,  // 3 over 0
    noDenominator,    // a number on the command line with no number after it
    notAFraction,     // a line or word that holds numbers, but not one fraction: 1 2 3
    notProper,        // the fraction of a mixed number is not below 1: 1 5/4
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

// Each message below goes out whole, in one write: it is composed in the
// stream's buffer, which must hold it (a few hundred bytes at most), and the
// stream is flushed once at its end. So a message is never torn, not even
// between two programs appending to one file.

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

// The quoted text as it may safely be shown on a terminal: printable
// characters as they are, control characters and bytes that begin no UTF-8
// character as \xHH, and "..." where the text was cut.
void writeQuoted(std::ostream& out, const Quote& q);

}  // namespace kelmora
