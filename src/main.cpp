// Kelmora: reduces fractions typed at the console to lowest terms.

#include <unistd.h>

#include <cfenv>
#include <istream>
#include <locale>
#include <optional>
#include <ostream>
#include <span>

#include "arguments.hpp"
#include "console.hpp"
#include "dialogue.hpp"
#include "editable.hpp"
#include "line_editor.hpp"
#include "lines.hpp"
#include "options.hpp"

int main(int argc, char** argv) {
    // The native arithmetic relies on the default floating-point state: on
    // x86, 64-bit precision, rounding to nearest, every exception masked.
    std::fesetenv(FE_DFL_ENV);

    const std::span<const char* const> words(argv, static_cast<std::size_t>(argc));
    const kelmora::Options options = kelmora::parseOptions(words.empty() ? words : words.subspan(1));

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

    // Whatever the environment says, numbers use "." and no digit grouping.
    out.imbue(std::locale::classic());
    err.imbue(std::locale::classic());

    // Standard error flushes standard output before it writes and is flushed
    // after every write, so both streams show in the order written, also on
    // one console.
    err.tie(&out);
    err.setf(std::ios::unitbuf);

    switch (options.action) {
        case kelmora::Action::help:
            kelmora::writeHelp(out);
            out.flush();
            return 0;
        case kelmora::Action::version:
            out << kelmora::title;
            out.flush();
            return 0;
        case kelmora::Action::refuse:
            kelmora::writeRefusal(err, options);
            return 2;
        case kelmora::Action::converse:
            break;
    }

    if (!options.operands.empty()) {
        if (const std::optional<kelmora::Refusal> r = kelmora::unpaired(options.operands)) {
            kelmora::writeWordRefusal(err, *r);
            kelmora::writeTryHelp(err);
            return 2;
        }
        const int status = kelmora::answerWords(options.operands, out, err, options.run);
        out.flush();
        return status;
    }

    // On a terminal that can edit, lines are read through the line editor,
    // which draws the prompt itself; otherwise (a pipe, a file, TERM=dumb or
    // unknown, a locale that is not UTF-8) every read flushes the prompt and
    // the terminal's own line discipline does the rest.
    std::optional<kelmora::LineEditor> editor;
    if (kelmora::editableConsole()) editor.emplace(outBuf);
    if (editor && !editor->ready()) editor.reset();
    kelmora::InBuf inBuf(STDIN_FILENO, inSpace, sizeof inSpace, out);
    std::istream in(editor ? static_cast<std::streambuf*>(&*editor) : &inBuf);
    in.imbue(std::locale::classic());
    if (console && !editor) in.tie(&out);

    const int status = options.run.output == kelmora::Output::answers
                           ? kelmora::answerLines(in, out, err, options.run)
                           : kelmora::run(in, out, err, options.run);
    out.flush();
    return status;
}
