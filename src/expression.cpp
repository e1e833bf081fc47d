/*
 * Evaluates a line with two stacks kept in the Expression, one of terms and one of waiting
 * operators. The give functions use expectTerm to tell whether an item may stand where it came; a
 * binary operator or a closing parenthesis then runs applyBefore, which pops operators through
 * apply until one must wait. Once a term has been taken, the terms outnumber the waiting binary
 * operators by one, so apply finds its operands on top. The first failure sets a flag that the
 * give functions and endExpression check before doing anything, and startExpression clears it.
 */
#include "expression.hpp"

#include <utility>

namespace kelmora {
namespace {

// An open parenthesis ranks 0, below the real operators, so applyBefore called with Op::open does
// everything waiting back to the last "(".
int precedence(Op op) {
    switch (op) {
        case Op::add:
        case Op::subtract:
            return 1;
        case Op::multiply:
        case Op::divide:
            return 2;
        case Op::negate:
        case Op::plus:
            return 3;
        case Op::power:
            return 4;
        case Op::open:
            break;
    }
    return 0;
}

bool unary(Op op) { return op == Op::negate || op == Op::plus; }

// Keeps the first refusal: a later one, often a consequence of it, must not replace the reason
// reported.
void fail(Expression& e, Reason reason, const Quote& what) {
    if (e.failed) return;
    e.failed = true;
    e.refusal = {reason, what};
}

// a, then the operator, then b, as typed.
Quote joined(const Term& a, const Waiting& op, const Term& b) {
    Quote q = a.text;
    addTo(q, op.lead);
    addTo(q, op.text);
    addTo(q, b.lead);
    addTo(q, b.text);
    return q;
}

// A made fraction is reduced before another operation takes it.
void settle(Expression& e, Term& t) {
    if (!t.made) return;
    if (e.working == nullptr) return reduce(t.value);
    const Rational before = t.value;
    reduce(t.value);
    // Reducing divides the denominator too, so an unchanged one means there was nothing to reduce:
    // 2/4 is noted as 1/2, while 3/4 gets no note.
    if (denominatorOf(before) != denominatorOf(t.value)) noteReduced(*e.working, t.step, before, t.value);
}

Reason reasonOf(Outcome o) {
    switch (o) {
        case Outcome::tooLarge:
            return Reason::tooLargeResult;
        case Outcome::zeroDivisor:
            return Reason::zeroDivisor;
        case Outcome::zeroPower:
            return Reason::zeroPower;
        case Outcome::notWhole:
        case Outcome::done:
            break;
    }
    return Reason::notWholeExponent;
}

// A sign before the term on top of the stack.
void applySign(Expression& e, const Waiting& op) {
    Term& t = e.terms[e.termCount - 1];
    Quote text = op.text;
    addTo(text, t.lead);
    addTo(text, t.text);
    t.text = text;
    // The space between sign and term is now inside the text, so the space before the sign becomes
    // the term's own lead.
    t.lead = op.lead;
    t.slashed = false;
    if (op.op == Op::plus) return;
    // A typed term simply takes the sign, with no step in the working; only a made one gets a line
    // for its negation.
    if (!t.made) {
        negate(t.value);
        return;
    }
    Rational result = t.value;
    negate(result);
    if (e.working != nullptr) t.step = writeNegation(*e.working, t.value, result);
    t.value = std::move(result);
}

// a op b into e.results[0], and its working written (its step in `step`).
Outcome operate(Expression& e, Op op, const Term& a, Term& b, std::uint64_t& step) {
    Rational& result = e.results[0];
    Rational& left = e.results[1];
    Rational& right = e.results[2];
    Working* w = e.working;
    Outcome o = Outcome::done;
    switch (op) {
        case Op::add:
        case Op::subtract:
            o = w == nullptr ? add(a.value, b.value, op == Op::subtract, result)
                             : add(a.value, b.value, op == Op::subtract, result, &left, &right);
            if (o == Outcome::done && w != nullptr)
                step = writeSum(*w, a.value, b.value, op == Op::subtract, left, right, result);
            break;
        case Op::multiply:
            o = multiply(a.value, b.value, result);
            if (o == Outcome::done && w != nullptr) step = writeProduct(*w, a.value, b.value, result);
            break;
        case Op::divide:
            o = divide(a.value, b.value, result, &left);
            if (o == Outcome::done && w != nullptr) step = writeQuotient(*w, a.value, b.value, left, result);
            break;
        case Op::power:
            if (!b.made) reduce(b.value);  // an exponent typed as 4/2 is 2
            o = power(a.value, b.value, result);
            if (o == Outcome::done && w != nullptr) step = writePower(*w, a.value, b.value, result);
            break;
        case Op::negate:
        case Op::plus:
        case Op::open:
            break;
    }
    return o;
}

// The operator on top of the stack, done on the terms on top of theirs.
void apply(Expression& e) {
    // The popped slot stays intact, since nothing is pushed before apply returns; the same holds
    // for b below. The result replaces a in place.
    const Waiting& op = e.ops[--e.opCount];
    if (unary(op.op)) {
        applySign(e, op);
        return;
    }
    Term& b = e.terms[--e.termCount];
    Term& a = e.terms[e.termCount - 1];
    // The fraction of the line still open first, at its end; the other on a
    // line of its own.
    const bool bOpen = e.working != nullptr && b.made && b.step == e.working->openStep;
    settle(e, bOpen ? b : a);
    settle(e, bOpen ? a : b);
    std::uint64_t step = 0;
    if (const Outcome o = operate(e, op.op, a, b, step); o != Outcome::done) {
        // A zero divisor or a fractional exponent is the right operand's fault, so that alone is
        // quoted; other failures quote the whole operation.
        const bool operand = o == Outcome::zeroDivisor || o == Outcome::notWhole;
        fail(e, reasonOf(o), operand ? b.text : joined(a, op, b));
        return;
    }
    // Must come before a's text is replaced by anything else; a.lead stays, as it is also the
    // space before the joined text.
    a.text = joined(a, op, b);
    std::swap(a.value, e.results[0]);
    a.made = true;
    a.slashed = false;
    a.built = false;
    a.step = step;
}

// Does the operators waiting that bind at least as tightly as `op` (more
// tightly, for "^", which groups from the right), back to the last "(".
void applyBefore(Expression& e, Op op) {
    while (!e.failed && e.opCount > 0) {
        const Op top = e.ops[e.opCount - 1].op;
        if (top == Op::open) break;
        // In 2-3-4 the first "-" is done when the second arrives, giving -1-4; in 2^3^2 the first
        // "^" waits, giving 2^9. In -2^2 the sign ranks below "^" and waits as well.
        const bool before =
            precedence(top) > precedence(op) || (precedence(top) == precedence(op) && op != Op::power);
        if (!before) break;
        apply(e);
    }
}

bool pushOperator(Expression& e, Op op, const Quote& lead, const Quote& text) {
    if (e.opCount == Expression::depth) {
        fail(e, Reason::tooDeep, text);
        return false;
    }
    e.ops[e.opCount++] = {op, lead, text};
    return true;
}

// Earlier operators are done before the new one is pushed, which also frees their slots before the
// depth check.
void giveBinary(Expression& e, Op op, const Quote& lead, const Quote& text) {
    applyBefore(e, op);
    if (e.failed || !pushOperator(e, op, lead, text)) return;
    e.expectTerm = true;
    e.afterPower = op == Op::power;
    e.lastSlashed = false;
    e.lastOperator = text;
}

}  // namespace

void startExpression(Expression& e, Working* working) {
    e.termCount = 0;
    e.opCount = 0;
    e.expectTerm = true;
    e.afterPower = false;
    e.lastSlashed = false;
    e.lastOperator = {};
    e.failed = false;
    e.working = working;
    if (working != nullptr) startWorking(*working);
}

void refuseExpression(Expression& e, const Refusal& r) { fail(e, r.reason, r.what); }

// Resets only made and step; the other fields keep what the slot last held, so the caller has to
// set them. The slot is not counted until giveTerm takes it.
Term& nextTerm(Expression& e) {
    Term& t = e.terms[e.termCount];
    t.made = false;
    t.step = 0;
    return t;
}

void giveTerm(Expression& e) {
    if (e.failed) return;
    const Term& t = e.terms[e.termCount];
    if (!e.expectTerm) return fail(e, Reason::noOperator, t.text);
    // After "^" a slashed term could be read two ways: 2^1/2 as 2^(1/2) or (2^1)/2.
    if (e.afterPower && t.slashed) return fail(e, Reason::unclear, t.text);
    if (e.termCount == Expression::depth) return fail(e, Reason::tooDeep, t.text);
    ++e.termCount;
    e.expectTerm = false;
    e.afterPower = false;
    e.lastSlashed = t.slashed;
}

void giveSign(Expression& e, bool negative, const Quote& lead, const Quote& text) {
    if (e.failed) return;
    if (e.expectTerm) {
        // Pushed without applyBefore, because the operators waiting still lack their right
        // operand: in 2^-1 the sign is done first, then the power. expectTerm stays true, so signs
        // may follow one another.
        pushOperator(e, negative ? Op::negate : Op::plus, lead, text);
        e.lastOperator = text;
        return;
    }
    giveBinary(e, negative ? Op::subtract : Op::add, lead, text);
}

void giveOperator(Expression& e, Op op, const Quote& lead, const Quote& text) {
    if (e.failed) return;
    if (e.expectTerm) return fail(e, Reason::noTermBefore, text);
    // 1/2^2 is refused, but (1/2)^2 passes, since giveClose clears lastSlashed.
    if (op == Op::power && e.lastSlashed) return fail(e, Reason::unclear, e.terms[e.termCount - 1].text);
    giveBinary(e, op, lead, text);
}

void giveOpen(Expression& e, const Quote& lead, const Quote& text) {
    if (e.failed) return;
    if (!e.expectTerm) return fail(e, Reason::noOperator, text);
    pushOperator(e, Op::open, lead, text);
    // Parentheses settle what the exponent is, so 2^(1/2) does not count as unclear.
    e.afterPower = false;
    e.lastOperator = text;
}

void giveClose(Expression& e, const Quote& lead, const Quote& text) {
    if (e.failed) return;
    if (e.expectTerm) return fail(e, Reason::noTermBefore, text);
    applyBefore(e, Op::open);
    if (e.failed) return;
    // Without a failure, applyBefore stops only at "(" or at an empty stack, so an operator left
    // on top here is the matching "(".
    if (e.opCount == 0) return fail(e, Reason::notOpened, text);
    const Waiting open = e.ops[--e.opCount];
    Term& t = e.terms[e.termCount - 1];
    Quote group = open.text;
    addTo(group, t.lead);
    addTo(group, t.text);
    addTo(group, lead);
    addTo(group, text);
    // The term keeps its value and takes the parentheses into its text, so a later message quotes
    // the group as typed.
    t.text = group;
    t.lead = open.lead;
    t.slashed = false;
    e.lastSlashed = false;
}

void endExpression(Expression& e) {
    if (e.failed) return;
    // For "1 +" this quotes the "+"; for a line ending in "(" it quotes the parenthesis, which
    // giveOpen recorded as the last operator.
    if (e.expectTerm) return fail(e, Reason::noTermAfter, e.lastOperator);
    applyBefore(e, Op::open);
    // Only "(" can still be waiting here, and the innermost unclosed one is quoted.
    if (!e.failed && e.opCount > 0) fail(e, Reason::notClosed, e.ops[e.opCount - 1].text);
}

}  // namespace kelmora
