// The reader's forms beyond the dialogue, against GMP rationals. The first
// byte chooses what the rest becomes:
// - a line of one of the forms (numbers with either minus sign, percentages,
//   repeating decimals, P/Q with either slash, vulgar fractions, mixed
//   numbers), built from the bytes together with its exact value and the
//   fraction a textbook builds from it, worked out here from the parts chosen
//   and sharing nothing with the reader; the line is read in two pieces split
//   where the bytes say, and what the program builds from it must be that
//   value (and, for the forms built as a textbook does, that very fraction);
// - any bytes at all, as a line: read whole and in two pieces alike, and
//   never past its line end.
#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.hpp"
#include "exact.hpp"
#include "reader.hpp"
#include "textbook.hpp"

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    unsigned next() { return at < size ? data[at++] : 0; }
    unsigned below(unsigned n) { return next() % n; }
};

mpz_class ten(std::size_t power) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(power));
    return p;
}

std::string digitsOf(Bytes& b, unsigned count) {
    std::string d;
    for (unsigned i = 0; i < count; ++i)
        d += static_cast<char>('0' + b.below(10));
    return d;
}

mpz_class whole(const std::string& digits) { return digits.empty() ? mpz_class(0) : mpz_class(digits, 10); }

// A side of a fraction as a textbook writes it: n/d, not reduced, d > 0.
struct Side {
    mpz_class n;
    mpz_class d = 1;
};

struct Part {
    std::string text;
    Side side;
    bool percentable = true;
};

// The sign typed, and whether it makes the number negative.
bool addSign(Bytes& b, std::string& text) {
    switch (b.below(5)) {
        case 1:
            text += "-";
            return true;
        case 2:
            text += "\u2212";
            return true;
        case 3:
            text += "+";
            return false;
        default:
            return false;
    }
}

// The smallest k with v * 10^k whole.
unsigned long placesOf(const mpq_class& v) {
    unsigned long k = 0;
    mpq_class x = v;
    while (x.get_den() != 1) {
        x *= 10;
        ++k;
    }
    return k;
}

// [sign] digits [. digits] [(e|E) [sign] digits]
Part plainNumber(Bytes& b) {
    Part p;
    const bool negative = addSign(b, p.text);
    const std::string intDigits = digitsOf(b, b.below(8) + (b.below(4) == 0 ? 0 : 1));
    const std::string fracDigits = digitsOf(b, b.below(8));
    const bool point = !fracDigits.empty() || intDigits.empty() || b.below(4) == 0;
    const std::string digits = intDigits.empty() && fracDigits.empty() ? "0" : intDigits;
    p.text += digits + (point ? "." + fracDigits : "");
    mpq_class v(whole(digits + fracDigits), ten(fracDigits.size()));
    if (b.below(3) == 0) {
        p.text += b.below(2) == 0 ? "e" : "E";
        std::string sign;
        const bool down = addSign(b, sign);
        const unsigned e = b.below(40);
        p.text += sign + std::to_string(e);
        if (down) {
            v /= ten(e);
        } else {
            v *= ten(e);
        }
    }
    v.canonicalize();
    if (negative) v = -v;
    const unsigned long k = placesOf(v);
    p.side.d = ten(k);
    p.side.n = v.get_num() * (p.side.d / v.get_den());
    return p;
}

// [sign] [digits] . [digits] ( digits )
Part repeatingNumber(Bytes& b) {
    Part p;
    const bool negative = addSign(b, p.text);
    const std::string i = b.below(4) == 0 ? "" : digitsOf(b, 1 + b.below(4));
    const std::string a = digitsOf(b, b.below(4));
    const std::string r = digitsOf(b, 1 + b.below(5));
    p.text += i + "." + a + "(" + r + ")";
    const mpz_class upTo = whole(i + a + r);
    const mpz_class before = whole(i + a);
    p.side.n = upTo - before;
    p.side.d = ten(a.size()) * (ten(r.size()) - 1);
    if (negative) p.side.n = -p.side.n;
    return p;
}

