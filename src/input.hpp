// Text from a stream buffer in pieces, for the reader: a window on what has
// arrived and is not yet consumed. Nothing else reads the stream buffer, so
// what the window holds stays for the next read.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <streambuf>
#include <string_view>

#include "decimal.hpp"

namespace kelmora {

struct Input {
    std::streambuf* source = nullptr;
    std::ostream* flushFirst = nullptr;  // flushed before each read of a number or a line, if set
    char space[1 << 14];
    std::size_t at = 0;
    std::size_t end = 0;
    bool ended = false;  // the source has no more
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
