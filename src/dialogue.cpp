#include "dialogue.hpp"

#include <cstdint>
#include <istream>
#include <ostream>

#include "fraction.hpp"

namespace kelmora {
namespace {

enum class Read { value, bad, end };

// Writes the prompt and reads one value. Skipping the white space first (which
// also flushes the prompt through the tie) tells an input that has simply run
// out apart from one that holds something that is not a number: "1e" at the
// very end is still a bad number, not the end.
Read ask(std::istream& in, std::ostream& out, const char* prompt, long double& v) {
    out << prompt;
    in >> std::ws;
    if (!in || in.eof()) return Read::end;
    in >> v;
    return in ? Read::value : Read::bad;
}

void complain(std::ostream& err, const char* text) { err << text << std::endl << std::endl; }

void writeReport(std::ostream& out, const Scaled& s) {
    const std::uint64_t factor = gcf(s.num, s.den);
    if (s.scaled) out << "  New Fractional: " << s.num << '/' << s.den << std::endl;
    if (factor == 1) {
        out << "  No reduction possible" << std::endl;
    } else {
        out << "  The Greatest Common Factor: " << factor << std::endl;
    }
    const Reduced r = reduce(s.num, s.den, factor);
    out << "  answer: " << (r.negative ? "-" : "") << r.num;
    if (r.den != 1) out << '/' << r.den;
    out << std::endl << std::endl;
}

}  // namespace

void printErr(std::istream& in, std::ostream& err) {
    complain(err, "don't be stupid ...");
    in.clear();
    in.ignore(256, '\n');
}

int run(std::istream& in, std::ostream& out, std::ostream& err) {
    out << "Kelmora [version 2.0]" << std::endl
        << "Written by the Kelmora developers" << std::endl
        << "Released under the MIT License" << std::endl
        << std::endl;
    for (;;) {
        long double num = 0;
        long double den = 0;
        Read got = ask(in, out, "Enter numerator: ", num);
        if (got == Read::value) got = ask(in, out, "Enter denominator: ", den);
        if (got == Read::end) break;
        if (got == Read::bad) {
            printErr(in, err);
            continue;
        }
        const Scaled s = scaleToWhole(num, den);
        switch (s.status) {
            case Scale::whole:
                writeReport(out, s);
                break;
            case Scale::zeroDenominator:
                complain(err, "the denominator can't be zero ...");
                break;
            case Scale::beyondLimit:
                complain(err, "too many digits ...");
                break;
        }
    }
    out << std::endl;
    return 0;
}

}  // namespace kelmora
