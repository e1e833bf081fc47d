// Runs the built program as a child process, with its standard streams on
// pipes (or on files, or closed), feeding it input and collecting what it
// writes. Where the program is built for another processor, it runs under the
// emulator the build names.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// How the program is started, beyond its standard streams.
struct Launch {
    std::vector<std::string> args;         // its command line after its name
    std::vector<std::string> environment;  // NAME=value, each in place of the inherited NAME
    bool newSession = false;               // in a session of its own
};

// Starts the program with the given file actions and the default action for a
// broken pipe (as a shell starts it). Returns its process id, or -1.
pid_t startProgram(const posix_spawn_file_actions_t& actions, const Launch& launch);

// The program's input: head, then fillCount copies of fill, then tail, so
// that inputs of hundreds of megabytes need not be held.
struct Input {
    Input(std::string text = {}) : head(std::move(text)) {}  // NOLINT(google-explicit-constructor)
    Input(std::string h, std::size_t count, char c, std::string t)
        : head(std::move(h)), fillCount(count), fill(c), tail(std::move(t)) {}

    std::string head;
    std::size_t fillCount = 0;
    char fill = ' ';
    std::string tail;

    std::size_t size() const { return head.size() + fillCount + tail.size(); }
};

// Where the child's standard streams go. By default each is a pipe of its own.
struct Wiring {
    bool merged = false;               // standard error on standard output's pipe, keeping their order
    const char* inputFile = nullptr;   // standard input opened from this path instead
    const char* outputFile = nullptr;  // standard output opened (for writing) on this path instead
    bool inputClosed = false;          // no standard input at all
    bool outputClosed = false;         // no standard output at all
    bool readerGoesAway = false;       // the reading end of standard output is closed at once
    long fileSizeLimit = -1;           // if not negative, the largest file the program may write
    bool errorWrites =
        false;  // standard error (merged: both streams) on a socket that keeps each write apart
    std::vector<std::string> args;  // the program's command line after its name
};

struct Transcript {
    std::string out;  // standard output alone (or both streams, when merged)
    std::string err;  // standard error alone (empty when merged)
    std::vector<std::string>
        errWrites;        // with errorWrites: what each write to standard error (merged: either) wrote
    int exitStatus = -1;  // -1 when the program did not exit by itself
    int signal = 0;       // the signal that ended it, if one did
    long peakKb = 0;      // its largest resident memory, in kilobytes
    bool timedOut = false;
};

// Both output streams as the tests expect them: as written, or, from the
// Windows program, with each CR LF (the platform's line end) read as "\n".
Transcript runProgram(const Input& input, const Wiring& wiring);

// Text as the program under test writes it: as it stands, or, for the
// Windows program, with each "\n" as CR LF.
std::string asWritten(const std::string& text);

inline Transcript runProgram(const std::string& input, bool merged) {
    Wiring setup;
    setup.merged = merged;
    return runProgram(Input(input), setup);
}

// The program given these words, and this input on its standard input.
inline Transcript run(const std::vector<std::string>& args, const std::string& input = "") {
    Wiring setup;
    setup.args = args;
    return runProgram(Input(input), setup);
}

// Words, then more words.
inline std::vector<std::string> with(std::vector<std::string> first, const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// A running program with its standard input and (merged) output on pipes, for
// a test that converses with it (the bytes as written: see asWritten).
struct Child {
    pid_t pid = -1;
    int in = -1;   // writes the program's standard input
    int out = -1;  // reads its standard output (and standard error, merged)
    int err = -1;  // reads its standard error, unless merged
};

Child spawnProgram(const Wiring& wiring);

// Whether a running program has stopped: it has used no processor time for
// the span given, looked at again and again (waiting for input, say, that
// will not come). However slow a run, on a busy machine or under an
// emulator, it uses the processor while it works: this is no limit of time.
struct Stillness {
    explicit Stillness(pid_t pid);
    bool stillFor(std::chrono::steady_clock::duration span);

    pid_t pid;
    long long ticks;
    std::chrono::steady_clock::time_point since;
};
