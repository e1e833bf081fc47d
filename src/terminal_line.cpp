#include "terminal_line.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <numeric>
#include <string_view>

#include "terminal.hpp"

namespace kelmora {
namespace {

constexpr std::size_t tabStop = 8;

bool isControlByte(unsigned char b) { return b < 0x20 || b == 0x7F; }

// The terminal opened for writing, for the echo, which goes to the terminal
// whatever standard output is.
int openEcho() {
    char name[256];
    if (ttyname_r(STDIN_FILENO, name, sizeof name) != 0) return -1;
    return open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// The terminal's column after the byte b, echoed (a control character as
// ^X, when `controls` says so) from `column`: a Tab to the next tab stop, the
// bytes after the first of a UTF-8 character (when `utf8` says the terminal
// reads that) none.
std::size_t after(std::size_t column, unsigned char b, bool utf8, bool controls) {
    if (b == '\t') return (column / tabStop + 1) * tabStop;
    if (isControlByte(b)) return column + (controls ? 2 : 0);
    return column + (utf8 && (b & 0xC0) == 0x80 ? 0 : 1);
}

bool waiting(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

}  // namespace

TerminalLine::TerminalLine(OutBuf& out) : out_(out) {
    termios found{};
    if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &found) != 0 || (found.c_lflag & ICANON) == 0)
        return;
    echoFd_ = openEcho();
    if (echoFd_ < 0) return;
    if (!terminal::hold(STDIN_FILENO)) {
        close(echoFd_);
        echoFd_ = -1;
        return;
    }
    atStop(&terminal::restore);
    holding_ = true;
    settings_ = terminal::found();
    // A byte at a time, echoed here: what is typed while the program works
    // shows once, when its line is read, as with the line editor.
    own_ = settings_;
    own_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    own_.c_cc[VMIN] = 1;
    own_.c_cc[VTIME] = 0;
    quoting_ = own_;
    quoting_.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    quoting_.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &own_) != 0) {
        holding_ = false;
        terminal::release();
        atStop(nullptr);
        return;
    }
    terminal::noteOwn();
}

TerminalLine::~TerminalLine() {
    if (echoFd_ >= 0) close(echoFd_);
    if (!holding_) return;
    terminal::release();
    atStop(nullptr);
}

bool TerminalLine::on(tcflag_t flag) const { return (settings_.c_lflag & flag) != 0; }

// Whether the byte is the terminal's key `which` (VERASE, VKILL, ...), when
// that key is set.
bool TerminalLine::key(unsigned char byte, cc_t which) const {
    const cc_t c = settings_.c_cc[which];
    return c != _POSIX_VDISABLE && byte == c;
}

// The column the echo of line_[0, end) ends in.
std::size_t TerminalLine::columnsOf(std::size_t end) const {
    const bool utf8 = (settings_.c_iflag & IUTF8) != 0;
    return std::accumulate(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(end), column_,
                           [&](std::size_t column, char c) {
                               return after(column, static_cast<unsigned char>(c), utf8, on(ECHOCTL));
                           });
}

void TerminalLine::echo(std::string_view text) { echoed_ += text; }

// A byte echoed as the terminal echoes it: a control character but Tab and
// line feed as ^X.
void TerminalLine::echoByte(unsigned char byte) {
    if (!on(ECHO)) return;
    if (isControlByte(byte) && byte != '\t' && byte != '\n' && on(ECHOCTL)) {
        echoed_ += '^';
        echoed_ += static_cast<char>(byte ^ 0x40);
    } else {
        echoed_ += static_cast<char>(byte);
    }
}

void TerminalLine::flushEcho() {
    std::size_t done = 0;
    while (done < echoed_.size()) {
        const ssize_t n = ::write(echoFd_, echoed_.data() + done, echoed_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{echoFd_, POLLOUT, 0};
            poll(&p, 1, -1);
        } else if (n == 0 || errno != EINTR) {
            stop("write", n == 0 ? EIO : errno);
        }
    }
    echoed_.clear();
}

// The start of the last character of the line: of its bytes, in UTF-8
// (IUTF8), as the terminal erases it.
std::size_t TerminalLine::lastStart() const {
    std::size_t start = line_.size() - 1;
    if ((settings_.c_iflag & IUTF8) != 0)
        while (start > 0 && (static_cast<unsigned char>(line_[start]) & 0xC0) == 0x80)
            --start;
    return start;
}

// The erase key: the last character, and its echo (a Tab with backspaces,
// as the terminal erases it).
void TerminalLine::eraseLast() {
    if (line_.empty()) return;
    const std::size_t start = lastStart();
    if (on(ECHO)) {
        if (on(ECHOE)) {
            const std::size_t columns = columnsOf(line_.size()) - columnsOf(start);
            for (std::size_t i = 0; i < columns; ++i)
                echo(line_[start] == '\t' ? "\b" : "\b \b");
        } else {
            echoByte(settings_.c_cc[VERASE]);
        }
    }
    line_.erase(start);
}

