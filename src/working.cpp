/*
 * Builds the text of a calculation one line at a time, holding the newest operation back as a Step
 * until another begins or the working is finished. The delay lets a reduction noted just after an
 * operation go at the end of that operation's line. A caller runs startWorking, then a write
 * function for each operation, with noteReduced where a result is reduced before it is used, and
 * finishWorking last. The write functions fill the open step through beginStep, which first has
 * closeOpen turn the previous one into text with compose or merely count it.
 */
#include "working.hpp"

#include <charconv>
#include <iterator>

#include "views.hpp"

namespace kelmora {
namespace {

void appendWhole(std::string& out, std::uint64_t v) {
    char digits[24];
    // The largest 64-bit value has 20 digits, so the buffer always suffices and the error code of
    // to_chars needs no check.
    out.append(digits, static_cast<std::size_t>(std::to_chars(digits, std::end(digits), v).ptr - digits));
}

void appendNumerator(std::string& out, const Rational& r) {
    // Gives the magnitude only, since the sign is kept in r.negative; big tells whether bn or n
    // holds the number.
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
    // A big value has its denominator in bd, so the d fields are compared only when neither value
    // is big.
    return a.big || b.big ? denominatorOf(a) == denominatorOf(b) : a.d == b.d;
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
    // A whole factor's denominator of 1 is left out: 2 * 3/4 becomes (2*3)/4, not (2*3)/(1*4).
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

// base^k, and on to the powers of both: (2/3)^-2 = (3/2)^2 = 3^2/2^2.
void appendPowerOf(std::string& out, const Rational& base, const Rational& exponent) {
    appendBase(out, base);
    out += '^';
    appendValue(out, exponent);
    // A negative power is the reciprocal's.
    Rational raised = base;
    Rational k = exponent;
    // Zero has no reciprocal, so a zero base skips this step. Both pairs of fields are swapped, so
    // the right one is turned over whichever way the value is held, and the sign stays with the
    // base: (-2/3)^-2 becomes (-3/2)^2.
    if (exponent.negative && !isZeroValue(base)) {
        std::swap(raised.n, raised.d);
        std::swap(raised.bn, raised.bd);
        negate(k);
        out += " = ";
        appendBase(out, raised);
        out += '^';
        appendValue(out, k);
    }
    // Splitting the power adds nothing for a whole base, or for an exponent of 0 or 1: (1/2)^-3
    // stops at 2^3, and (2/3)^-1 at (3/2)^1.
    const bool once = !k.negative && isWholeValue(k) && (k.big ? k.bn == 1 : k.n == 1);
    if (isWholeValue(raised) || isZeroValue(k) || once) return;
    out += " = ";
    // With a denominator of 1 the numerator counts as whole, so appendBase puts it in parentheses
    // only when negative: (-2/3)^2 goes on as (-2)^2/3^2.
    Rational top = raised;
    top.d = 1;
    top.bd = 1;
    appendBase(out, top);
    out += '^';
    appendValue(out, k);
    out += '/';
    appendDenominator(out, raised);
    out += '^';
    appendValue(out, k);
}

// The line of an operation, without its line end.
void compose(std::string& out, const Step& step) {
    out += "  ";
    const Rational& a = step.a;
    const Rational& b = step.b;
    switch (step.kind) {
        case Step::Kind::sum:
        case Step::Kind::difference: {
            const char* sign = step.kind == Step::Kind::difference ? " - " : " + ";
            appendValue(out, a);
            out += sign;
            appendOperand(out, b);
            // The converted terms are written only if a denominator changed: 1/3 + 1/6 goes
            // through 2/6 + 1/6, while 1/6 + 1/6 goes straight to 2/6.
            if (!sameDenominator(a, step.left) || !sameDenominator(b, step.right)) {
                out += " = ";
                appendValue(out, step.left);
                out += sign;
                appendOperand(out, step.right);
            }
            break;
        }
        case Step::Kind::product:
            appendValue(out, a);
            out += " * ";
            appendOperand(out, b);
            if (!isWholeValue(a) || !isWholeValue(b)) appendProductOf(out, a, b);
            break;
        case Step::Kind::quotient:
            appendValue(out, a);
            out += " / ";
            appendOperand(out, b);
            if (!isWholeValue(a) || !isWholeValue(b)) {
                out += " = ";
                appendValue(out, a);
                out += " * ";
                appendOperand(out, step.left);
                appendProductOf(out, a, step.left);
            }
            break;
        case Step::Kind::power:
            appendPowerOf(out, a, b);
            break;
        case Step::Kind::negation:
            out += "-(";
            appendValue(out, a);
            out += ')';
            break;
        case Step::Kind::reduction:
            appendValue(out, a);
            break;
    }
    out += " = ";
    appendValue(out, step.result);
    if (step.reduced) {
        out += " = ";
        appendValue(out, step.reducedTo);
    }
}

// Ends the open line: written while the lines kept are within the bound (and,
// once one is not kept, none after it but the last), else only counted.
void closeOpen(Working& w) {
    if (w.openStep == 0) return;
    // The size is tested before the line is composed, so the line that crosses the bound is still
    // kept whole and the text can end up longer than the bound.
    if (w.unshown == 0 && w.lines.size() < Working::bound) {
        compose(w.lines, w.open);
        w.lines += '\n';
    } else {
        ++w.unshown;
    }
    w.openStep = 0;
}

// Opens the line of a new operation of this kind.
Step& beginStep(Working& w, Step::Kind kind, std::uint64_t& step) {
    // This must come first, because the step about to be overwritten still holds the previous
    // operation.
    closeOpen(w);
    w.openStep = ++w.steps;
    step = w.openStep;
    w.open.kind = kind;
    // Without this, a reduction noted for the previous operation would be written again here. The
    // other fields keep old values, so a caller must set each one that compose reads for its kind.
    w.open.reduced = false;
    return w.open;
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
    w.openStep = 0;
    w.steps = 0;
    w.unshown = 0;
}

void noteReduced(Working& w, std::uint64_t step, const Rational& before, const Rational& after) {
    // Only the open line can still be extended. If step 1 made 3/6 and step 2 is open by now, "3/6
    // = 1/2" becomes an operation of its own, counted like the others.
    if (step == w.openStep) {
        w.open.reduced = true;
        w.open.reducedTo = after;
        return;
    }
    std::uint64_t ignored = 0;
    Step& s = beginStep(w, Step::Kind::reduction, ignored);
    s.a = before;
    s.result = after;
}

std::uint64_t writeSum(Working& w, const Rational& a, const Rational& b, bool subtract, const Rational& left,
                       const Rational& right, const Rational& result) {
    std::uint64_t step = 0;
    Step& s = beginStep(w, subtract ? Step::Kind::difference : Step::Kind::sum, step);
    s.a = a;
    s.b = b;
    s.left = left;
    s.right = right;
    s.result = result;
    // The caller keeps this number and hands it to noteReduced if the result is reduced later.
    return step;
}

std::uint64_t writeProduct(Working& w, const Rational& a, const Rational& b, const Rational& result) {
    std::uint64_t step = 0;
    Step& s = beginStep(w, Step::Kind::product, step);
    s.a = a;
    s.b = b;
    s.result = result;
    return step;
}

std::uint64_t writeQuotient(Working& w, const Rational& a, const Rational& b, const Rational& reciprocal,
                            const Rational& result) {
    std::uint64_t step = 0;
    Step& s = beginStep(w, Step::Kind::quotient, step);
    s.a = a;
    s.b = b;
    // A quotient has no converted terms, so left carries the reciprocal, which compose writes as
    // the second factor.
    s.left = reciprocal;
    s.result = result;
    return step;
}

std::uint64_t writePower(Working& w, const Rational& base, const Rational& exponent, const Rational& result) {
    std::uint64_t step = 0;
    Step& s = beginStep(w, Step::Kind::power, step);
    s.a = base;
    s.b = exponent;
    s.result = result;
    return step;
}

std::uint64_t writeNegation(Working& w, const Rational& before, const Rational& result) {
    std::uint64_t step = 0;
    Step& s = beginStep(w, Step::Kind::negation, step);
    s.a = before;
    s.result = result;
    return step;
}

std::string_view finishWorking(Working& w) {
    // With no step open the text is returned as it stands, so a second call adds nothing. The view
    // points into w.lines and holds only until that string changes or is destroyed.
    if (w.openStep == 0) return w.lines;
    if (w.unshown > 0) {
        w.lines += "  (";
        appendWhole(w.lines, w.unshown);
        w.lines += w.unshown == 1 ? " operation not shown)\n" : " operations not shown)\n";
    }
    // Composed directly rather than through closeOpen, which would only count this operation once
    // the bound is reached.
    compose(w.lines, w.open);
    w.lines += '\n';
    w.openStep = 0;
    return w.lines;
}

}  // namespace kelmora
