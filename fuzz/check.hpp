// A fuzz target's check: a broken promise stops the run at once, in every
// build (libFuzzer or the replay of the corpus), with the condition named.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void fuzzCheck(bool ok, const char* condition, const char* file, int line) {
    if (ok) return;
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition) fuzzCheck((condition), #condition, __FILE__, __LINE__)
