// Reading a number typed in plain or exponent notation, as the formatted
// extraction of a long double reads it in the classic locale: the same
// characters consumed and left, the same nearest value, the same failures and
// stream state. Unlike that extraction it keeps no more of a number than its
// value can depend on, so no input, however long, makes it hold more memory.
#pragma once

#include <iosfwd>
#include <string_view>

#include "decimal.hpp"
#include "extended.hpp"

namespace kelmora {

// Skips white space (flushing the tied stream first, as any formatted read
// does), then consumes the longest prefix that can continue a number:
// [+-] digits [. digits] [(e|E) [+-] digits], with the exponent mark taken only
// after a digit. Fails (failbit, v = 0) when that prefix holds no digit or ends
// in an exponent mark with no digit after it, and (failbit, v = the largest
// value with the sign) when the nearest value is an infinity. A value below
// the format's range is read as a subnormal or a zero. Sets eofbit when the
// input ended while reading.
std::istream& readValue(std::istream& in, Extended& v);

// The same, keeping the number as typed in t (see DecimalText), for the exact
// arithmetic: its sign, its first significant digits, whether a non-zero digit
// followed them, and its exponent. t is left as it was only when the read
// fails at once (an earlier failure, or no input left after the white space);
// otherwise it is rewritten, and holds no number when the read fails.
std::istream& readValue(std::istream& in, Extended& v, DecimalText& t);

// Reads a number as typed into t, as readValue does, without converting it to
// the extended format: no value is too large, so it fails only where the text
// is not a number.
std::istream& readDecimal(std::istream& in, DecimalText& t);

// Whether the whole of `word` reads as one number as typed, kept in t (a
// word on the command line, say).
bool readWord(std::string_view word, DecimalText& t);

}  // namespace kelmora
