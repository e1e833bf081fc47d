// Kelmora: reduces fractions typed at the console to lowest terms.

#include <unistd.h>

#include <cfenv>
#include <istream>
#include <locale>
#include <ostream>

#include "console.hpp"
#include "dialogue.hpp"

int main() {
    // The native arithmetic relies on the default floating-point state: on
    // x86, 64-bit precision, rounding to nearest, every exception masked.
    std::fesetenv(FE_DFL_ENV);

    // On a terminal standard output goes out line by line; into a pipe or a
    // file it goes out in blocks, and before every read that may wait for
    // input, so whoever drives the program sees each prompt before it waits.
    const bool console = isatty(STDOUT_FILENO) == 1;
    static char outSpace[1 << 16];
    static char inSpace[1 << 16];
    static char errSpace[1 << 10];
    kelmora::OutBuf outBuf(STDOUT_FILENO, outSpace, sizeof outSpace, console, kelmora::OnFailure::stop);
    kelmora::OutBuf errBuf(STDERR_FILENO, errSpace, sizeof errSpace, false, kelmora::OnFailure::ignore);
    std::ostream out(&outBuf);
    std::ostream err(&errBuf);
    kelmora::InBuf inBuf(STDIN_FILENO, inSpace, sizeof inSpace, out);
    std::istream in(&inBuf);

    // Whatever the environment says, numbers use "." and no digit grouping.
    for (std::ios* s :
         {static_cast<std::ios*>(&in), static_cast<std::ios*>(&out), static_cast<std::ios*>(&err)})
        s->imbue(std::locale::classic());

    // Standard error flushes standard output before it writes and is flushed
    // after every write, so both streams show in the order written, also on
    // one console. On a terminal every read flushes the prompt as well.
    err.tie(&out);
    err.setf(std::ios::unitbuf);
    if (console) in.tie(&out);

    const int status = kelmora::run(in, out, err);
    out.flush();
    return status;
}
