#include "arguments.hpp"

#include <ostream>

#include "reader.hpp"

namespace kelmora {
namespace {

Quote quoteOf(std::string_view word) {
    Quote q;
    for (const char c : word)
        addTo(q, c);
    return q;
}

// The word read as a line into t. A blank word is not a number; one that
// holds a line end holds more than one fraction.
LineRead readWord(std::string_view word, Typed& t) {
    LineScan s;
    startLine(s, t);
    const char* end = word.data() + word.size();
    const char* stop = scanLine(word.data(), end, s);
    LineRead r = endLine(s);
    if (stop != end) {
        r.kind = LineRead::Kind::refused;
        r.one = false;
        r.refusal = {Reason::notAFraction, quoteOf(word)};
    } else if (r.kind == LineRead::Kind::blank) {
        r.kind = LineRead::Kind::refused;
        r.one = true;
        r.refusal = {Reason::notANumber, quoteOf(word)};
    }
    return r;
}

// Whether the word is meant as one number, to be paired.
bool meantAsOne(std::string_view word) {
    static Typed t;
    return readWord(word, t).one;
}

}  // namespace

std::optional<Refusal> unpaired(std::span<const std::string_view> words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!meantAsOne(words[i])) continue;
        if (i + 1 == words.size() || !meantAsOne(words[i + 1]))
            return Refusal{Reason::noDenominator, quoteOf(words[i])};
        ++i;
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
        if (r.one && i + 1 < words.size()) {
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
