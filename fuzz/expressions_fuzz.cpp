// Expressions against GMP rationals. The bytes choose a tree of operations
// (+ - * / ^, signs, parentheses) over terms of every form (whole numbers,
// decimals, percentages, repeating decimals, P/Q, vulgar fractions, mixed
// numbers), written with every spelling of each operator and with or without
// white space; its value is worked out here from the tree, in GMP rationals,
// sharing nothing with the reader. The line is read in two pieces split where
// the bytes say, with the working written and without: each reading must be
// that value, or be refused where the value divides by zero.
#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "check.hpp"
#include "reader.hpp"

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    unsigned next() { return at < size ? data[at++] : 0; }
    unsigned below(unsigned n) { return next() % n; }
};

mpz_class ten(unsigned power) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, power);
    return p;
}

std::string digitsOf(Bytes& b, unsigned count) {
    std::string d;
    for (unsigned i = 0; i < count; ++i)
        d += static_cast<char>('0' + b.below(10));
    return d;
}

mpz_class whole(const std::string& digits) { return digits.empty() ? mpz_class(0) : mpz_class(digits, 10); }

// A part of a line: its text, its value (none: it divides by zero), and how
// it binds: 1 a sum, 2 a product, 3 signed, 4 a power, 5 a term, 6 a term
// that "^" may not touch (P/Q, a mixed number), 7 a signed term (a number).
struct Part {
    std::string text;
    std::optional<mpq_class> value;
    int binds = 5;
};

Part term(Bytes& b) {
    Part p;
    switch (b.below(6)) {
        case 0: {  // a decimal
            const std::string w = digitsOf(b, 1 + b.below(6));
            const std::string f = digitsOf(b, b.below(4));
            p.text = w + (f.empty() ? "" : "." + f);
            p.value = mpq_class(whole(w + f), ten(static_cast<unsigned>(f.size())));
            break;
        }
        case 1: {  // a percentage
            const std::string w = digitsOf(b, 1 + b.below(3));
            p.text = w + "%";
            p.value = mpq_class(whole(w), 100);
            break;
        }
        case 2: {  // a repeating decimal
            const std::string i = digitsOf(b, b.below(3));
            const std::string a = digitsOf(b, b.below(3));
            const std::string r = digitsOf(b, 1 + b.below(3));
            p.text = i + "." + a + "(" + r + ")";
            p.value =
                mpq_class(whole(i + a + r) - whole(i + a),
                          ten(static_cast<unsigned>(a.size())) * (ten(static_cast<unsigned>(r.size())) - 1));
            break;
        }
        case 3: {  // P/Q
            const std::string n = digitsOf(b, 1 + b.below(5));
            const std::string d = digitsOf(b, 1 + b.below(5));
            p.text = n + (b.below(4) == 0 ? "\u2044" : "/") + d;
            if (whole(d) != 0) p.value = mpq_class(whole(n), whole(d));
            p.binds = 6;
            break;
        }
        case 4: {  // a vulgar fraction
            static constexpr const char* text[] = {"\u00BC", "\u00BD", "\u00BE", "\u2153", "\u215B"};
            static constexpr int num[] = {1, 1, 3, 1, 1};
            static constexpr int den[] = {4, 2, 4, 3, 8};
            const unsigned k = b.below(5);
            p.text = text[k];
            p.value = mpq_class(num[k], den[k]);
            break;
        }
        default: {  // a mixed number
            const unsigned q = 2 + b.below(30);
            const unsigned n = b.below(q);
            const unsigned w = 1 + b.below(50);
            p.text = std::to_string(w) + " " + std::to_string(n) + "/" + std::to_string(q);
            p.value = mpq_class(w) + mpq_class(n, q);
            p.binds = 6;
            break;
        }
    }
    if (p.value) p.value->canonicalize();
    return p;
}

std::string spelled(Bytes& b, const char* ascii, const char* other) {
    const char* op = b.below(3) == 0 ? other : ascii;
    switch (b.below(3)) {
        case 0:
            return op;
        case 1:
            return std::string(" ") + op + " ";
        default:
            return std::string(" ") + op + "  ";
    }
}

Part expression(Bytes& b, int depth);

// A sign before an expression.
Part negated(Bytes& b, int depth) {
    Part p;
    Part inner = expression(b, depth - 1);
    if (inner.binds < 4) inner.text = "(" + inner.text + ")";
    p.text = (b.below(3) == 0 ? "\u2212" : "-") + inner.text;
    if (inner.value) p.value = -*inner.value;
    p.binds = inner.binds < 5 ? 3 : 7;
    return p;
}