// A number, a repeating decimal, or either as a percentage.
Part number(Bytes& b, bool percent) {
    Part p = b.below(2) == 0 ? plainNumber(b) : repeatingNumber(b);
    if (percent && b.below(3) == 0) {
        p.text += "%";
        p.side.d *= 100;
    }
    return p;
}

struct Vulgar {
    const char* text;
    unsigned num;
    unsigned den;
};
constexpr Vulgar vulgarTable[] = {
    {"\u00BC", 1, 4},  {"\u00BD", 1, 2}, {"\u00BE", 3, 4}, {"\u2150", 1, 7}, {"\u2151", 1, 9},
    {"\u2152", 1, 10}, {"\u2153", 1, 3}, {"\u2154", 2, 3}, {"\u2155", 1, 5}, {"\u2156", 2, 5},
    {"\u2157", 3, 5},  {"\u2158", 4, 5}, {"\u2159", 1, 6}, {"\u215A", 5, 6}, {"\u215B", 1, 8},
    {"\u215C", 3, 8},  {"\u215D", 5, 8}, {"\u215E", 7, 8},
};

// What a line is expected to give.
struct Expected {
    std::string line;
    Side num;
    Side den{1, 1};         // over 1, unless the line holds a pair
    bool textbook = false;  // built as a textbook does: the fraction itself is known
    bool refused = false;   // a zero denominator, or a mixed number's fraction not proper
};

Expected makeLine(Bytes& b) {
    Expected e;
    const char* blanks[] = {" ", "  ", "\t", " \t "};
    switch (b.below(5)) {
        case 0: {  // two numbers
            const Part x = number(b, true);
            const Part y = number(b, true);
            e.line = x.text + blanks[b.below(4)] + y.text;
            e.num = x.side;
            e.den = y.side;
            e.textbook = x.text.find_first_of("(%") != std::string::npos ||
                         y.text.find_first_of("(%") != std::string::npos;
            break;
        }
        case 1: {  // P/Q
            const Part x = number(b, false);
            const Part y = number(b, false);
            e.line = x.text + (b.below(2) == 0 ? "/" : "\u2044") + y.text;
            e.num = x.side;
            e.den = y.side;
            e.textbook = e.line.find('(') != std::string::npos;
            break;
        }
        case 2: {  // one number
            const Part x = number(b, true);
            e.line = x.text;
            e.num = x.side;
            e.textbook = x.text.find_first_of("(%") != std::string::npos;
            break;
        }
        case 3: {  // a vulgar fraction, alone or after a whole number
            const bool negative = addSign(b, e.line);
            const std::string w = b.below(2) == 0 ? "" : digitsOf(b, 1 + b.below(6));
            const Vulgar& v = vulgarTable[b.below(std::size(vulgarTable))];
            const bool spaced = !w.empty() && b.below(3) == 0;
            e.line += w + (spaced ? " " : "") + v.text;
            e.num.n = whole(w) * v.den + v.num;
            e.num.d = v.den;
            if (negative) e.num.n = -e.num.n;
            e.textbook = true;
            break;
        }
        default: {  // a mixed number
            const bool negative = addSign(b, e.line);
            const std::string w = digitsOf(b, 1 + b.below(8));
            const std::string p = digitsOf(b, 1 + b.below(6));
            const std::string q = digitsOf(b, 1 + b.below(6));
            e.line += w + blanks[b.below(4)] + p + "/" + q;
            e.num.n = whole(w) * whole(q) + whole(p);
            e.num.d = whole(q);
            if (negative) e.num.n = -e.num.n;
            e.textbook = true;
            e.refused = whole(p) >= whole(q);
            break;
        }
    }
    if (e.den.n == 0) e.refused = true;
    return e;
}

