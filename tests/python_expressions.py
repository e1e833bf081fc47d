#!/usr/bin/env python3
"""Arithmetic and the other forms of an answer, through the built program,
against Python's fractions module (which nobody here wrote).

Random expressions over every form a line reads (decimals with either minus
sign, percentages, repeating decimals, P/Q, vulgar fractions, mixed numbers),
with + - * / and their Unicode signs, ^ with whole exponents, parentheses and
signs, are built here together with their value, worked out from the tree
they were made from. Each goes through --answers as a line, and some as a word
of the command line; each answer must be that value as Python writes it, and
one whose value has no answer (a division by zero) must be refused. Then the
same lines with --decimal (each decimal read back by the program itself, and
by Python here, must give the same fraction), with --continued (against the
continued fraction worked out here) and with --within (against a search over
every denominator from 1 up).
Usage: python_expressions.py [EMULATOR ARGS...] PROGRAM
"""
import math
import random
import subprocess
import sys
from fractions import Fraction

from python_forms import MINUS, VULGARS, vulgar_value
from python_fractions import text_of


class NoValue(Exception):
    """A division by zero, or zero to a negative power."""


def term(rng):
    """A term of one of the forms: its text, its value, and whether it is a
    fraction or a mixed number (which ^ must not touch without parentheses)."""
    kind = rng.random()
    if kind < 0.3:
        whole = str(rng.randint(0, 999))
        places = "".join(str(rng.randint(0, 9)) for _ in range(rng.randint(0, 3)))
        text = whole + ("." + places if places else "")
        return text, Fraction(text), False
    if kind < 0.4:
        i = str(rng.randint(0, 99))
        a = "".join(str(rng.randint(0, 9)) for _ in range(rng.randint(0, 3)))
        r = "".join(str(rng.randint(0, 9)) for _ in range(rng.randint(1, 4)))
        return f"{i}.{a}({r})", Fraction(int(i + a + r) - int(i + a), 10 ** len(a) * (10 ** len(r) - 1)), False
    if kind < 0.5:
        n = rng.randint(0, 200)
        return f"{n}%", Fraction(n, 100), False
    if kind < 0.75:
        p, q = rng.randint(0, 99), rng.randint(1, 99)
        return f"{p}/{q}", Fraction(p, q), True
    if kind < 0.85:
        c = rng.choice(VULGARS)
        return c, vulgar_value(c), False
    w, q = rng.randint(1, 9), rng.randint(2, 12)
    p = rng.randint(0, q - 1)
    return f"{w} {p}/{q}", w + Fraction(p, q), True


OPERATORS = {
    "+": [" + ", "+"],
    "-": [" - ", "-", f" {MINUS} "],
    "*": [" * ", "*", " \u00d7 ", " \u00b7 "],
    "/": [" / ", " \u00f7 ", "\u00f7"],
}


def expression(rng, depth):
    """Text, value (or NoValue raised when evaluated), and how it binds as a
    whole: 1 a sum, 2 a product, 3 signed, 4 a power, 5 a term, 6 a fraction
    or mixed number (a term that ^ must not touch), 7 a signed term (a
    number, to the reader, which binds as a sign does)."""
    if depth == 0 or rng.random() < 0.3:
        text, value, slashed = term(rng)
        return text, (lambda v=value: v), (5 if not slashed else 6)
    kind = rng.random()
    if kind < 0.1:
        text, value, level = expression(rng, depth - 1)
        if level < 4:
            text = f"({text})"
        # A sign before a term alone makes a signed number, no expression.
        return f"-{text}", (lambda: -value()), (3 if level < 5 else 7)
    if kind < 0.2:
        text, value, level = expression(rng, depth - 1)
        if level != 5:  # a power's base: a term that is no fraction or signed number, or a group
            text = f"({text})"
        k = rng.randint(-3, 4)

        def power():
            v = value()
            if v == 0 and k < 0:
                raise NoValue()
            return v**k

        return f"{text}^{k}", power, 4
    op = rng.choice("+-*/")
    left, lv, ll = expression(rng, depth - 1)
    right, rv, rl = expression(rng, depth - 1)
    level = 1 if op in "+-" else 2
    if ll < level:
        left = f"({left})"
    if rl <= level or (rl == 7 and op == "-" and rng.random() < 0.5):
        right = f"({right})"

    def binary():
        a, b = lv(), rv()
        if op == "+":
            return a + b
        if op == "-":
            return a - b
        if op == "*":
            return a * b
        if b == 0:
            raise NoValue()
        return a / b

    return left + rng.choice(OPERATORS[op]) + right, binary, level


def value_of(evaluate):
    try:
        return evaluate()
    except NoValue:
        return None


def continued(x):
    a = math.floor(x)
    terms = [a]
    rest = x - a
    while rest:
        x = 1 / rest
        a = math.floor(x)
        terms.append(a)
        rest = x - a
    return f"[{terms[0]}]" if len(terms) == 1 else f"[{terms[0]}; " + ", ".join(map(str, terms[1:])) + "]"


