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

// A number as a fraction of whole numbers, the textbook's way.
Side sideOf(const Number& n) {
    Side s;
    switch (n.form) {
        case Form::plain: {
            const std::int64_t places = placesOf(n.text);
            s.n = magnitudeOf(n.text, places);
            s.d = powerOfTen(places);
            break;
        }
        case Form::repeating: {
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

}  // namespace

std::optional<Refusal> notKept(const Number& n) {
    if (n.text.dropped) return refusalOf(Reason::tooManyDigits, n);
    if (n.text.exponentClamped) return refusalOf(Reason::exponentRange, n);
    if (n.form != Form::repeating) return {};
    if (n.repeating > static_cast<std::int64_t>(DecimalText::maxDigits))
        return refusalOf(Reason::tooManyDigits, n);
    if (n.places > DecimalText::exponentLimit) return refusalOf(Reason::exponentRange, n);
    return {};
}

bool textbookOnly(const Typed& f) {
    const int count = f.shape == Shape::pair ? 2 : 1;
    if (f.shape == Shape::mixed) return true;
    for (int i = 0; i < count; ++i)
        if (exactOnly(f.numbers[i])) return true;
    return false;
}

std::optional<Refusal> buildTextbook(const Typed& f, Exact& out) {
    const int count = f.shape == Shape::single ? 1 : f.shape == Shape::pair ? 2 : 3;
    for (int i = 0; i < count; ++i)
        if (std::optional<Refusal> r = notKept(f.numbers[i])) return r;
    Side num;
    Side den;
    den.n = 1;  // over 1, unless it is a pair
    if (f.shape == Shape::mixed) {
        const Number& whole = f.numbers[0];
        const mpz_class p = magnitudeOf(f.numbers[1].text, 0);
        const mpz_class q = magnitudeOf(f.numbers[2].text, 0);
        if (q == 0) return refusalOf(Reason::zeroDenominator, f.numbers[2]);
        if (p >= q) {
            Refusal r{Reason::notProper, f.numbers[1].quote};
            addTo(r.what, '/');
            for (std::size_t i = 0; i < f.numbers[2].quote.size; ++i)
                addTo(r.what, f.numbers[2].quote.bytes[i]);
            r.what.cut = r.what.cut || f.numbers[1].quote.cut || f.numbers[2].quote.cut;
            return r;
        }
        num.n = magnitudeOf(whole.text, 0) * q + p;
        num.d = q;
        setSign(whole.text, num);
    } else {
        num = sideOf(f.numbers[0]);
        if (f.shape == Shape::pair) {
            den = sideOf(f.numbers[1]);
            if (den.n == 0) return refusalOf(Reason::zeroDenominator, f.numbers[1]);
        }
    }
    out.num = num.n * den.d;
    out.den = num.d * den.n;
    out.scaled = true;
    return {};
}

}  // namespace kelmora
