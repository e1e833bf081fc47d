#include "options.hpp"

#include <ostream>

namespace kelmora {

Options parseOptions(std::span<const char* const> words) {
    Options o;
    bool optionsEnded = false;
    for (const std::string_view word : words) {
        const bool option = !optionsEnded && word.size() > 1 && word.front() == '-';
        if (option && word == "--") {
            optionsEnded = true;
        } else if (option && word == "--exact") {
            o.mode = Mode::exact;
        } else if (option && (word == "--help" || word == "--version")) {
            o.action = word == "--help" ? Action::help : Action::version;
            return o;
        } else {
            o.action = Action::refuse;
            o.wrong = word;
            o.wrongIsOption = option;
            return o;
        }
    }
    return o;
}

void writeHelp(std::ostream& out) {
    out << "Usage: kelmora [--exact]\n"
           "Reduce fractions to lowest terms at the console. Asks for a numerator and a\n"
           "denominator, each a decimal number in plain or exponent notation (12, -0.5,\n"
           "1.5e3), prints the fraction reduced, and asks again until the input ends.\n"
           "\n"
           "  --exact    reduce every pair exactly as typed, in big integers, rather than\n"
           "             by scaling it in 80-bit extended floating point\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Exit status: 0 when the input ends, 1 when a read or write fails,\n"
           "2 when the command line is wrong.\n";
}

void writeRefusal(std::ostream& err, const Options& o) {
    err << "kelmora: " << (o.wrongIsOption ? "unrecognized option '" : "unexpected argument '") << o.wrong
        << "'\n"
        << "Try 'kelmora --help' for more information.\n";
}

}  // namespace kelmora
