#include "dialogue.hpp"

#include <istream>
#include <ostream>

#include "exact.hpp"
#include "fraction.hpp"
#include "reader.hpp"
#include "report.hpp"

namespace kelmora {
namespace {

enum class Read { value, bad, end };

// Writes the prompt and reads one value. Skipping the white space first tells
// an input that has simply run out apart from one that holds something that is
// not a number: "1e" at the very end is still a bad number, not the end. The
// streams see to it that the prompt shows before the program waits for input.
Read ask(std::istream& in, std::ostream& out, const char* prompt, Extended& v, DecimalText& typed) {
    out << prompt;
    if (!std::istream::sentry(in)) return Read::end;  // skips the white space
    return readValue(in, v, typed) ? Read::value : Read::bad;
}

// A pair beyond the 64-bit whole numbers, answered from the decimals as typed.
// A number too small for the extended format was read as 0, and stays 0 here.
// Most such pairs still fit 64-bit whole numbers once scaled as typed.
void answerTyped(std::ostream& out, std::ostream& err, Extended num, const DecimalText& numText,
                 const DecimalText& denText) {
    static const DecimalText zero{};
    const DecimalText& typed = isZero(num) ? zero : numText;
    if (const Scaled s = scaleTypedToWhole(typed, denText); s.status == Scale::whole) {
        writeReport(out, s);
        return;
    }
    Exact e;
    if (scaleTyped(typed, denText, e)) {
        writeReport(out, e);
    } else {
        err << "too many digits ...\n\n";
    }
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
    // The numbers as typed, kept for the pairs the scaling cannot finish.
    DecimalText numText;
    DecimalText denText;
    for (;;) {
        Extended num;
        Extended den;
        Read got = ask(in, out, "Enter numerator: ", num, numText);
        if (got == Read::value) got = ask(in, out, "Enter denominator: ", den, denText);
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
                answerTyped(out, err, num, numText, denText);
                break;
        }
    }
    out << '\n';
    return 0;
}

}  // namespace kelmora
