// Standard input at a terminal without the line editor (TERM=dumb or unknown,
// a locale that is not UTF-8): each line read as the terminal's own line
// discipline reads it, with its echo and its keys (erase, word erase, kill,
// Ctrl-V, end of input, reprint), but by the program, out of the terminal's
// canonical mode: there a line holds at most 4,095 bytes, and a longer one is
// cut; here a line of any length reaches the reader whole (in pieces of at
// most `longestHeld` bytes, beyond which the erase keys reach no further back).
#pragma once

#include <termios.h>

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

#include "console.hpp"

namespace kelmora {

class TerminalLine : public std::streambuf {
public:
    static constexpr std::size_t longestHeld = 1 << 16;

    // The prompt is the text written to `out` since its last line end: it is
    // written before each read, and where it ends is where the line starts.
    explicit TerminalLine(OutBuf& out);
    ~TerminalLine() override;
    TerminalLine(const TerminalLine&) = delete;
    TerminalLine& operator=(const TerminalLine&) = delete;

    // False when standard input is no terminal, or one not in canonical mode
    // (then read as it is).
    bool ready() const { return holding_; }

protected:
    int_type underflow() override;

private:
    bool on(tcflag_t flag) const;
    bool key(unsigned char byte, cc_t which) const;
    bool take(unsigned char byte);
    std::size_t columnsOf(std::size_t end) const;
    std::size_t lastStart() const;
    void eraseLast();
    void eraseWord();
    void kill();
    void reprint();
    void hand();
    void echo(std::string_view text);
    void echoByte(unsigned char byte);
    void flushEcho();
    bool readByte(unsigned char& byte);

    OutBuf& out_;
    bool holding_ = false;
    int echoFd_ = -1;         // the terminal, for the echo
    termios settings_{};      // the terminal's settings as found: its line discipline's keys and echo
    termios own_{};           // a byte at a time, no echo
    termios quoting_{};       // after Ctrl-V: the next key as it is (no signal, no flow control)
    std::string line_;        // the line so far, as typed
    std::string given_;       // the line handed to the reader
    std::string echoed_;      // echo not yet written
    std::size_t column_ = 0;  // the terminal's column where the line starts
    bool literal_ = false;    // the next key is text (after Ctrl-V)
    bool hungUp_ = false;     // the terminal is gone
};

}  // namespace kelmora
