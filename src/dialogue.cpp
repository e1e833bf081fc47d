#include "dialogue.hpp"

#include <istream>
#include <optional>
#include <ostream>

#include "exact.hpp"
#include "fraction.hpp"
#include "reader.hpp"
#include "report.hpp"

namespace kelmora {
namespace {

// Why a pair was not answered.
enum class Why { notANumber, tooLarge, zeroDenominator, tooManyDigits };

// A pair answered from the decimals as typed. Most pairs still fit 64-bit
// whole numbers once scaled so; the others take big integers.
std::optional<Why> answerTyped(std::ostream& out, const DecimalText& num, const DecimalText& den,
                               const Views& v) {
    if (const Scaled s = scaleTypedToWhole(num, den); s.status == Scale::whole) {
        writeReport(out, s, v);
        return {};
    }
    Exact e;
    if (!scaleTyped(num, den, e)) return Why::tooManyDigits;
    writeReport(out, e, v);
    return {};
}

// The pair brought to whole numbers in the extended format, or, where one of
// them leaves the 64-bit whole numbers first, as typed. A number too small for
// the extended format was read as 0, and stays 0 then. In exact mode, as
// typed always; the denominator is zero only when typed as zero.
std::optional<Why> answer(std::ostream& out, Extended num, const DecimalText& numText, Extended den,
                          const DecimalText& denText, const Run& how) {
    if (how.mode == Mode::exact) {
        if (denText.count == 0) return Why::zeroDenominator;
        return answerTyped(out, numText, denText, how.views);
    }
    const Scaled s = scaleToWhole(num, den);
    switch (s.status) {
        case Scale::whole:
            writeReport(out, s, how.views);
            return {};
        case Scale::zeroDenominator:
            return Why::zeroDenominator;
        case Scale::beyondLimit:
            break;
    }
    static const DecimalText zero{};
    return answerTyped(out, isZero(num) ? zero : numText, denText, how.views);
}

// Whether the text is not known as typed: a non-zero digit beyond those kept,
// or an exponent beyond the reader's.
bool notKept(const DecimalText& t) { return t.dropped || t.exponentClamped; }

enum class Got { pair, refused, end };

void skipLine(std::istream& in) {
    in.clear();
    in.ignore(256, '\n');
}

// Pairs from a stream: in the dialogue, each number asked for with its prompt;
// for answers alone, read without prompts. Skipping the white space first
// tells an input that has simply run out apart from one that holds something
// that is not a number: "1e" at the very end is still a bad number, not the
// end. The streams see to it that a prompt shows before the program waits.
struct StreamPairs {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool dialogue;
    long pairs = 0;
    DecimalText numText;
    DecimalText denText;

    // Writes the prompt and reads one value: in the extended format, and as
    // typed for the exact arithmetic; in exact mode only as typed, so that a
    // number beyond the format's range is still a number.
    Got ask(const char* prompt, Mode mode, Extended& v, DecimalText& typed) {
        if (dialogue) out << prompt;
        if (!std::istream::sentry(in)) return Got::end;  // skips the white space
        const bool read =
            mode == Mode::exact ? !readDecimal(in, typed).fail() : !readValue(in, v, typed).fail();
        return read ? Got::pair : Got::refused;
    }

    Got next(Extended& num, Extended& den, Mode mode) {
        Got got = ask("Enter numerator: ", mode, num, numText);
        if (got == Got::end) return got;
        ++pairs;
        if (got == Got::pair) got = ask("Enter denominator: ", mode, den, denText);
        if (got == Got::end) return got;
        if (got == Got::refused) {
            if (dialogue) {
                printErr(in, err);
            } else {
                refuse(Why::notANumber);
                skipLine(in);
            }
        }
        return got;
    }

    void refuse(Why why) {
        if (dialogue) {
            err << (why == Why::zeroDenominator ? "the denominator can't be zero ...\n\n"
                    : why == Why::tooManyDigits ? "too many digits ...\n\n"
                                                : "don't be stupid ...\n\n");
            return;
        }
        err << "kelmora: standard input, pair " << pairs << ": "
            << (why == Why::zeroDenominator ? "the denominator can't be zero"
                : why == Why::tooManyDigits ? "too many digits"
                                            : "not a number")
            << '\n';
    }
};

// Pairs from words (the command line's numbers), each word one whole number.
struct WordPairs {
    std::span<const std::string_view> words;
    std::ostream& err;
    std::size_t at = 0;
    DecimalText numText;
    DecimalText denText;

    // The word as one number, or why not.
    static std::optional<Why> read(std::string_view word, Mode mode, Extended& v, DecimalText& t) {
        if (!readWord(word, t)) return Why::notANumber;
        if (mode != Mode::exact && !fromText(t, v)) return Why::tooLarge;
        return {};
    }

    void say(std::string_view word, Why why) {
        err << "kelmora: '" << word << "' "
            << (why == Why::zeroDenominator ? "is a zero denominator"
                : why == Why::tooManyDigits ? "has too many digits"
                : why == Why::tooLarge      ? "is too large"
                                            : "is not a number")
            << '\n';
    }

    Got next(Extended& num, Extended& den, Mode mode) {
        if (at + 1 >= words.size()) return Got::end;
        at += 2;
        const std::optional<Why> numWhy = read(words[at - 2], mode, num, numText);
        const std::optional<Why> denWhy = read(words[at - 1], mode, den, denText);
        if (numWhy) say(words[at - 2], *numWhy);
        if (denWhy) say(words[at - 1], *denWhy);
        return numWhy || denWhy ? Got::refused : Got::pair;
    }

    void refuse(Why why) {
        if (why == Why::zeroDenominator) {
            say(words[at - 1], why);
            return;
        }
        if (notKept(numText)) say(words[at - 2], why);
        if (notKept(denText)) say(words[at - 1], why);
    }
};

// The one loop: pairs from the source, each answered or refused, until the
// source ends. True when any pair was refused.
template <class Source>
bool answerAll(Source& source, std::ostream& out, const Run& how) {
    bool refused = false;
    for (;;) {
        Extended num;
        Extended den;
        const Got got = source.next(num, den, how.mode);
        if (got == Got::end) break;
        if (got == Got::refused) {
            refused = true;
            continue;
        }
        if (const std::optional<Why> why = answer(out, num, source.numText, den, source.denText, how)) {
            source.refuse(*why);
            refused = true;
        }
    }
    return refused;
}

}  // namespace

void printErr(std::istream& in, std::ostream& err) {
    err << "don't be stupid ...\n\n";
    skipLine(in);
}

int run(std::istream& in, std::ostream& out, std::ostream& err, const Run& how) {
    const bool dialogue = !how.views.answersOnly;
    if (dialogue) out << title << '\n';
    StreamPairs source{in, out, err, dialogue, 0, {}, {}};
    const bool refused = answerAll(source, out, how);
    if (!dialogue) return refused ? 1 : 0;
    out << '\n';
    return 0;
}

int runWords(std::span<const std::string_view> words, std::ostream& out, std::ostream& err, const Run& how) {
    WordPairs source{words, err, 0, {}, {}};
    return answerAll(source, out, how) ? 1 : 0;
}

}  // namespace kelmora