def decimal_value(text):
    """A decimal as the program writes it, I.A(R), read here."""
    negative = text.startswith("-")
    text = text.lstrip("-")
    if "(" not in text:
        value = Fraction(text)
    else:
        head, repeat = text[:-1].split("(")
        whole, places = head.split(".")
        value = Fraction(whole + ("." + places if places else "")) + Fraction(
            int(repeat), 10 ** len(places) * (10 ** len(repeat) - 1))
    return -value if negative else value


def simplest(x, eps):
    """By search: the smallest denominator with a fraction within eps of x;
    of whole numbers, the nearest, and of two, the one nearer zero."""
    q = 1
    while True:
        low, high = math.ceil((x - eps) * q), math.floor((x + eps) * q)
        if low <= high:
            best = min(range(low, high + 1), key=lambda p: (abs(Fraction(p, q) - x), abs(p)))
            return Fraction(best, q)
        q += 1


def run(program, options, lines):
    done = subprocess.run(program + options + ["--answers"], input="".join(l + "\n" for l in lines).encode(),
                          capture_output=True, check=False)
    out = text_of(done.stdout).split("\n")
    if out[-1] != "" or len(out) != len(lines) + 1:
        sys.exit(f"{options}: {len(lines)} lines in, {len(out) - 1} out")
    return out[:-1], text_of(done.stderr), done.returncode


def main():
    if hasattr(sys, "set_int_max_str_digits"):
        sys.set_int_max_str_digits(0)
    program = sys.argv[1:]
    rng = random.Random(2727)
    failed = []
    checks = 0
    cases = []
    while len(cases) < 3000:
        text, evaluate, level = expression(rng, rng.randint(1, 4))
        if level < 5:  # worked out, not a term or a signed number
            cases.append((text, value_of(evaluate)))
    lines = [t for t, _ in cases]
    out, err, status = run(program, [], lines)
    refused = sum(1 for _, v in cases if v is None)
    if err.count("division by zero") != refused or status != (1 if refused else 0):
        failed.append(f"{refused} divisions by zero, {err.count('division by zero')} said, status {status}")
    for (text, value), got in zip(cases, out):
        checks += 1
        if got != ("" if value is None else str(value)):
            failed.append(f"{text!r}: got {got!r}, want {value}")

    # The same expressions as words of the command line, some at a time.
    answered = [(t, v) for t, v in cases if v is not None]
    for start in range(0, 600, 100):
        part = answered[start:start + 100]
        done = subprocess.run(program + ["--answers", "--"] + [t for t, _ in part], capture_output=True, check=False)
        checks += 1
        if text_of(done.stdout).split("\n")[:-1] != [str(v) for _, v in part] or done.returncode != 0:
            failed.append(f"words answered otherwise than lines ({done.stderr[:300]!r})")

    # Decimals, read back here and by the program (of fractions whose period
    # is written whole: a denominator below 10^4 has one shorter than that);
    # continued fractions.
    short = [(t, v) for t, v in answered if v.denominator < 10**4]
    decimals, _, _ = run(program, ["--decimal"], [t for t, _ in short])
    back, _, _ = run(program, [], decimals)
    for (text, value), d, b in zip(short, decimals, back):
        checks += 1
        if decimal_value(d) != value or b != str(value):
            failed.append(f"{text!r}: decimal {d!r} reads back as {b!r}, want {value}")
    fractions, _, _ = run(program, ["--continued"], [t for t, _ in answered])
    for (text, value), got in zip(answered, fractions):
        checks += 1
        if got != continued(value):
            failed.append(f"{text!r}: continued {got!r}, want {continued(value)}")

    # The simplest fraction within a tolerance, given in several forms.
    # (A search over denominators up to 1/eps, or up to the value's own for 0.)
    for eps_text, eps, count in (("0.01", Fraction(1, 100), 300), ("1/64", Fraction(1, 64), 300),
                                 ("0.5%", Fraction(1, 200), 300), ("1", Fraction(1), 300), ("0", Fraction(0), 50)):
        part = [(t, v) for t, v in answered if v.denominator < 10**4][:count]
        got, _, _ = run(program, ["--within", eps_text], [t for t, _ in part])
        for (text, value), g in zip(part, got):
            checks += 1
            want = simplest(value, eps)
            if g != str(want):
                failed.append(f"{text!r} within {eps_text}: got {g!r}, want {want}")

    # Ratios stay ratios.
    ratios = [(rng.randint(0, 4000), rng.randint(1, 4000)) for _ in range(200)]
    got, _, _ = run(program, [], [f"{a}:{b}" for a, b in ratios])
    for (a, b), g in zip(ratios, got):
        checks += 1
        r = Fraction(a, b)
        if g != f"{r.numerator}:{r.denominator}":
            failed.append(f"{a}:{b}: got {g!r}")

    for f in failed[:10]:
        print(f)
    print(f"{checks - len(failed)} passed, {len(failed)} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
