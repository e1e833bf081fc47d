#include "answer.hpp"

#include <cstdint>
#include <ostream>

#include "exact.hpp"
#include "expression.hpp"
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
                                   const Number& den, const Run& how, const Shown& shown) {
    if (const Scaled s = scaleTypedToWhole(numText, den.text); s.status == Scale::whole) {
        writeReport(out, s, how.output, how.views, shown);
        return {};
    }
    Exact e;
    if (!scaleTyped(numText, den.text, e)) {
        if (std::optional<Refusal> r = notKept(num)) return r;
        return notKept(den);
    }
    writeReport(out, e, how.output, how.views, shown);
    return {};
}

// Why --exact would not answer the pair either, if it would not.
std::optional<Refusal> exactRefusal(const Number& num, const Number& den) {
    if (std::optional<Refusal> r = notKept(num)) return r;
    if (den.text.count == 0) return refusalOf(Reason::zeroDenominator, den);
    return notKept(den);
}

// A pair that the extended format cannot answer, for `reason`, with the hint
// to try --exact only where that answers it.
Refusal notInFormat(Reason reason, const Number& n, const Number& num, const Number& den) {
    if (exactRefusal(num, den)) {
        // The same words, without the hint.
        return {reason == Reason::tooLarge ? Reason::tooLargeAnyway : Reason::zeroDenominator, n.quote};
    }
    return refusalOf(reason, n);
}

// An expression's value, with its working.
void answerExpression(std::ostream& out, const Expression& e, const Run& how) {
    const Term& t = e.terms[0];
    Shown shown;
    if (e.working != nullptr) shown.working = finishWorking(*e.working);
    const bool scaled = !t.made && t.built;
    const Rational& v = t.value;
    constexpr std::uint64_t most = INT64_MAX;
    if (!v.big && v.n <= most && v.d <= most) {
        Scaled s;
        s.num = static_cast<std::int64_t>(v.n);
        if (v.negative) s.num = -s.num;
        s.den = static_cast<std::int64_t>(v.d);
        s.scaled = scaled;
        writeReport(out, s, how.output, how.views, shown);
        return;
    }
    Exact x;
    x.num = numeratorOf(v);
    if (v.negative) x.num = -x.num;
    x.den = denominatorOf(v);
    x.scaled = scaled;
    writeReport(out, x, how.output, how.views, shown);
}

}  // namespace

bool valueOf(Number& n) {
    if (!n.valued) n.valued = fromText(n.text, n.value);
    return n.valued;
}

std::optional<Refusal> answer(std::ostream& out, Typed& f, const Run& how) {
    if (f.shape == Shape::expression) {
        answerExpression(out, *f.expression, how);
        return {};
    }
    const Shown shown{{}, f.ratio};
    if (textbookOnly(f)) {
        Exact e;
        if (std::optional<Refusal> r = buildTextbook(f, e)) return r;
        writeReport(out, e, how.output, how.views, shown);
        return {};
    }
    Number& num = f.numbers[0];
    Number& den = f.shape == Shape::pair ? f.numbers[1] : one();
    // In exact mode, as typed always: the denominator is zero only when typed as zero.
    if (how.mode == Mode::exact) {
        if (den.text.count == 0) return refusalOf(Reason::zeroDenominator, den);
        return answerTyped(out, num, num.text, den, how, shown);
    }
    // Two whole numbers typed within the 64-bit range are whole as read: the
    // extended format holds each exactly, so its scaling would take no step
    // and give them back as they are. They are taken as typed at once.
    if (placesOf(num.text) == 0 && placesOf(den.text) == 0 && den.text.count != 0) {
        if (const Scaled s = scaleTypedToWhole(num.text, den.text); s.status == Scale::whole) {
            writeReport(out, s, how.output, how.views, shown);
            return {};
        }
    }
    if (!valueOf(num)) return notInFormat(Reason::tooLarge, num, num, den);
    if (!valueOf(den)) return notInFormat(Reason::tooLarge, den, num, den);
    const Scaled s = scaleToWhole(num.value, den.value);
    switch (s.status) {
        case Scale::whole:
            writeReport(out, s, how.output, how.views, shown);
            return {};
        case Scale::zeroDenominator:
            if (den.text.count == 0) return refusalOf(Reason::zeroDenominator, den);
            return notInFormat(Reason::zeroInFormat, den, num, den);
        case Scale::beyondLimit:
            break;
    }
    // Where one of them leaves the 64-bit whole numbers first, as typed. A
    // number too small for the extended format was read as 0, and stays 0.
    static const DecimalText zero{};
    return answerTyped(out, num, isZero(num.value) ? zero : num.text, den, how, shown);
}

}  // namespace kelmora
