#include "dialogue.hpp"

#include <cstdint>
#include <istream>
#include <ostream>

#include "fraction.hpp"
#include "reader.hpp"

namespace kelmora {
namespace {

enum class Read { value, bad, end };

// Writes the prompt and reads one value. Skipping the white space first tells
// an input that has simply run out apart from one that holds something that is
// not a number: "1e" at the very end is still a bad number, not the end. The
// streams see to it that the prompt shows before the program waits for input.
Read ask(std::istream& in, std::ostream& out, const char* prompt, Extended& v) {
    out << prompt;
    in >> std::ws;
    if (!in || in.eof()) return Read::end;
    return readValue(in, v) ? Read::value : Read::bad;
}

void writeReport(std::ostream& out, const Scaled& s) {
    const std::uint64_t factor = gcf(s.num, s.den);
    if (s.scaled) out << "  New Fractional: " << s.num << '/' << s.den << '\n';
    if (factor == 1) {
        out << "  No reduction possible\n";
    } else {
        out << "  The Greatest Common Factor: " << factor << '\n';
    }
    const Reduced r = reduce(s.num, s.den, factor);
    out << "  answer: " << (r.negative ? "-" : "") << r.num;
    if (r.den != 1) out << '/' << r.den;
    out << "\n\n";
}

}  // namespace

void printErr(std::istream& in, std::ostream& err) {
    err << "don't be stupid ...\n\n";
    in.clear();
    in.ignore(256, '\n');
}

int run(std::istream& in, std::ostream& out, std::ostream& err) {
    out << "Kelmora [version 2.0]\n"
           "Written by the Kelmora developers\n"
           "Released under the MIT License\n"
           "\n";
    for (;;) {
        Extended num;
        Extended den;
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
                err << "the denominator can't be zero ...\n\n";
                break;
            case Scale::beyondLimit:
                err << "too many digits ...\n\n";
                break;
        }
    }
    out << '\n';
    return 0;
}

}  // namespace kelmora
