// The evaluator of an expression: the reader (reader.hpp has the grammar)
// gives it the terms and operators of a line in the order they are typed, and
// it does each operation as soon as precedence allows: "^" first, from the
// right; then a sign before a term (so -2^2 is -4); then "*" and "/"; then
// "+" and "-", each from the left. Exact throughout (rational.hpp), and
// bounded: at most `depth` terms and as many operators wait at once. Each
// keeps its text as typed, for a message that names it; with a Working, each
// operation writes its line there.
#pragma once

#include <cstdint>

#include "rational.hpp"
#include "refusal.hpp"
#include "typed.hpp"
#include "working.hpp"

namespace kelmora {

enum class Op : unsigned char { add, subtract, multiply, divide, power, negate, plus, open };

// A fraction waiting, typed or made by an operation.
struct Term {
    Rational value;
    bool made = false;       // made by an operation: reduced before another one takes it
    bool slashed = false;    // typed as P/Q or a mixed number, which "^" beside it would make unclear
    bool built = false;      // typed, and built from what was typed (0.5 as 5/10, 1 3/4 as 7/4)
    std::uint64_t step = 0;  // made: the operation that made it, in the working
    Quote lead;              // the white space typed before it
    Quote text;              // its text as typed
};

// An operator waiting, or "(".
struct Waiting {
    Op op = Op::add;
    Quote lead;
    Quote text;
};

struct Expression {
    static constexpr int depth = 64;
    Term terms[depth + 1];  // the last, where no more terms may wait, only to be refused
    int termCount = 0;
    Waiting ops[depth];
    int opCount = 0;
    bool expectTerm = true;    // a term, a sign or "(" may come next
    bool afterPower = false;   // "^" came, and since then only signs
    bool lastSlashed = false;  // the last thing given was a slashed term
    Quote lastOperator;        // the text of the last operator given
    bool failed = false;
    Refusal refusal;
    Working* working = nullptr;
    Rational results[3];  // room for an operation's result and its working
};

// Starts an expression; with `working`, its operations' lines are written there.
void startExpression(Expression& e, Working* working);

// Each of these does nothing once the expression has failed.

// Fails the expression for a reason found outside it (a term that has no value).
void refuseExpression(Expression& e, const Refusal& r);

// Where the next term is built, before giveTerm takes it. Whatever is given
// in between (a sign, say) may take its place: build it right before.
Term& nextTerm(Expression& e);

// The term built in nextTerm(e).
void giveTerm(Expression& e);

// "+" or "-": a sign where a term may come, else an operator.
void giveSign(Expression& e, bool negative, const Quote& lead, const Quote& text);

// "*", "/" or "^".
void giveOperator(Expression& e, Op op, const Quote& lead, const Quote& text);

void giveOpen(Expression& e, const Quote& lead, const Quote& text);
void giveClose(Expression& e, const Quote& lead, const Quote& text);

// Does what is left. Unless it failed, the value is then e.terms[0], not reduced.
void endExpression(Expression& e);

}  // namespace kelmora
