// The program's standard streams on the system's file descriptors, buffered
// the way C's stdio buffers them, with every read and write checked.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

namespace kelmora {

// The system's write and read on a file descriptor. On Windows they are the
// program's own (console_windows.cpp): each line end written as CR LF, and a
// console written and read as UTF-16, converted from and to UTF-8.
#ifdef _WIN32
ssize_t systemWrite(int fd, const void* data, std::size_t size);
ssize_t systemRead(int fd, void* data, std::size_t size);
#else
inline ssize_t systemWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
inline ssize_t systemRead(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }
#endif

// Says "kelmora: <what> error: <reason for error>" on standard error and exits
// with status 1 at once: nothing is left that could be written, and the
// failure must not pass for success.
[[noreturn]] void stop(const char* what, int error);

// What stop() puts right before the program exits (the terminal's settings,
// which the line editor changed); nullptr for nothing.
void atStop(void (*undo)());

// What a stream does when the system refuses a write or a read.
enum class OnFailure {
    stop,    // say so on standard error ("kelmora: write error: ...") and exit with status 1
    ignore,  // drop the text and leave the stream failed (for standard error, which has nowhere to say it)
};

// Output to a file descriptor through a buffer. By lines: the buffer goes out
// after every line end written (a terminal). By blocks: when it is full and
// when the stream is flushed. Text handed over in one piece (one xsputn, as
// ostream::write makes), when it fits the buffer, is never split between two
// writes: a message goes out whole.
// Standard output and standard error are linked (link): where they go to one
// place, what each holds goes out in the order it was written, however much
// each buffers.
// A write that delivers nothing, not even an error, counts as a failure
// ("Input/output error"): trying again could loop for ever.
class OutBuf : public std::streambuf {
public:
    // How the buffer writes to its descriptor: systemWrite, or a stand-in in a test.
    using Write = ssize_t (*)(int fd, const void* data, std::size_t size);

    OutBuf(int fd, char* buffer, std::size_t size, bool byLines, OnFailure onFailure,
           Write write = systemWrite);

    // By lines: moves the text written since the last line end, not yet
    // written out, into `line` (a prompt, for whoever draws it instead).
    void takeLine(std::string& line);

    // Links the output and the messages written beside it: the output, when
    // it goes out, lets the messages held back go first. Where both go to
    // the same place (`together`: one terminal, one file or pipe), each
    // message, which comes in one piece, also empties the output first, so
    // that the two are read there in the order written.
    friend void link(OutBuf& output, OutBuf& messages, bool together);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool drain();
    bool drainOwn();
    bool append(const char* s, std::size_t n);
    void keep(const char* s, std::size_t n);
    bool holdsText() const;
    void afterFirst();

    int fd_;
    Write write_;
    char* buffer_;
    std::size_t size_;
    std::size_t pending_ = 0;  // by lines: what the buffer holds (by blocks the put area says)
    bool byLines_;
    OnFailure onFailure_;
    bool failed_ = false;
    OutBuf* before_ = nullptr;  // whose text, when both hold some, was written before ours
    OutBuf* after_ = nullptr;   // whose text must go out before what we are given
};

void link(OutBuf& output, OutBuf& messages, bool together);

// Whether two descriptors write to the same place (one terminal, file or
// pipe), to different places, or, where the system cannot tell (Windows),
// unknown.
enum class Places : unsigned char { same, apart, unknown };
Places placesOf(int a, int b);

// Whether a read from the descriptor may wait for input: anything but a
// regular file, which is read at once.
bool mayWait(int fd);

// What stop() writes out before its own message: the messages held back.
void atStopWrite(OutBuf* messages);

// Input from a file descriptor through a buffer. A read that fails stops
// the program (see stop()).
class InBuf : public std::streambuf {
public:
    // `output` is flushed before a read fails, so that what was written
    // before it goes out before the failure is said; with `eachRead`,
    // before every read (one that may wait for what a prompt asks).
    InBuf(int fd, char* buffer, std::size_t size, std::ostream& output, bool eachRead);

protected:
    int_type underflow() override;

private:
    int fd_;
    char* buffer_;
    std::size_t size_;
    std::ostream& output_;
    bool eachRead_;
};

}  // namespace kelmora
