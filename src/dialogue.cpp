#include "dialogue.hpp"

#include <istream>
#include <ostream>

namespace kelmora {
namespace {

enum class Got { number, refused, end };

// Reads one number at a prompt: in the extended format, and as typed; in
// exact mode only as typed, so that a number beyond the format's range is
// still a number.
Got readAt(Input& in, Number& n, Mode mode) {
    if (in.flushFirst != nullptr) in.flushFirst->flush();
    n.valued = false;
    switch (readNumber(in, n.text)) {
        case Read::end:
            return Got::end;
        case Read::notANumber:
            return Got::refused;
        case Read::number:
            break;
    }
    return mode == Mode::exact || valueOf(n) ? Got::number : Got::refused;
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
