// Kelmora: reduces fractions typed at the console to lowest terms.

#include <cfenv>
#include <iostream>
#include <locale>

#include "dialogue.hpp"

int main() {
    // The scaling relies on the default x87 state: 64-bit precision, rounding
    // to nearest, every exception masked.
    std::fesetenv(FE_DFL_ENV);

    // The program uses only the C++ streams, so they may keep buffers of their
    // own instead of going through C's stdio a character at a time; the ties
    // and flushes below decide what shows when.
    std::ios::sync_with_stdio(false);

    // Whatever the environment says, numbers use "." and no digit grouping.
    std::locale::global(std::locale::classic());
    std::cin.imbue(std::locale::classic());
    std::cout.imbue(std::locale::classic());
    std::cerr.imbue(std::locale::classic());

    // Every read flushes the prompt first; standard error flushes standard
    // output before it writes and is flushed after every write, so both
    // streams show in the order written, also on one console.
    std::cin.tie(&std::cout);
    std::cerr.tie(&std::cout);
    std::cerr.setf(std::ios::unitbuf);

    return kelmora::run(std::cin, std::cout, std::cerr);
}
