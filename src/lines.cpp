#include "lines.hpp"

#include <cstdint>
#include <istream>
#include <ostream>

#include "input.hpp"
#include "reader.hpp"

namespace kelmora {

int answerLines(std::istream& in, std::ostream& out, std::ostream& err, const Run& how,
                std::uint64_t firstLine) {
    static Input input;
    input = {};
    input.source = in.rdbuf();
    input.flushFirst = in.tie();
    static Typed f;
    static Expression e;
    LineScan s;
    bool refused = false;
    // A byte-order mark, UTF-8's or UTF-16's, can only begin a file: a piece
    // of one that begins further on is read as the bytes it holds.
    if (firstLine == 1) {
        skipByteOrderMark(input);
    } else {
        input.encoding = Encoding::bytes;
    }
    // Lines read before this one: a 64-bit count, which no input could
    // carry past 2^64 - 1 (each line takes at least a byte).
    for (std::uint64_t before = 0;; ++before) {
        if (input.flushFirst != nullptr) input.flushFirst->flush();
        if (!fill(input)) break;
        startLine(s, f, e);
        do {
            const std::string_view w = window(input);
            consume(input, static_cast<std::size_t>(scanLine(w.data(), w.data() + w.size(), s) - w.data()));
        } while (!s.ended && fill(input));
        const LineRead r = endLine(s);
        std::optional<Refusal> refusal;
        if (r.kind == LineRead::Kind::refused) {
            refusal = r.refusal;
        } else if (r.kind == LineRead::Kind::fraction) {
            refusal = answer(out, f, how);
        }
        if (r.kind == LineRead::Kind::blank || refusal) out << '\n';
        if (refusal) {
            writeLineRefusal(err, {firstLine, before}, *refusal);
            refused = true;
        }
    }
    return refused ? 1 : 0;
}

}  // namespace kelmora
