// Text from a stream buffer in pieces, for the reader: a window on what has
// arrived and is not yet consumed. Nothing else reads the stream buffer, so
// what the window holds stays for the next read.
//
// Input that begins with a UTF-16 byte-order mark (FF FE, little-endian, as
// PowerShell's ">" and Notepad's "Unicode" write; or FE FF, big-endian) is
// UTF-16: it reaches the window as the same text in UTF-8, without the mark,
// converted a piece at a time in the same bounded memory. Any other input
// reaches it as its bytes are.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <streambuf>
#include <string_view>

#include "decimal.hpp"

namespace kelmora {

// UTF-16 turned into UTF-8 piece by piece: a unit, or a surrogate pair, split
// between two pieces is joined. A unit that is no character, a lone surrogate,
// becomes bytes that are no UTF-8 character, to be refused as any such byte
// is: its value in UTF-8's three-byte form (ED A0 80 to ED BF BF); and so does
// half a unit at the end of the input (its byte in an overlong two-byte form,
// C0 80 to C3 BF).
struct Utf16 {
    bool bigEndian = false;
    bool oddHeld = false;  // the first byte of a unit has come, in `odd`
    unsigned char odd = 0;
    char16_t high = 0;  // a high surrogate, waiting for its low one
};

// Converts n bytes into `out`, which holds at least 3 * (n / 2 + 1) bytes;
// returns how many it wrote. What ends a unit or a pair that has not come
// whole is held.
std::size_t toUtf8(Utf16& u, const unsigned char* bytes, std::size_t n, char* out);

// At the end of the input: what is held, as bytes that are no character, into
// `out`, which holds at least 5 bytes; returns how many.
std::size_t finishUtf8(Utf16& u, char* out);

enum class Encoding : unsigned char {
    unknown,  // nothing read yet
    bytes,    // as they are (UTF-8, or any other bytes)
    utf16,    // UTF-16, turned into UTF-8
};

struct Input {
    std::streambuf* source = nullptr;
    std::ostream* flushFirst = nullptr;  // flushed before each read of a number or a line, if set
    char space[1 << 14];
    std::size_t at = 0;
    std::size_t end = 0;
    bool ended = false;  // the source has no more

    // The first read, and UTF-16, go through here on their way to `space`.
    Encoding encoding = Encoding::unknown;
    Utf16 utf16;
    bool sourceEnded = false;
    unsigned char raw[1 << 12];                // as read
    char converted[3 * (sizeof raw / 2 + 1)];  // in UTF-8, not yet in `space`
    std::size_t convertedAt = 0;
    std::size_t convertedEnd = 0;
};

inline std::string_view window(const Input& in) { return {in.space + in.at, in.end - in.at}; }

inline void consume(Input& in, std::size_t n) { in.at += n; }

// Brings more text into an empty window, waiting for it as the source does
// (which shows whatever it is asked to show first). False at the end of the
// input.
bool fill(Input& in);

// Brings the window to at least n bytes (n at most the room it has), waiting
// for them. False when the input ends first.
bool fillTo(Input& in, std::size_t n);

// Skips a UTF-8 byte-order mark at the start of the input, as files written
// by some editors and spreadsheets begin. Waits only while what has come
// could still be one.
void skipByteOrderMark(Input& in);

// Skips white space (" \t\n\v\f\r"), waiting for more as needed. False when the
// input ends first.
bool skipSpace(Input& in);

// Discards up to `most` characters, up to and including a line end.
void discardLine(Input& in, std::size_t most);

// What reading a number at a prompt came to.
enum class Read : unsigned char {
    number,      // t holds it
    notANumber,  // what was consumed is not one
    end,         // the input ended before anything but white space
};

// Skips white space and reads the dialogue's number (see reader.hpp) into t,
// consuming what continues it and leaving the rest. "1e" at the very end is
// still a bad number, not the end.
Read readNumber(Input& in, DecimalText& t);

}  // namespace kelmora
