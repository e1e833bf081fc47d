#include "working.hpp"

#include <charconv>
#include <iterator>

#include "views.hpp"

namespace kelmora {
namespace {

void appendWhole(std::string& out, std::uint64_t v) {
    char digits[24];
    out.append(digits, static_cast<std::size_t>(std::to_chars(digits, std::end(digits), v).ptr - digits));
}

void appendNumerator(std::string& out, const Rational& r) {
    if (r.big) {
        appendNumber(out, r.bn);
    } else {
        appendWhole(out, r.n);
    }
}

void appendDenominator(std::string& out, const Rational& r) {
    if (r.big) {
        appendNumber(out, r.bd);
    } else {
        appendWhole(out, r.d);
    }
}

// The numerator with its sign: 3, -3; in parentheses when negative and not
// first: (-3).
void appendSignedNumerator(std::string& out, const Rational& r, bool first) {
    if (r.negative && !first) out += '(';
    if (r.negative) out += '-';
    appendNumerator(out, r);
    if (r.negative && !first) out += ')';
}

// As appendValue, a negative fraction in parentheses: what follows an
// operator.
void appendOperand(std::string& out, const Rational& r) {
    if (r.negative) out += '(';
    appendValue(out, r);
    if (r.negative) out += ')';
}

// What "^" follows: a whole number that is not negative as it is, anything
// else in parentheses: 2, (-2), (3/4).
void appendBase(std::string& out, const Rational& r) {
    const bool bare = !r.negative && isWholeValue(r);
    if (!bare) out += '(';
    appendValue(out, r);
    if (!bare) out += ')';
}

bool sameDenominator(const Rational& a, const Rational& b) {
    return a.big || b.big ? denominatorOf(a) == denominatorOf(b) : a.d == b.d;
}

// Ends the open line, keeping it while the lines kept are within the bound
// (and, once one is not kept, none after it but the last).
void closeOpen(Working& w) {
    if (w.openStep == 0) return;
    if (w.unshown == 0 && w.lines.size() + w.open.size() < Working::bound) {
        w.lines += w.open;
        w.lines += '\n';
    } else {
        ++w.unshown;
    }
    w.open.clear();
    w.openStep = 0;
}

std::uint64_t beginStep(Working& w) {
    closeOpen(w);
    w.openStep = ++w.steps;
    w.open = "  ";
    return w.openStep;
}

// " = (an*bn)/(ad*bd)": the product before it is worked out.
void appendProductOf(std::string& out, const Rational& a, const Rational& b) {
    out += " = (";
    appendSignedNumerator(out, a, true);
    out += '*';
    appendSignedNumerator(out, b, false);
    out += ')';
    const bool aWhole = isWholeValue(a);
    const bool bWhole = isWholeValue(b);
    out += '/';
    if (aWhole || bWhole) {
        appendDenominator(out, aWhole ? b : a);
        return;
    }
    out += '(';
    appendDenominator(out, a);
    out += '*';
    appendDenominator(out, b);
    out += ')';
}

}  // namespace

void appendValue(std::string& out, const Rational& r) {
    if (r.negative) out += '-';
    appendNumerator(out, r);
    if (isWholeValue(r)) return;
    out += '/';
    appendDenominator(out, r);
}

void startWorking(Working& w) {
    w.lines.clear();
    w.open.clear();
    w.openStep = 0;
    w.steps = 0;
    w.unshown = 0;
}

void noteReduced(Working& w, std::uint64_t step, const Rational& before, const Rational& after) {
    if (step != w.openStep) {
        beginStep(w);
        appendValue(w.open, before);
    }
    w.open += " = ";
    appendValue(w.open, after);
}

std::uint64_t writeSum(Working& w, const Rational& a, const Rational& b, bool subtract, const Rational& left,
                       const Rational& right, const Rational& result) {
    const std::uint64_t step = beginStep(w);
    const char* sign = subtract ? " - " : " + ";
    appendValue(w.open, a);
    w.open += sign;
    appendOperand(w.open, b);
    if (!sameDenominator(a, left) || !sameDenominator(b, right)) {
        w.open += " = ";
        appendValue(w.open, left);
        w.open += sign;
        appendOperand(w.open, right);
    }
    w.open += " = ";
    appendValue(w.open, result);
    return step;
}

std::uint64_t writeProduct(Working& w, const Rational& a, const Rational& b, const Rational& result) {
    const std::uint64_t step = beginStep(w);
    appendValue(w.open, a);
    w.open += " * ";
    appendOperand(w.open, b);
    if (!isWholeValue(a) || !isWholeValue(b)) appendProductOf(w.open, a, b);
    w.open += " = ";
    appendValue(w.open, result);
    return step;
}

std::uint64_t writeQuotient(Working& w, const Rational& a, const Rational& b, const Rational& reciprocal,
                            const Rational& result) {
    const std::uint64_t step = beginStep(w);
    appendValue(w.open, a);
    w.open += " / ";
    appendOperand(w.open, b);
    if (!isWholeValue(a) || !isWholeValue(b)) {
        w.open += " = ";
        appendValue(w.open, a);
        w.open += " * ";
        appendOperand(w.open, reciprocal);
        appendProductOf(w.open, a, reciprocal);
    }
    w.open += " = ";
    appendValue(w.open, result);
    return step;
}

std::uint64_t writePower(Working& w, const Rational& base, const Rational& exponent, const Rational& result) {
    const std::uint64_t step = beginStep(w);
    appendBase(w.open, base);
    w.open += '^';
    appendValue(w.open, exponent);
    // A negative power is the reciprocal's: (2/3)^-2 = (3/2)^2.
    Rational raised = base;
    Rational k = exponent;
    if (exponent.negative && !isZeroValue(base)) {
        std::swap(raised.n, raised.d);
        std::swap(raised.bn, raised.bd);
        negate(k);
        w.open += " = ";
        appendBase(w.open, raised);
        w.open += '^';
        appendValue(w.open, k);
    }
    const bool once = !k.negative && isWholeValue(k) && (k.big ? k.bn == 1 : k.n == 1);
    if (!isWholeValue(raised) && !isZeroValue(k) && !once) {
        w.open += " = ";
        Rational top = raised;
        top.d = 1;
        top.bd = 1;
        appendBase(w.open, top);
        w.open += '^';
        appendValue(w.open, k);
        w.open += '/';
        appendDenominator(w.open, raised);
        w.open += '^';
        appendValue(w.open, k);
    }
    w.open += " = ";
    appendValue(w.open, result);
    return step;
}

std::uint64_t writeNegation(Working& w, const Rational& before, const Rational& result) {
    const std::uint64_t step = beginStep(w);
    w.open += "-(";
    appendValue(w.open, before);
    w.open += ") = ";
    appendValue(w.open, result);
    return step;
}

std::string_view finishWorking(Working& w) {
    if (w.openStep == 0) return w.lines;
    if (w.unshown > 0) {
        w.lines += "  (";
        appendWhole(w.lines, w.unshown);
        w.lines += w.unshown == 1 ? " operation not shown)\n" : " operations not shown)\n";
    }
    w.lines += w.open;
    w.lines += '\n';
    w.open.clear();
    w.openStep = 0;
    return w.lines;
}

}  // namespace kelmora
