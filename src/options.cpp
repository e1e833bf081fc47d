#include "options.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "reader.hpp"
#include "refusal.hpp"
#include "textbook.hpp"

namespace kelmora {
namespace {

// Whether the word is an operand though it begins with "-": a negative number
// or fraction, an expression that begins with a minus ("-(1 + 2)"), or "-"
// alone.
bool isOperand(std::string_view word) {
    if (word.size() < 2) return true;
    const auto second = static_cast<unsigned char>(word[1]);
    return (second >= '0' && second <= '9') || second == '.' || second == '(' || second >= 0x80;
}

// The largest value of an option: a line's number has 64 bits; a bound is
// a signed 64-bit whole number.
std::uint64_t largestOf(std::string_view name) {
    return name == "--first-line" ? std::numeric_limits<std::uint64_t>::max()
                                  : std::numeric_limits<std::int64_t>::max();
}

// A tolerance: one number in any form a line may hold (0.001, 1/64, 0.5%, an
// expression), not below 0. False for anything else.
bool toleranceOf(std::string_view text, ExactReduced& out) {
    static Typed t;
    static Expression e;
    static LineScan s;
    startLine(s, t, e, nullptr, true);
    scanLine(text.data(), text.data() + text.size(), s);
    if (endLine(s).kind != LineRead::Kind::fraction || t.ratio) return false;
    if (t.shape == Shape::expression) {
        out = exactReduced(e.terms[0].value);
    } else {
        Exact x;
        if (exactOf(t.shape, t.numbers, t.fraction, x)) return false;
        out = reduce(x, gcf(x.num, x.den));
    }
    return !out.negative;
}

// A whole number from 1 to `largest`, all of the text; 0 otherwise.
std::uint64_t boundOf(std::string_view text, std::uint64_t largest) {
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc() && end == text.data() + text.size() && n >= 1 && n <= largest ? n : 0;
}

// Where the value of an option goes.
std::uint64_t& placeOf(std::string_view name, Options& o) {
    if (name == "--first-line") return o.firstLine.emplace();
    return name == "--round" ? o.run.views.roundTo : o.run.views.maxDenominator;
}

// Whether lines of standard input are read, and so numbered: --answers,
// without fractions given.
bool readsLines(const Options& o) { return o.run.output == Output::answers && o.operands.empty(); }

// An option that is only present or not; false for any other word.
bool setFlag(std::string_view word, Options& o) {
    if (word == "--exact") {
        o.run.mode = Mode::exact;
    } else if (word == "--answers") {
        o.run.output = Output::answers;
    } else if (word == "--mixed") {
        o.run.views.mixed = true;
    } else if (word == "--decimal") {
        o.run.views.decimal = true;
    } else if (word == "--continued") {
        o.run.views.continued = true;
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

bool takesValue(std::string_view name) {
    return name == "--max-denominator" || name == "--round" || name == "--within" || name == "--first-line";
}

// An option's value put in place; what is wrong with it, if anything.
std::optional<Wrong> setValue(std::string_view name, std::string_view value, Options& o) {
    if (name == "--within") {
        if (!toleranceOf(value, o.run.views.tolerance)) return Wrong::badTolerance;
        o.run.views.within = true;
        return std::nullopt;
    }
    const std::uint64_t bound = boundOf(value, largestOf(name));
    if (bound == 0) return Wrong::badValue;
    placeOf(name, o) = bound;
    return std::nullopt;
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
        if (!takesValue(name)) return refuse(Wrong::option, word);
        std::string_view value;
        if (!valueOf(words, i, name, value)) return refuse(Wrong::missingValue, name);
        if (const std::optional<Wrong> wrong = setValue(name, value, o)) return refuse(*wrong, value, name);
    }
    // A first line given where no lines are read is a mistake (a forgotten
    // --answers), not something to ignore.
    if (o.firstLine && !readsLines(o)) return refuse(Wrong::noLines, "--first-line");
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
           "numbers (12 18), one number (0.75, over 1) or one word: 3/4, -1.5/2.25,\n"
        << quote << "1 3/4" << quote
        << ", a vulgar fraction character, alone or after a whole number, or a\n"
           "ratio (1920:1080, answered 16:9). A number may also be a percentage (37.5%)\n"
           "or a repeating decimal (0.1(6)). A word, or a line with --answers, may also\n"
           "be arithmetic, worked out exactly: "
        << quote << "1/3 + 1/6" << quote << ", " << quote << "(2/3)^3" << quote << ", " << quote
        << "1 3/4 * 2" << quote
        << "\n"
           "(+ - * / ^ and parentheses; '/' with spaces divides, 3/4 is one fraction).\n"
           "\n"
           "  --exact                  reduce every fraction exactly as typed, in big\n"
           "                           integers, rather than by scaling it in 80-bit\n"
           "                           extended floating point\n"
           "  --answers                write only the answers, one line each, with no\n"
           "                           banner, prompts or working; without fractions\n"
           "                           given, read standard input a line at a time, one\n"
           "                           fraction a line (or one number, over 1), and write\n"
           "                           a line for each line\n"
           "  --first-line LINE        with --answers, number the lines read from standard\n"
           "                           input from LINE (1 to 18446744073709551615), not 1,\n"
           "                           in messages: a piece of a file names the file's lines\n"
           "  --mixed                  write an answer that is not whole and is above 1\n"
           "                           or below -1 as a mixed number (1 3/4, -1 3/4)\n"
           "  --max-denominator N      also the nearest fraction whose denominator is at\n"
           "                           most N, and how far it lies from the answer\n"
           "  --round N                also the answer rounded to the nearest multiple of\n"
           "                           1/N (ties to the even multiple), and how far it lies\n"
           "  --within EPS             also the fraction with the smallest denominator\n"
           "                           within EPS of the answer (0.001, 1/64, 0.5%), and\n"
           "                           how far it lies\n"
           "  --decimal                also the answer as a decimal, its repeating digits\n"
           "                           in parentheses: 1/6 is 0.1(6)\n"
           "  --continued              also the answer as a continued fraction: -7/4 is\n"
           "                           [-2; 4]\n"
           "  --help                   show this help and exit\n"
           "  --version                show the version and exit\n"
           "\n"
           "N is a whole number from 1 to 9223372036854775807. The report has a line for\n"
           "each of these asked for, after the answer, in the order above. With --answers\n"
           "the line holds them in place of the answer, in the same order, separated by\n"
           "tabs.\n"
           "\n"
           "Exit status: 0 when the input ends or every fraction is answered, 1 when a\n"
           "fraction given or read with --answers is refused or a read or write fails, 2\n"
           "when the command line is wrong.\n";
}

void writeRefusal(std::ostream& err, const Options& o) {
    // The words as they may safely be shown on a terminal.
    Message message;
    message += "kelmora: ";
    const auto quoted = [&message](std::string_view word) {
        message += '\'';
        appendQuoted(message, quoteOf(word));
        message += '\'';
    };
    switch (o.wrong) {
        case Wrong::option:
            message += "unrecognized option ";
            quoted(o.what);
            break;
        case Wrong::missingValue:
            message += "option ";
            quoted(o.what);
            message += " requires an argument";
            break;
        case Wrong::unexpectedValue:
            message += "option ";
            quoted(o.what);
            message += " doesn't allow an argument";
            break;
        case Wrong::badValue:
            message += "invalid argument ";
            quoted(o.what);
            message += " for ";
            quoted(o.option);
            message += ": a whole number from 1 to ";
            char digits[24];
            message += std::string_view(
                digits, static_cast<std::size_t>(
                            std::to_chars(digits, std::end(digits), largestOf(o.option)).ptr - digits));
            break;
        case Wrong::badTolerance:
            message += "invalid argument ";
            quoted(o.what);
            message += " for ";
            quoted(o.option);
            message += ": a number, 0 or more (0.001, 1/64, 0.5%)";
            break;
        case Wrong::noLines:
            message += "option ";
            quoted(o.what);
            message += " applies only to lines read with --answers from standard input";
            break;
    }
    message += '\n';
    message += tryHelp;
    writeMessage(err, message);
}

}  // namespace kelmora
