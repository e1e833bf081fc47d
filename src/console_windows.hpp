// The standard streams on Windows: what the system's read and write are for
// the program there (console.hpp's systemRead and systemWrite), and the
// command line in UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace kelmora {

// Whether the descriptor's handle (0, 1 or 2) is a console. A file, a pipe
// or NUL is not (the C library's _isatty says yes to NUL).
bool isConsole(int fd);

// UTF-16 text (the command line) in UTF-8.
std::string utf8Of(const wchar_t* text);

// What a console delivers, as UTF-16, turned into the bytes the reader takes:
// UTF-8, with a Ctrl-Z that begins a line (Ctrl-Z, then Enter) as the end of
// the input. A surrogate pair split between two reads is joined.
struct ConsoleText {
    static constexpr std::size_t maxUnits = 1024;  // at most this many units a call

    wchar_t held = 0;       // the first half of a surrogate pair, from the last read
    bool lineStart = true;  // the next unit begins a line

    // Converts `count` units (at most maxUnits) into `out`, which holds at
    // least 3 * (count + 1) bytes. Returns the number of bytes, or -1 at the
    // end of the input.
    long toUtf8(const wchar_t* units, std::size_t count, char* out);
};

}  // namespace kelmora