kelmora::LineRead readLine(const std::string& line, std::size_t split, kelmora::Typed& t) {
    static kelmora::LineScan s;
    static kelmora::Expression expression;
    kelmora::startLine(s, t, expression);
    const char* begin = line.data();
    const char* middle = begin + split;
    const char* end = begin + line.size();
    const char* stop = kelmora::scanLine(begin, middle, s);
    if (!s.ended) stop = kelmora::scanLine(middle, end, s);
    FUZZ_CHECK(stop <= end);
    FUZZ_CHECK(!s.ended || (stop > begin && stop[-1] == '\n'));
    FUZZ_CHECK(line.find('\n') == std::string::npos ? stop == end : stop == begin + line.find('\n') + 1);
    return kelmora::endLine(s);
}

void checkForm(Bytes& b) {
    const Expected e = makeLine(b);

    static kelmora::Typed t;
    const kelmora::LineRead r = readLine(e.line, b.below(static_cast<unsigned>(e.line.size()) + 1), t);
    FUZZ_CHECK(r.kind == kelmora::LineRead::Kind::fraction);
    FUZZ_CHECK(kelmora::textbookOnly(t) == e.textbook);
    kelmora::Exact got;
    if (e.textbook) {
        const bool refused = kelmora::buildTextbook(t, got).has_value();
        FUZZ_CHECK(refused == e.refused);
        if (refused) return;
        // (a/b) / (c/d) = (a*d) / (b*c)
        FUZZ_CHECK(got.num == e.num.n * e.den.d && got.den == e.num.d * e.den.n);
        return;
    }
    if (e.refused) {
        FUZZ_CHECK(t.numbers[1].text.count == 0);
        return;
    }
    const kelmora::DecimalText one = [] {
        kelmora::DecimalText o;
        o.digits[0] = '1';
        o.count = 1;
        o.exponent = 1;
        return o;
    }();
    FUZZ_CHECK(kelmora::scaleTyped(t.numbers[0].text,
                                   t.shape == kelmora::Shape::pair ? t.numbers[1].text : one, got));
    mpq_class num(e.num.n, e.num.d);
    mpq_class den(e.den.n, e.den.d);
    num.canonicalize();
    den.canonicalize();
    const mpq_class want = num / den;
    mpq_class value(got.num, got.den);
    value.canonicalize();
    FUZZ_CHECK(value == want);
}

// Everything a line read says, to compare two readings.
std::string describe(const kelmora::LineRead& r, const kelmora::Typed& t) {
    std::string d{static_cast<char>(r.kind), static_cast<char>(r.one), static_cast<char>(r.refusal.reason)};
    if (r.kind == kelmora::LineRead::Kind::refused) {
        d.append(r.refusal.what.bytes, r.refusal.what.size);
        return d;
    }
    if (r.kind == kelmora::LineRead::Kind::blank) return d;  // the shape is still the last line's
    d += static_cast<char>(t.shape);
    if (t.shape == kelmora::Shape::expression) {
        const kelmora::ExactReduced v = kelmora::exactReduced(t.expression->terms[0].value);
        return d + (v.negative ? "-" : "") + v.num.get_str() + "/" + v.den.get_str();
    }
    const int count = t.shape == kelmora::Shape::single ? 1 : t.shape == kelmora::Shape::pair ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        const kelmora::Number& n = t.numbers[i];
        d.append(n.text.digits, n.text.count);
        d += std::to_string(n.text.exponent) + std::to_string(n.places) + std::to_string(n.repeating);
        d += {static_cast<char>(n.form), static_cast<char>(n.vulgar), static_cast<char>(n.percent)};
        d.append(n.quote.bytes, n.quote.size);
    }
    return d;
}

void checkAnyBytes(Bytes& b) {
    const std::string line(reinterpret_cast<const char*>(b.data + b.at), b.size - b.at);
    static kelmora::Typed whole;
    static kelmora::Typed pieces;
    const std::string once = describe(readLine(line, 0, whole), whole);
    for (std::size_t split = 1; split <= line.size(); split += 1 + line.size() / 8)
        FUZZ_CHECK(describe(readLine(line, split, pieces), pieces) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes b{data, size};
    if (b.below(2) == 0) {
        checkForm(b);
    } else {
        checkAnyBytes(b);
    }
    return 0;
}
