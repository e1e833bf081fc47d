#include "textbook.hpp"

namespace kelmora {
namespace {

// A side of the fraction: n/d, d positive, the sign on n.
struct Side {
    mpz_class n;
    mpz_class d = 1;
};

mpz_class powerOfTen(std::int64_t power) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(power));
    return p;
}

void setSign(const DecimalText& t, Side& s) {
    if (t.negative) s.n = -s.n;
}

// A number as a fraction of whole numbers, the textbook's way, read in the
// given form.
Side sideOf(const Number& n, Form form) {
    Side s;
    switch (form) {
        case Form::plain: {
            const std::int64_t places = placesOf(n.text);
            s.n = magnitudeOf(n.text, places);
            s.d = powerOfTen(places);
            break;
        }
        case Form::repeating: {
            // A repetition of 0s alone too long to write out as the formula
            // below has it is the plain decimal it is: 0.5(000...) is 0.5.
            if (n.repeatZero &&
                n.places > static_cast<std::int64_t>(DecimalText::maxDigits) + DecimalText::exponentLimit)
                return sideOf(n, Form::plain);
            // x = I.AR, typed with p places, the last r of them repeating.
            const mpz_class upToRepeat = magnitudeOf(n.text, n.places);
            const mpz_class before = upToRepeat / powerOfTen(n.repeating);
            s.n = upToRepeat - before;
            s.d = powerOfTen(n.places - n.repeating) * (powerOfTen(n.repeating) - 1);
            break;
        }
        case Form::vulgar: {
            const Vulgar& v = vulgars[n.vulgar];
            s.d = v.den;
            s.n = magnitudeOf(n.text, 0) * v.den + v.num;
            break;
        }
    }
    if (n.percent) s.d *= 100;
    setSign(n.text, s);
    return s;
}

Side sideOf(const Number& n) { return sideOf(n, n.form); }

}  // namespace

std::optional<Refusal> notKept(const Number& n) {
    if (n.text.dropped) return refusalOf(Reason::tooManyDigits, n);
    if (n.text.exponentClamped) return refusalOf(Reason::exponentRange, n);
    // Of a repeating decimal every digit typed up to the end of the repetition
    // counts, its last zeros too: 0.(10) is not 0.(1).
    if (n.form == Form::repeating && !n.repeatZero &&
        n.significant > static_cast<std::int64_t>(DecimalText::maxDigits))
        return refusalOf(Reason::tooManyDigits, n);
    return {};
}

namespace {

int countOf(Shape shape) { return shape == Shape::single ? 1 : shape == Shape::pair ? 2 : 3; }

bool textbookOnly(Shape shape, const Number* n) {
    if (shape == Shape::mixed) return true;
    const int count = shape == Shape::pair ? 2 : 1;
    for (int i = 0; i < count; ++i)
        if (exactOnly(n[i])) return true;
    return false;
}

std::optional<Refusal> build(Shape shape, const Number* n, const Quote& fraction, Exact& out) {
    for (int i = 0; i < countOf(shape); ++i)
        if (std::optional<Refusal> r = notKept(n[i])) return r;
    if (shape == Shape::mixed)
        return buildMixed(magnitudeOf(n[0].text, 0), n[0].text.negative, &n[1], &n[2], fraction, out);
    Side num = sideOf(n[0]);
    Side den;
    den.n = 1;  // over 1, unless it is a pair
    if (shape == Shape::pair) {
        den = sideOf(n[1]);
        if (den.n == 0) return refusalOf(Reason::zeroDenominator, n[1]);
    }
    out.num = num.n * den.d;
    out.den = num.d * den.n;
    out.scaled = true;
    return {};
}

}  // namespace

bool textbookOnly(const Typed& f) { return textbookOnly(f.shape, f.numbers); }

std::optional<Refusal> buildTextbook(const Typed& f, Exact& out) {
    return build(f.shape, f.numbers, f.fraction, out);
}

std::optional<Refusal> buildMixed(const mpz_class& whole, bool negative, const Number* p, const Number* q,
                                  const Quote& fraction, Exact& out) {
    Side s;
    if (q == nullptr) {  // a vulgar fraction
        const Vulgar& v = vulgars[p->vulgar];
        s.n = whole * v.den + v.num;
        s.d = v.den;
    } else {
        const mpz_class pn = magnitudeOf(p->text, 0);
        const mpz_class qn = magnitudeOf(q->text, 0);
        if (qn == 0) return refusalOf(Reason::zeroDenominator, *q);
        if (pn >= qn) return Refusal{Reason::notProper, fraction};
        s.n = whole * qn + pn;
        s.d = qn;
    }
    out.num = negative ? -s.n : s.n;
    out.den = s.d;
    out.scaled = true;
    return {};
}

std::optional<Refusal> exactOf(Shape shape, const Number* numbers, const Quote& fraction, Exact& out) {
    if (textbookOnly(shape, numbers)) return build(shape, numbers, fraction, out);
    const Number& num = numbers[0];
    static const Number one = [] {
        Number o;
        o.text.digits[0] = '1';
        o.text.count = 1;
        o.text.exponent = 1;
        return o;
    }();
    const Number& den = shape == Shape::pair ? numbers[1] : one;
    if (den.text.count == 0) return refusalOf(Reason::zeroDenominator, den);
    if (!scaleTyped(num.text, den.text, out)) {
        if (std::optional<Refusal> r = notKept(num)) return r;
        return notKept(den);
    }
    return {};
}

}  // namespace kelmora
