#include "answer.hpp"

#include <ostream>

#include "exact.hpp"
#include "fraction.hpp"
#include "textbook.hpp"

namespace kelmora {
namespace {

// The denominator of a single number: 1, read already (so never changed).
Number& one() {
    static Number n = [] {
        Number o;
        o.text.digits[0] = '1';
        o.text.count = 1;
        o.text.exponent = 1;
        o.valued = fromText(o.text, o.value);
        return o;
    }();
    return n;
}

// A pair answered from the decimals as typed. Most pairs still fit 64-bit
// whole numbers once scaled so; the others take big integers.
std::optional<Refusal> answerTyped(std::ostream& out, const Number& num, const DecimalText& numText,
                                   const Number& den, const Run& how) {
    if (const Scaled s = scaleTypedToWhole(numText, den.text); s.status == Scale::whole) {
        writeReport(out, s, how.output, how.views);
        return {};
    }
    Exact e;
    if (!scaleTyped(numText, den.text, e)) {
        if (std::optional<Refusal> r = notKept(num)) return r;
        return notKept(den);
    }
    writeReport(out, e, how.output, how.views);
    return {};
}

}  // namespace

bool valueOf(Number& n) {
    if (!n.valued) n.valued = fromText(n.text, n.value);
    return n.valued;
}

std::optional<Refusal> answer(std::ostream& out, Typed& f, const Run& how) {
    if (textbookOnly(f)) {
        Exact e;
        if (std::optional<Refusal> r = buildTextbook(f, e)) return r;
        writeReport(out, e, how.output, how.views);
        return {};
    }
    Number& num = f.numbers[0];
    Number& den = f.shape == Shape::pair ? f.numbers[1] : one();
    // In exact mode, as typed always: the denominator is zero only when typed as zero.
    if (how.mode == Mode::exact) {
        if (den.text.count == 0) return refusalOf(Reason::zeroDenominator, den);
        return answerTyped(out, num, num.text, den, how);
    }
    // Two whole numbers typed within the 64-bit range are whole as read: the
    // extended format holds each exactly, so its scaling would take no step
    // and give them back as they are. They are taken as typed at once.
    if (placesOf(num.text) == 0 && placesOf(den.text) == 0 && den.text.count != 0) {
        if (const Scaled s = scaleTypedToWhole(num.text, den.text); s.status == Scale::whole) {
            writeReport(out, s, how.output, how.views);
            return {};
        }
    }
    if (!valueOf(num)) return refusalOf(Reason::tooLarge, num);
    if (!valueOf(den)) return refusalOf(Reason::tooLarge, den);
    const Scaled s = scaleToWhole(num.value, den.value);
    switch (s.status) {
        case Scale::whole:
            writeReport(out, s, how.output, how.views);
            return {};
        case Scale::zeroDenominator:
            return refusalOf(Reason::zeroDenominator, den);
        case Scale::beyondLimit:
            break;
    }
    // Where one of them leaves the 64-bit whole numbers first, as typed. A
    // number too small for the extended format was read as 0, and stays 0.
    static const DecimalText zero{};
    return answerTyped(out, num, isZero(num.value) ? zero : num.text, den, how);
}

}  // namespace kelmora