// The word erase key: back over what is no word, then over a word (letters,
// digits and _), as the Linux terminal erases.
void TerminalLine::eraseWord() {
    bool word = false;
    while (!line_.empty()) {
        const auto c = static_cast<unsigned char>(line_[lastStart()]);
        if (c < 0x80 && (std::isalnum(c) != 0 || c == '_')) {
            word = true;
        } else if (word) {
            break;
        }
        eraseLast();
    }
}

// The kill key: the whole line, erased from the screen as the terminal
// erases it (ECHOKE), or the key echoed and a new line begun (ECHOK).
void TerminalLine::kill() {
    if (on(ECHO) && on(ECHOK) && on(ECHOKE) && on(ECHOE)) {
        while (!line_.empty())
            eraseLast();
        return;
    }
    line_.clear();
    if (!on(ECHO)) return;
    echoByte(settings_.c_cc[VKILL]);
    if (on(ECHOK)) {
        echo("\n");
        column_ = 0;
    }
}

// The reprint key: the key, and the line again on a row of its own.
void TerminalLine::reprint() {
    echoByte(settings_.c_cc[VREPRINT]);
    echo("\n");
    column_ = 0;
    for (const char c : line_)
        echoByte(static_cast<unsigned char>(c));
}

// The line so far handed to the reader; the next one starts where it ended.
void TerminalLine::hand() {
    const bool ended = !line_.empty() && line_.back() == '\n';
    column_ = ended ? 0 : columnsOf(line_.size());
    given_.swap(line_);
    line_.clear();
}

// One byte typed: true when it ends the line, or the input.
bool TerminalLine::take(unsigned char byte) {
    if (literal_) {  // after Ctrl-V, as it is
        literal_ = false;
        line_ += static_cast<char>(byte);
        echoByte(byte);
    } else if (on(IEXTEN) && key(byte, VLNEXT)) {
        literal_ = true;
        if (on(ECHO) && on(ECHOCTL)) echo("^\b");
        return false;
    } else if (byte == '\n' || key(byte, VEOL) || (on(IEXTEN) && key(byte, VEOL2))) {
        line_ += static_cast<char>(byte);
        if (on(ECHO)) {
            echoByte(byte);
        } else if (byte == '\n' && on(ECHONL)) {
            echo("\n");
        }
        hand();
        return true;
    } else if (key(byte,
                   VEOF)) {  // the line as it is, without the key; on an empty line, the end of the input
        hand();
        return true;
    } else if (key(byte, VERASE)) {
        eraseLast();
    } else if (on(IEXTEN) && key(byte, VWERASE)) {
        eraseWord();
    } else if (key(byte, VKILL)) {
        kill();
    } else if (on(IEXTEN) && on(ECHO) && key(byte, VREPRINT)) {
        reprint();
    } else {
        line_ += static_cast<char>(byte);
        echoByte(byte);
    }
    if (line_.size() < longestHeld) return false;
    hand();  // the reader takes it in pieces; the erase keys reach no further back
    return true;
}

// The next byte typed, waiting for it (the echo shown first): false when the
// terminal is gone.
bool TerminalLine::readByte(unsigned char& byte) {
    for (;;) {
        if (waiting(STDIN_FILENO)) flushEcho();
        if (literal_) tcsetattr(STDIN_FILENO, TCSANOW, &quoting_);
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        const int error = errno;
        if (literal_) tcsetattr(STDIN_FILENO, TCSANOW, &own_);
        if (n == 1) return true;
        if (n == 0) return false;
        if (error == EAGAIN) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            poll(&p, 1, -1);
        } else if (error != EINTR) {
            flushEcho();
            stop("read", error);
        }
    }
}

TerminalLine::int_type TerminalLine::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!holding_ || hungUp_) return traits_type::eof();
    // The prompt goes out first (and whatever came before it); the line
    // starts where it ends.
    std::string prompt;
    out_.takeLine(prompt);
    column_ = std::accumulate(prompt.begin(), prompt.end(), column_, [](std::size_t column, char c) {
        return after(column, static_cast<unsigned char>(c), true, false);
    });
    out_.sputn(prompt.data(), static_cast<std::streamsize>(prompt.size()));
    if (out_.pubsync() != 0) return traits_type::eof();
    given_.clear();
    for (;;) {
        unsigned char byte = 0;
        if (!readByte(byte)) {
            hungUp_ = true;
            hand();
            break;
        }
        if (take(byte)) break;
    }
    flushEcho();
    if (given_.empty()) return traits_type::eof();
    setg(given_.data(), given_.data(), given_.data() + given_.size());
    return traits_type::to_int_type(*gptr());
}

}  // namespace kelmora
