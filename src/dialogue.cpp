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

// Writes the prompt and reads one value: in the extended format, and as typed
// for the exact arithmetic; in exact mode only as typed, so that a number
// beyond the format's range is still a number. Skipping the white space first
// tells an input that has simply run out apart from one that holds something
// that is not a number: "1e" at the very end is still a bad number, not the
// end. The streams see to it that the prompt shows before the program waits
// for input.
Read ask(std::istream& in, std::ostream& out, const char* prompt, Mode mode, Extended& v,
         DecimalText& typed) {
    out << prompt;
    if (!std::istream::sentry(in)) return Read::end;  // skips the white space
    const bool read = mode == Mode::exact ? !readDecimal(in, typed).fail() : !readValue(in, v, typed).fail();
    return read ? Read::value : Read::bad;
}

const char* const zeroDenominator = "the denominator can't be zero ...\n\n";

// A pair answered from the decimals as typed. Most pairs still fit 64-bit
// whole numbers once scaled so; the others take big integers.
void answerTyped(std::ostream& out, std::ostream& err, const DecimalText& num, const DecimalText& den) {
    if (const Scaled s = scaleTypedToWhole(num, den); s.status == Scale::whole) {
        writeReport(out, s);
        return;
    }
    Exact e;
    if (scaleTyped(num, den, e)) {
        writeReport(out, e);
    } else {
        err << "too many digits ...\n\n";
    }
}

// The pair brought to whole numbers in the extended format, or, where one of
// them leaves the 64-bit whole numbers first, as typed. A number too small for
// the extended format was read as 0, and stays 0 then.
void answer(std::ostream& out, std::ostream& err, Extended num, const DecimalText& numText, Extended den,
            const DecimalText& denText) {
    const Scaled s = scaleToWhole(num, den);
    switch (s.status) {
        case Scale::whole:
            writeReport(out, s);
            break;
        case Scale::zeroDenominator:
            err << zeroDenominator;
            break;
        case Scale::beyondLimit: {
            static const DecimalText zero{};
            answerTyped(out, err, isZero(num) ? zero : numText, denText);
            break;
        }
    }
}

// The pair as typed; the denominator is zero only when typed as zero.
void answerExactly(std::ostream& out, std::ostream& err, const DecimalText& num, const DecimalText& den) {
    if (den.count == 0) {
        err << zeroDenominator;
    } else {
        answerTyped(out, err, num, den);
    }
}

}  // namespace

void printErr(std::istream& in, std::ostream& err) {
    err << "don't be stupid ...\n\n";
    in.clear();
    in.ignore(256, '\n');
}

int run(std::istream& in, std::ostream& out, std::ostream& err, Mode mode) {
    out << title << '\n';
    // The numbers as typed, for the exact arithmetic.
    DecimalText numText;
    DecimalText denText;
    for (;;) {
        Extended num;
        Extended den;
        Read got = ask(in, out, "Enter numerator: ", mode, num, numText);
        if (got == Read::value) got = ask(in, out, "Enter denominator: ", mode, den, denText);
        if (got == Read::end) break;
        if (got == Read::bad) {
            printErr(in, err);
            continue;
        }
        if (mode == Mode::exact) {
            answerExactly(out, err, numText, denText);
        } else {
            answer(out, err, num, numText, den, denText);
        }
    }
    out << '\n';
    return 0;
}

}  // namespace kelmora
