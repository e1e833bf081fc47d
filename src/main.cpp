// Kelmora: reduces fractions typed at the console to lowest terms.

#include <unistd.h>

#include <algorithm>
#include <istream>
#include <locale>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.hpp"
#include "console.hpp"
#include "dialogue.hpp"
#include "floating_point.hpp"
#include "options.hpp"
#ifdef _WIN32
#include "console_windows.hpp"
#else
#include "editable.hpp"
#include "line_editor.hpp"
#include "terminal_line.hpp"
#endif
#include "lines.hpp"

namespace {

// The program, given the words of its command line after its name.
int runProgram(std::span<const char* const> words) {
    // The native arithmetic relies on this floating-point state: on x86,
    // 64-bit precision, rounding to nearest, every exception masked.
    if (!kelmora::setUpFloatingPoint()) {
        const std::string_view said = "kelmora: the floating-point unit cannot be set to 64-bit precision\n";
        [[maybe_unused]] const ssize_t ignored =
            kelmora::systemWrite(STDERR_FILENO, said.data(), said.size());
        return 1;
    }

    const kelmora::Options options = kelmora::parseOptions(words);

    // On a terminal standard output goes out line by line; into a pipe or a
    // file it goes out in blocks, and before every read that may wait for
    // input, so whoever drives the program sees each prompt before it waits.
#ifdef _WIN32
    const bool console = kelmora::isConsole(STDOUT_FILENO);
    const bool errConsole = kelmora::isConsole(STDERR_FILENO);
#else
    const bool console = isatty(STDOUT_FILENO) == 1;
    const bool errConsole = isatty(STDERR_FILENO) == 1;
#endif
    static char outSpace[1 << 16];
    static char inSpace[1 << 16];
    static char errSpace[1 << 16];
    kelmora::OutBuf outBuf(STDOUT_FILENO, outSpace, sizeof outSpace, console, kelmora::OnFailure::stop);
    kelmora::OutBuf errBuf(STDERR_FILENO, errSpace, sizeof errSpace, errConsole, kelmora::OnFailure::ignore);
    // Standard error, like standard output, goes out line by line on a
    // terminal and in blocks otherwise, each message in one piece, whole
    // (refusal.hpp); where the two go to one place, in the order written.
    // Where that place is one file or pipe, the messages go out with the
    // output, through its buffer: in order and in blocks at once (writing to
    // either descriptor writes to the same place). A write error stops the
    // program after the messages held back go out.
    const kelmora::Places places = kelmora::placesOf(STDOUT_FILENO, STDERR_FILENO);
    const bool shared = places == kelmora::Places::same && !console && !errConsole;
    kelmora::link(outBuf, errBuf, console || errConsole || places != kelmora::Places::apart);
    kelmora::atStopWrite(&errBuf);
    std::ostream out(&outBuf);
    std::ostream err(shared ? static_cast<std::streambuf*>(&outBuf) : &errBuf);

    // Whatever the environment says, numbers use "." and no digit grouping.
    out.imbue(std::locale::classic());
    err.imbue(std::locale::classic());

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
            out.flush();
            return 2;
        case kelmora::Action::converse:
            break;
    }

    if (!options.operands.empty()) {
        if (const std::optional<kelmora::Refusal> r = kelmora::unpaired(options.operands)) {
            kelmora::writeWordRefusal(err, *r, true);
            out.flush();
            return 2;
        }
        const int status = kelmora::answerWords(options.operands, out, err, options.run);
        out.flush();
        return status;
    }

    // On a terminal that can edit, lines are read through the line editor,
    // which draws the prompt itself; at another terminal (TERM=dumb or
    // unknown, a locale that is not UTF-8), as its own line discipline reads
    // them, but with no limit to their length; otherwise (a pipe, say) every
    // read that may wait flushes the prompt (a file's cannot: the output
    // goes out in full blocks). A Windows console edits its lines itself.
    kelmora::InBuf inBuf(STDIN_FILENO, inSpace, sizeof inSpace, out, kelmora::mayWait(STDIN_FILENO));
#ifdef _WIN32
    const bool terminal = false;
    std::istream in(&inBuf);
#else
    std::optional<kelmora::LineEditor> editor;
    std::optional<kelmora::TerminalLine> terminalLine;
    if (kelmora::editableConsole()) editor.emplace(outBuf);
    if (editor && !editor->ready()) editor.reset();
    if (!editor && isatty(STDIN_FILENO) == 1) terminalLine.emplace(outBuf);
    if (terminalLine && !terminalLine->ready()) terminalLine.reset();
    const bool terminal = editor || terminalLine;
    std::istream in(editor         ? static_cast<std::streambuf*>(&*editor)
                    : terminalLine ? static_cast<std::streambuf*>(&*terminalLine)
                                   : &inBuf);
#endif
    in.imbue(std::locale::classic());
    if (console && !terminal) in.tie(&out);

    const int status = options.run.output == kelmora::Output::answers
                           ? kelmora::answerLines(in, out, err, options.run, options.firstLine.value_or(1))
                           : kelmora::run(in, out, err, options.run);
    out.flush();
    return status;
}

}  // namespace

#ifdef _WIN32
// Windows gives the command line in UTF-16: the words are read in UTF-8, as
// standard input is.
int wmain(int argc, wchar_t** argv) {
    wchar_t** const first = argc > 0 ? argv + 1 : argv;  // after the program's name
    std::vector<std::string> words(static_cast<std::size_t>(argv + argc - first));
    std::transform(first, argv + argc, words.begin(), kelmora::utf8Of);
    std::vector<const char*> pointers(words.size());
    std::transform(words.begin(), words.end(), pointers.begin(),
                   [](const std::string& w) { return w.c_str(); });
    return runProgram(pointers);
}
#else
int main(int argc, char** argv) {
    const std::span<const char* const> words(argv, static_cast<std::size_t>(argc));
    return runProgram(words.empty() ? words : words.subspan(1));
}
#endif
