#include "dialogue.hpp"

#include <istream>
#include <ostream>

#include "reader.hpp"

namespace kelmora {
namespace {

enum class Got { number, refused, end };

// Reads one number at a prompt: in the extended format, and as typed; in
// exact mode only as typed, so that a number beyond the format's range is
// still a number. An input that has simply run out is told apart from one
// that holds something that is not a number: "1e" at the very end is still a
// bad number, not the end.
Got readAt(Input& in, Number& n, Mode mode) {
    if (in.flushFirst != nullptr) in.flushFirst->flush();
    if (!skipSpace(in)) return Got::end;
    NumberScan s;
    startNumber(s, n.text, false);
    for (;;) {
        const std::string_view w = window(in);
        const char* stop = scanNumber(w.data(), w.data() + w.size(), s);
        consume(in, static_cast<std::size_t>(stop - w.data()));
        if (s.stopped || !fill(in)) break;
    }
    n.valued = false;
    if (!endNumber(s)) return Got::refused;
    if (mode == Mode::extended && !valueOf(n)) return Got::refused;
    return Got::number;
}

}  // namespace

void printErr(Input& in, std::ostream& err) {
    writeComplaint(err, Reason::notANumber);
    discardLine(in, 256);
}

int run(std::istream& in, std::ostream& out, std::ostream& err, const Run& how) {
    out << title << '\n';
    static Input input;
    input = {};
    input.source = in.rdbuf();
    input.flushFirst = in.tie();
    static Typed f;
    f.shape = Shape::pair;
    for (;;) {
        out << "Enter numerator: ";
        Got got = readAt(input, f.numbers[0], how.mode);
        if (got == Got::number) {
            out << "Enter denominator: ";
            got = readAt(input, f.numbers[1], how.mode);
        }
        if (got == Got::end) break;
        if (got == Got::refused) {
            printErr(input, err);
        } else if (const std::optional<Refusal> r = answer(out, f, how)) {
            writeComplaint(err, r->reason);
        }
    }
    out << '\n';
    return 0;
}

}  // namespace kelmora
