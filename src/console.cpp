#include "console.hpp"

#ifndef _WIN32
#include <poll.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kelmora {

namespace {
void (*undoAtStop)() = nullptr;
OutBuf* messagesAtStop = nullptr;
}  // namespace

void atStop(void (*undo)()) { undoAtStop = undo; }

void atStopWrite(OutBuf* messages) { messagesAtStop = messages; }

void stop(const char* what, int error) {
    if (undoAtStop != nullptr) undoAtStop();
    if (OutBuf* messages = messagesAtStop; messages != nullptr) {
        messagesAtStop = nullptr;  // once: a failure of its own stops again
        messages->pubsync();
    }
    const std::string message = std::string("kelmora: ") + what + " error: " + std::strerror(error) + "\n";
    [[maybe_unused]] const ssize_t ignored = systemWrite(STDERR_FILENO, message.data(), message.size());
    std::_Exit(1);
}

namespace {

#ifdef _WIN32
// Windows' standard handles always block: a read or write there never says
// EAGAIN, and there is nothing to wait for.
enum : short { POLLIN = 1, POLLOUT = 4 };
int await(int /*fd*/, short /*events*/) { return 0; }
#else
// Waits until fd is ready, for a descriptor set not to block: 0, or the
// reason the wait failed.
int await(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) return errno;
    return 0;
}
#endif

}  // namespace

OutBuf::OutBuf(int fd, char* buffer, std::size_t size, bool byLines, OnFailure onFailure, Write write)
    : fd_(fd), write_(write), buffer_(buffer), size_(size), byLines_(byLines), onFailure_(onFailure) {
    if (!byLines_) setp(buffer_, buffer_ + size_);
}

// Writes all that the buffer holds, after what the buffer before it holds.
bool OutBuf::drain() {
    if (before_ != nullptr && before_->holdsText()) before_->drainOwn();
    return drainOwn();
}

bool OutBuf::holdsText() const { return byLines_ ? pending_ > 0 : pptr() > pbase(); }

// Before text is taken: what the buffer holds, and then what the other holds,
// go out first.
void OutBuf::afterFirst() {
    if (after_ == nullptr || !after_->holdsText()) return;
    drainOwn();
    after_->drainOwn();
}

void link(OutBuf& output, OutBuf& messages, bool together) {
    output.before_ = &messages;
    messages.after_ = together ? &output : nullptr;
}

#ifdef _WIN32
// A pipe's or a console's number in the file system is 0 there, for any.
Places placesOf(int /*a*/, int /*b*/) { return Places::unknown; }
#else
Places placesOf(int a, int b) {
    struct stat first {};
    struct stat second {};
    if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return Places::unknown;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino ? Places::same : Places::apart;
}
#endif

bool mayWait(int fd) {
    struct stat s {};
    return fstat(fd, &s) != 0 || !S_ISREG(s.st_mode);
}

// Writes all that the buffer holds.
bool OutBuf::drainOwn() {
    const char* p = buffer_;
    const char* end = byLines_ ? buffer_ + pending_ : pptr();
    while (p < end && !failed_) {
        const ssize_t n = write_(fd_, p, static_cast<std::size_t>(end - p));
        if (n > 0) {
            p += n;
            continue;
        }
        int error = n == 0 ? EIO : errno;
        if (error == EAGAIN || error == EWOULDBLOCK) error = await(fd_, POLLOUT);
        if (error != 0 && error != EINTR) {
            if (onFailure_ == OnFailure::stop) stop("write", error);
            failed_ = true;
        }
    }
    pending_ = 0;
    if (!byLines_) setp(buffer_, buffer_ + size_);
    return !failed_;
}

bool OutBuf::append(const char* s, std::size_t n) {
    bool lineEnd = false;
    while (n > 0) {
        if (pending_ == size_ && !drain()) return false;
        const std::size_t part = std::min(n, size_ - pending_);
        std::memcpy(buffer_ + pending_, s, part);
        lineEnd = lineEnd || std::memchr(s, '\n', part) != nullptr;
        pending_ += part;
        s += part;
        n -= part;
    }
    return !lineEnd || drain();
}

OutBuf::int_type OutBuf::overflow(int_type c) {
    if (failed_) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    const char ch = traits_type::to_char_type(c);
    if (after_ != nullptr && after_->holdsText()) return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    if (byLines_) return append(&ch, 1) ? c : traits_type::eof();
    if (!drain()) return traits_type::eof();
    *pptr() = ch;
    pbump(1);
    return c;
}

// Keeps a piece that fits the empty buffer, writing nothing.
void OutBuf::keep(const char* s, std::size_t n) {
    std::memcpy(buffer_, s, n);
    if (byLines_)
        pending_ = n;
    else
        pbump(static_cast<int>(n));
}

std::streamsize OutBuf::xsputn(const char* s, std::streamsize n) {
    const auto size = static_cast<std::size_t>(n);
    if (after_ != nullptr && after_->holdsText() && drainOwn() && size <= size_) {
        // The piece is kept before the other's text goes out: should that
        // write fail and stop the program, the piece still goes out, ahead
        // of the failure's own message.
        keep(s, size);
        after_->drainOwn();
        if (byLines_ && std::memchr(s, '\n', size) != nullptr && !drainOwn()) return 0;
        return n;
    }
    afterFirst();
    if (byLines_) return append(s, static_cast<std::size_t>(n)) ? n : 0;
    // A piece that fits the buffer goes out whole: the buffer is emptied
    // first where it has no room for it.
    if (size <= size_ && size > static_cast<std::size_t>(epptr() - pptr()) && !drain()) return 0;
    return std::streambuf::xsputn(s, n);
}

void OutBuf::takeLine(std::string& line) {
    line.assign(buffer_, byLines_ ? pending_ : 0);
    if (byLines_) pending_ = 0;
}

int OutBuf::sync() { return drain() ? 0 : -1; }

InBuf::InBuf(int fd, char* buffer, std::size_t size, std::ostream& output, bool eachRead)
    : fd_(fd), buffer_(buffer), size_(size), output_(output), eachRead_(eachRead) {}

InBuf::int_type InBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (eachRead_) output_.flush();
    for (;;) {
        const ssize_t n = systemRead(fd_, buffer_, size_);
        if (n > 0) {
            setg(buffer_, buffer_, buffer_ + n);
            return traits_type::to_int_type(*gptr());
        }
        if (n == 0) return traits_type::eof();
        int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) error = await(fd_, POLLIN);
        if (error != 0 && error != EINTR) {
            output_.flush();
            stop("read", error);
        }
    }
}

}  // namespace kelmora
