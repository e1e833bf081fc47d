#include "lines.hpp"

#include <cstdint>
#include <istream>
#include <ostream>

#include "input.hpp"
#include "reader.hpp"

namespace kelmora {

int answerLines(std::istream& in, std::ostream& out, std::ostream& err, const Run& how) {
    static Input input;
    input = {};
    input.source = in.rdbuf();
    input.flushFirst = in.tie();
    static Typed f;
    static Expression e;
    LineScan s;
    bool refused = false;
    skipByteOrderMark(input);
    for (std::uint64_t line = 1;; ++line) {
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
            writeLineRefusal(err, line, *refusal);
            refused = true;
        }
    }
    return refused ? 1 : 0;
}

}  // namespace kelmora
