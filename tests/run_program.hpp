// Runs the built program as a child process with its standard streams on
// pipes, feeding it the given input and collecting what it writes.
#pragma once

#include <string>

struct Transcript {
    std::string out;      // standard output alone (or both streams, when merged)
    std::string err;      // standard error alone (empty when merged)
    int exitStatus = -1;  // -1 when the program did not exit by itself
    bool timedOut = false;
};

// With merged set, standard output and standard error share one pipe, so the
// order in which the two streams were written is kept.
Transcript runProgram(const std::string& input, bool merged);
