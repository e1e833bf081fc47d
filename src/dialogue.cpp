#include "dialogue.hpp"

#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <string_view>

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
    if (!std::istream::sentry(in)) return Read::end;  // skips the white space
    return readValue(in, v) ? Read::value : Read::bad;
}

// The text of a report, put together before it is written at once.
struct Text {
    char data[256];
    std::size_t size = 0;
};

void add(Text& t, std::string_view s) {
    std::memcpy(t.data + t.size, s.data(), s.size());
    t.size += s.size();
}

template <std::integral Number>
void add(Text& t, Number n) {
    t.size = static_cast<std::size_t>(std::to_chars(t.data + t.size, std::end(t.data), n).ptr - t.data);
}

void writeReport(std::ostream& out, const Scaled& s) {
    const std::uint64_t factor = gcf(s.num, s.den);
    Text t;
    if (s.scaled) {
        add(t, "  New Fractional: ");
        add(t, s.num);
        add(t, "/");
        add(t, s.den);
        add(t, "\n");
    }
    if (factor == 1) {
        add(t, "  No reduction possible\n");
    } else {
        add(t, "  The Greatest Common Factor: ");
        add(t, factor);
        add(t, "\n");
    }
    const Reduced r = reduce(s.num, s.den, factor);
    add(t, r.negative ? "  answer: -" : "  answer: ");
    add(t, r.num);
    if (r.den != 1) {
        add(t, "/");
        add(t, r.den);
    }
    add(t, "\n\n");
    out.write(t.data, static_cast<std::streamsize>(t.size));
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