// An expression to a whole power from -3 to 5.
Part power(Bytes& b, int depth) {
    Part p;
    Part base = expression(b, depth - 1);
    if (base.binds != 5) base.text = "(" + base.text + ")";
    const int k = static_cast<int>(b.below(9)) - 3;
    p.text = base.text + "^" + std::to_string(k);
    if (base.value && !(*base.value == 0 && k < 0)) {
        mpz_class n;
        mpz_class d;
        const mpq_class& v = *base.value;
        const unsigned long e = static_cast<unsigned long>(k < 0 ? -k : k);
        mpz_pow_ui(n.get_mpz_t(), v.get_num_mpz_t(), e);
        mpz_pow_ui(d.get_mpz_t(), v.get_den_mpz_t(), e);
        p.value = k < 0 ? mpq_class(d, n) : mpq_class(n, d);
        p.value->canonicalize();
    }
    p.binds = 4;
    return p;
}

// Two expressions added, subtracted, multiplied or divided.
Part operation(Bytes& b, int depth) {
    Part p;
    const unsigned op = b.below(4);
    Part left = expression(b, depth - 1);
    Part right = expression(b, depth - 1);
    p.binds = op < 2 ? 1 : 2;
    if (left.binds < p.binds) left.text = "(" + left.text + ")";
    if (right.binds <= p.binds) right.text = "(" + right.text + ")";
    static constexpr const char* ascii[] = {"+", "-", "*", "/"};
    static constexpr const char* other[] = {"+", "\u2212", "\u00D7", "\u00F7"};
    std::string sign = spelled(b, ascii[op], other[op]);
    if (op == 3 && sign == "/") sign = " / ";  // "/" with nothing around it is a fraction's bar
    p.text = left.text + sign + right.text;
    if (left.value && right.value && !(op == 3 && *right.value == 0)) {
        const mpq_class& x = *left.value;
        const mpq_class& y = *right.value;
        p.value = op == 0   ? mpq_class(x + y)
                  : op == 1 ? mpq_class(x - y)
                  : op == 2 ? mpq_class(x * y)
                            : mpq_class(x / y);
    }
    return p;
}

Part expression(Bytes& b, int depth) {
    if (depth == 0 || b.below(4) == 0) return term(b);
    switch (b.below(6)) {
        case 0:
            return negated(b, depth);
        case 1:
            return power(b, depth);
        default:
            return operation(b, depth);
    }
}

struct Read {
    bool refused = false;
    kelmora::Reason reason = kelmora::Reason::notANumber;
    mpq_class value;
};

Read readLine(const std::string& line, std::size_t split, bool working) {
    static kelmora::Typed t;
    static kelmora::Expression e;
    static kelmora::Working w;
    static kelmora::LineScan s;
    kelmora::startLine(s, t, e, working ? &w : nullptr);
    const char* begin = line.data();
    kelmora::scanLine(begin, begin + split, s);
    if (!s.ended) kelmora::scanLine(begin + split, begin + line.size(), s);
    const kelmora::LineRead r = kelmora::endLine(s);
    Read read;
    if (r.kind == kelmora::LineRead::Kind::refused) {
        read.refused = true;
        read.reason = r.refusal.reason;
        return read;
    }
    FUZZ_CHECK(r.kind == kelmora::LineRead::Kind::fraction && t.shape == kelmora::Shape::expression);
    const kelmora::ExactReduced v = kelmora::exactReduced(e.terms[0].value);
    read.value = mpq_class(v.num, v.den);
    if (v.negative) read.value = -read.value;
    if (working) FUZZ_CHECK(!kelmora::finishWorking(w).empty() || !e.terms[0].made);
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes b{data, size};
    const Part p = expression(b, 1 + static_cast<int>(b.below(5)));
    if (p.binds >= 5) return 0;  // a term or a number alone: no expression
    const std::size_t split = b.below(static_cast<unsigned>(p.text.size()) + 1);
    for (const bool working : {false, true}) {
        const Read r = readLine(p.text + "\n", split, working);
        if (!p.value) {
            FUZZ_CHECK(r.refused);
            FUZZ_CHECK(r.reason == kelmora::Reason::zeroDivisor || r.reason == kelmora::Reason::zeroPower ||
                       r.reason == kelmora::Reason::zeroDenominator);
            continue;
        }
        // Numbers beyond the bound are refused as such; nothing else is.
        FUZZ_CHECK(!r.refused || r.reason == kelmora::Reason::tooLargeResult);
        if (!r.refused) FUZZ_CHECK(r.value == *p.value);
    }
    return 0;
}
