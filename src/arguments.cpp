#include "arguments.hpp"

#include <algorithm>
#include <iterator>
#include <ostream>

#include "reader.hpp"

namespace kelmora {
namespace {

// The word read as a line into t, an expression's arithmetic done in e (with
// its working, when it is written). A blank word is not a number.
LineRead readWord(std::string_view word, Typed& t, Expression& e, Working* working = nullptr) {
    static LineScan s;
    startLine(s, t, e, working, true);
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
    static Expression e;
    return partOf(readWord(word, t, e));
}

// Whether a word of this part, followed by one of that part, makes a pair.
bool pairs(Part first, Part next) { return first != Part::whole && next != Part::whole; }

// Whether the word is an operator or a parenthesis alone: a piece of an
// expression that the shell has split into words.
bool loneOperator(std::string_view word) {
    static constexpr std::string_view alone[] = {"+", "-",      "\u2212", "*", "\u00D7", "\u00B7",
                                                 "/", "\u00F7", "^",      "(", ")",      ":"};
    const std::string_view w = trimmed(word);
    return std::find(std::begin(alone), std::end(alone), w) != std::end(alone);
}

}  // namespace

std::optional<Refusal> unpaired(std::span<const std::string_view> words) {
    if (const auto lone = std::find_if(words.begin(), words.end(), loneOperator); lone != words.end())
        return Refusal{Reason::loneOperator, quoteOf(trimmed(*lone))};
    // One number alone is over 1.
    if (words.size() == 1) return {};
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
    static Expression e;
    static Expression unused;
    static Working working;
    Working* shown = how.output == Output::report ? &working : nullptr;
    bool refused = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        LineRead r = readWord(words[i], f, e, shown);
        if (i + 1 < words.size() && pairs(partOf(r), partOf(words[i + 1]))) {
            const LineRead d = readWord(words[++i], second, unused);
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
