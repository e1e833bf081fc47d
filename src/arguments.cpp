#include "arguments.hpp"

#include <ostream>

#include "reader.hpp"

namespace kelmora {
namespace {

// The word read as a line into t. A blank word is not a number.
LineRead readWord(std::string_view word, Typed& t) {
    LineScan s;
    startLine(s, t, true);
    scanLine(word.data(), word.data() + word.size(), s);
    LineRead r = endLine(s);
    if (r.kind == LineRead::Kind::blank) {
        r.kind = LineRead::Kind::refused;
        r.one = true;
        r.refusal = {Reason::notANumber, quoteOf(word)};
    }
    return r;
}

// How a word takes part in pairing.
enum class Part { number, notANumber, whole };

Part partOf(const LineRead& r) {
    if (!r.one) return Part::whole;
    return r.kind == LineRead::Kind::refused ? Part::notANumber : Part::number;
}

Part partOf(std::string_view word) {
    static Typed t;
    return partOf(readWord(word, t));
}

// Whether a word of this part, followed by one of that part, makes a pair.
bool pairs(Part first, Part next) { return first != Part::whole && next != Part::whole; }

}  // namespace

std::optional<Refusal> unpaired(std::span<const std::string_view> words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Part part = partOf(words[i]);
        if (i + 1 < words.size() && pairs(part, partOf(words[i + 1]))) {
            ++i;
        } else if (part == Part::number) {
            return Refusal{Reason::noDenominator, quoteOf(trimmed(words[i]))};
        }
    }
    return {};
}

int answerWords(std::span<const std::string_view> words, std::ostream& out, std::ostream& err,
                const Run& how) {
    static Typed f;
    static Typed second;
    bool refused = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        LineRead r = readWord(words[i], f);
        if (i + 1 < words.size() && pairs(partOf(r), partOf(words[i + 1]))) {
            const LineRead d = readWord(words[++i], second);
            if (r.kind != LineRead::Kind::refused && d.kind == LineRead::Kind::refused) r = d;
            f.numbers[1] = second.numbers[0];
            f.shape = Shape::pair;
        }
        std::optional<Refusal> refusal;
        if (r.kind == LineRead::Kind::refused) {
            refusal = r.refusal;
        } else {
            refusal = answer(out, f, how);
        }
        if (!refusal) continue;
        if (how.output == Output::answers) out << '\n';
        writeWordRefusal(err, *refusal);
        refused = true;
    }
    return refused ? 1 : 0;
}

}  // namespace kelmora
