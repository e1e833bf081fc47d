#include "options.hpp"

#include <charconv>
#include <cstdint>
#include <ostream>

#include "refusal.hpp"

namespace kelmora {
namespace {

// Whether the word is an operand though it begins with "-": a negative number
// or fraction, or "-" alone.
bool isOperand(std::string_view word) {
    if (word.size() < 2) return true;
    const auto second = static_cast<unsigned char>(word[1]);
    return (second >= '0' && second <= '9') || second == '.' || second >= 0x80;
}

// A whole number from 1 to 2^63 - 1, all of the text; 0 otherwise.
std::uint64_t boundOf(std::string_view text) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc() && end == text.data() + text.size() && n >= 1 ? static_cast<std::uint64_t>(n)
                                                                              : 0;
}

// An option that is only present or not; false for any other word.
bool setFlag(std::string_view word, Options& o) {
    if (word == "--exact") {
        o.run.mode = Mode::exact;
    } else if (word == "--answers") {
        o.run.output = Output::answers;
    } else if (word == "--mixed") {
        o.run.views.mixed = true;
    } else {
        return false;
    }
    return true;
}

// The value of the option words[i]: after its "=", or the next word (then i
// moves on to it). False when there is none.
bool valueOf(std::span<const char* const> words, std::size_t& i, std::string_view name,
             std::string_view& value) {
    const std::string_view word = words[i];
    if (name.size() < word.size()) {
        value = word.substr(name.size() + 1);
        return true;
    }
    if (i + 1 == words.size()) return false;
    value = words[++i];
    return true;
}

}  // namespace

Options parseOptions(std::span<const char* const> words) {
    Options o;
    const auto refuse = [&o](Wrong wrong, std::string_view what, std::string_view option = {}) {
        o.action = Action::refuse;
        o.wrong = wrong;
        o.what = what;
        o.option = option;
        return o;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // A fraction or a number, or a word in its place: one that is not is
        // refused as the fractions are answered, the others still answered.
        if (optionsEnded || word.empty() || word.front() != '-' || isOperand(word)) {
            o.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (setFlag(word, o)) continue;
        if (word == "--help" || word == "--version") {
            o.action = word == "--help" ? Action::help : Action::version;
            return o;
        }
        const std::string_view name = word.substr(0, word.find('='));
        if (Options ignored; setFlag(name, ignored)) return refuse(Wrong::unexpectedValue, name);
        if (name != "--max-denominator" && name != "--round") return refuse(Wrong::option, word);
        std::string_view value;
        if (!valueOf(words, i, name, value)) return refuse(Wrong::missingValue, name);
        const std::uint64_t bound = boundOf(value);
        if (bound == 0) return refuse(Wrong::badValue, value, name);
        (name == "--round" ? o.run.views.roundTo : o.run.views.maxDenominator) = bound;
    }
    return o;
}

// How a word with a blank is quoted on the command line here: '1 3/4' in a
// Unix shell, "1 3/4" in cmd and PowerShell.
#ifdef _WIN32
constexpr char quote = '"';
#else
constexpr char quote = '\'';
#endif

void writeHelp(std::ostream& out) {
    out << "Usage: kelmora [OPTION]... [FRACTION]...\n"
           "Reduce fractions to lowest terms. Without fractions, asks for a numerator and\n"
           "a denominator, each a decimal number in plain or exponent notation (12, -0.5,\n"
           "1.5e3), prints the fraction reduced, and asks again until the input ends.\n"
           "With fractions, reduces each one given and exits. A fraction given is two\n"
           "numbers (12 18) or one word: 3/4, -1.5/2.25, "
        << quote << "1 3/4" << quote
        << ", a vulgar fraction\n"
           "character, alone or after a whole number. A number may also be a percentage\n"
           "(37.5%) or a repeating decimal (0.1(6)).\n"
           "\n"
           "  --exact                  reduce every fraction exactly as typed, in big\n"
           "                           integers, rather than by scaling it in 80-bit\n"
           "                           extended floating point\n"
           "  --answers                write only the answers, one line each, with no\n"
           "                           banner, prompts or working; without fractions\n"
           "                           given, read standard input a line at a time, one\n"
           "                           fraction a line (or one number, over 1), and write\n"
           "                           a line for each line\n"
           "  --mixed                  write an answer above 1 as a mixed number (1 3/4)\n"
           "  --max-denominator N      also the nearest fraction whose denominator is at\n"
           "                           most N, and how far it lies from the answer\n"
           "  --round N                also the answer rounded to the nearest multiple of\n"
           "                           1/N (ties to the even multiple), and how far it lies\n"
           "  --help                   show this help and exit\n"
           "  --version                show the version and exit\n"
           "\n"
           "N is a whole number from 1 to 9223372036854775807. With --answers and N, the\n"
           "line holds the approximation in place of the answer.\n"
           "\n"
           "Exit status: 0 when the input ends or every fraction is answered, 1 when a\n"
           "fraction given or read with --answers is refused or a read or write fails, 2\n"
           "when the command line is wrong.\n";
}

void writeRefusal(std::ostream& err, const Options& o) {
    // The words as they may safely be shown on a terminal.
    const auto quoted = [&err](std::string_view word) {
        err << '\'';
        writeQuoted(err, quoteOf(word));
        err << '\'';
    };
    err << "kelmora: ";
    switch (o.wrong) {
        case Wrong::option:
            err << "unrecognized option ";
            quoted(o.what);
            break;
        case Wrong::missingValue:
            err << "option ";
            quoted(o.what);
            err << " requires an argument";
            break;
        case Wrong::unexpectedValue:
            err << "option ";
            quoted(o.what);
            err << " doesn't allow an argument";
            break;
        case Wrong::badValue:
            err << "invalid argument ";
            quoted(o.what);
            err << " for ";
            quoted(o.option);
            err << ": a whole number from 1 to 9223372036854775807";
            break;
    }
    err << '\n' << tryHelp;
    err.flush();
}

}  // namespace kelmora
