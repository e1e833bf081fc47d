#include "console_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console.hpp"

namespace kelmora {
namespace {

HANDLE handleOf(int fd) {
    switch (fd) {
        case 0:
            return GetStdHandle(STD_INPUT_HANDLE);
        case 1:
            return GetStdHandle(STD_OUTPUT_HANDLE);
        case 2:
            return GetStdHandle(STD_ERROR_HANDLE);
        default:
            return INVALID_HANDLE_VALUE;
    }
}

bool usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

bool isConsoleHandle(HANDLE h) {
    DWORD mode = 0;
    return GetConsoleMode(h, &mode) != 0;
}

// The system's error as the C library's number, so that the message is the
// one the program gives on Linux ("No space left on device").
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:             // the reading end of the pipe is closed
        case ERROR_PIPE_NOT_CONNECTED:  // ... as wine says it
            return EPIPE;
        case ERROR_INVALID_FUNCTION:  // a handle that cannot be read (or written) at all
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

bool fail(DWORD error) {
    errno = errnoOf(error);
    return false;
}

// The most written to a file or a pipe at once, before line ends become CR LF:
// what the program's output buffer holds.
constexpr std::size_t block = 1 << 16;

// Writes all the bytes, or fails; a write that delivers nothing is a failure.
bool writeBytes(HANDLE h, const char* s, std::size_t n) {
    while (n > 0) {
        DWORD written = 0;
        if (WriteFile(h, s, static_cast<DWORD>(std::min<std::size_t>(n, 1 << 30)), &written, nullptr) == 0)
            return fail(GetLastError());
        if (written == 0) {
            errno = EIO;
            return false;
        }
        s += written;
        n -= written;
    }
    return true;
}

// How many of the n bytes end in a whole UTF-8 character: a character cut
// short at the end waits for the rest.
std::size_t wholeCharacters(const char* s, std::size_t n) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(n, 3); ++back) {
        const auto c = static_cast<unsigned char>(s[n - back]);
        if ((c & 0xC0) != 0x80) {  // a lead byte or a character of one byte
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return length > back ? n - back : n;
        }
    }
    return n;
}

// The most written to a console at once: UTF-8 text, converted to UTF-16 on
// the stack.
constexpr std::size_t consoleBytes = 8192;

// Writes UTF-8 text (at most consoleBytes) to a console as UTF-16, whatever
// the console's code page. A character cut short at the end is kept for the
// descriptor's next write.
bool writeConsole(int fd, HANDLE h, const char* s, std::size_t n) {
    static char held[3][4];
    static std::size_t heldCount[3];
    char joined[consoleBytes + 4];
    std::size_t count = heldCount[fd];
    std::memcpy(joined, held[fd], count);
    std::memcpy(joined + count, s, n);
    count += n;
    const std::size_t whole = wholeCharacters(joined, count);
    heldCount[fd] = count - whole;
    std::memcpy(held[fd], joined + whole, heldCount[fd]);
    if (whole == 0) return true;
    wchar_t units[consoleBytes + 4];
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, joined, static_cast<int>(whole), units, consoleBytes + 4);
    for (int at = 0; at < length;) {
        DWORD written = 0;
        if (WriteConsoleW(h, units + at, static_cast<DWORD>(length - at), &written, nullptr) == 0)
            return fail(GetLastError());
        if (written == 0) {
            errno = EIO;
            return false;
        }
        at += static_cast<int>(written);
    }
    return true;
}

// Reads a console in its own line mode: the line as typed and edited there,
// in UTF-8. A read cut short by Ctrl-C, which ends the program, is read again.
ssize_t readConsole(HANDLE h, char* out, std::size_t size) {
    static ConsoleText text;
    if (size < 6) {  // too small for one unit's bytes and the one kept from the last read
        errno = EINVAL;
        return -1;
    }
    wchar_t units[ConsoleText::maxUnits];
    const std::size_t want = std::min(ConsoleText::maxUnits, size / 3 - 1);
    for (;;) {
        DWORD got = 0;
        if (ReadConsoleW(h, units, static_cast<DWORD>(want), &got, nullptr) == 0) {
            const DWORD error = GetLastError();
            if (error == ERROR_OPERATION_ABORTED) continue;
            errno = errnoOf(error);
            return -1;
        }
        if (got == 0) continue;
        const long n = text.toUtf8(units, got, out);
        if (n != 0) return n < 0 ? 0 : n;  // nothing yet when only half a pair came
    }
}

}  // namespace

bool isConsole(int fd) { return isConsoleHandle(handleOf(fd)); }

std::string utf8Of(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string s(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, s.data(), size, nullptr, nullptr);
    s.pop_back();  // the terminating zero
    return s;
}

long ConsoleText::toUtf8(const wchar_t* units, std::size_t count, char* out) {
    if (count == 0) return 0;
    if (lineStart && held == 0 && units[0] == 0x1A) return -1;
    wchar_t joined[maxUnits + 1];
    std::size_t n = 0;
    if (held != 0) joined[n++] = held;
    held = 0;
    count = std::min(count, maxUnits);
    std::memcpy(joined + n, units, count * sizeof(wchar_t));
    n += count;
    if (joined[n - 1] >= 0xD800 && joined[n - 1] < 0xDC00) held = joined[--n];
    if (n == 0) return 0;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, joined, static_cast<int>(n), out,
                                          static_cast<int>(3 * n), nullptr, nullptr);
    if (bytes > 0) lineStart = out[bytes - 1] == '\n';
    return bytes;
}

ssize_t systemWrite(int fd, const void* data, std::size_t size) {
    const HANDLE h = handleOf(fd);
    if (!usable(h)) {
        errno = EBADF;
        return -1;
    }
    const bool console = isConsoleHandle(h);
    // The platform's text line end: each "\n" written as "\r\n". Into a file
    // or a pipe, a block of up to 64 KiB in one write, as on Linux (longer by
    // its carriage returns); to a console in pieces it converts at once.
    static char text[2 * block];
    const std::size_t piece = console ? consoleBytes / 2 : block;
    const char* s = static_cast<const char*>(data);
    for (std::size_t at = 0; at < size;) {
        const std::size_t last = std::min(size, at + piece);
        std::size_t n = 0;
        for (; at < last; ++at) {
            if (s[at] == '\n') text[n++] = '\r';
            text[n++] = s[at];
        }
        if (!(console ? writeConsole(fd, h, text, n) : writeBytes(h, text, n))) return -1;
    }
    return static_cast<ssize_t>(size);
}

ssize_t systemRead(int fd, void* data, std::size_t size) {
    const HANDLE h = handleOf(fd);
    if (!usable(h)) {
        errno = EBADF;
        return -1;
    }
    if (isConsoleHandle(h)) return readConsole(h, static_cast<char*>(data), size);
    DWORD got = 0;
    if (ReadFile(h, data, static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30)), &got, nullptr) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer is done: the end
        errno = errnoOf(error);
        return -1;
    }
    return static_cast<ssize_t>(got);
}

}  // namespace kelmora
