#!/usr/bin/env python3
"""Fractions as people write them, through the built program, against
Python's fractions module (which nobody here wrote).

Thousands of random lines of every form (numbers with "-" or the minus sign
U+2212, percentages, repeating decimals, P/Q with "/" or the fraction slash,
vulgar fractions, mixed numbers, one number alone) go through --answers, with
and without --exact. Each line's value is worked out here on its own terms:
Fraction for decimals and percentages, a repeating decimal from the textbook's
formula, a mixed number as W + P/Q, a vulgar fraction from its code point's
Unicode name. Every answer must be that value, written as Python writes a
Fraction; every line gets exactly one line. The same fractions given as words
on the command line must get the same answers.
Usage: python_forms.py [EMULATOR ARGS...] PROGRAM
"""
import random
import subprocess
import sys
import unicodedata
from fractions import Fraction

from python_fractions import text_of

MINUS = "\u2212"
SLASH = "\u2044"
VULGARS = "\u00bc\u00bd\u00be\u2150\u2151\u2152\u2153\u2154\u2155\u2156\u2157\u2158\u2159\u215a\u215b\u215c\u215d\u215e"


def vulgar_value(c):
    """From the character's name, as Unicode gives it: VULGAR FRACTION ONE QUARTER."""
    words = unicodedata.name(c).split()[2:]
    numbers = {"ONE": 1, "TWO": 2, "THREE": 3, "FOUR": 4, "FIVE": 5, "SEVEN": 7}
    denominators = {"HALF": 2, "THIRD": 3, "QUARTER": 4, "QUARTERS": 4, "FIFTH": 5, "FIFTHS": 5, "SIXTH": 6,
                    "SIXTHS": 6, "SEVENTH": 7, "EIGHTH": 8, "EIGHTHS": 8, "NINTH": 9, "TENTH": 10, "THIRDS": 3}
    return Fraction(numbers[words[0]], denominators[words[1]])


def digits(rng, count):
    return "".join(str(rng.randint(0, 9)) for _ in range(count))


def sign(rng):
    return rng.choice(["", "", "-", MINUS, "+"])


def value_of_sign(s):
    return -1 if s in ("-", MINUS) else 1


def plain(rng, short):
    """A decimal number as the dialogue reads it, with its value. Short ones
    (at most 6 significant digits and places) are scaled exactly in 80 bits."""
    s = sign(rng)
    if short:
        whole = str(rng.randint(0, 999))
        places = digits(rng, rng.randint(0, 3))
    else:
        whole = digits(rng, rng.randint(1, 25)).lstrip("0") or "0"
        places = digits(rng, rng.randint(0, 25))
    text = whole + ("." + places if places or rng.random() < 0.1 else "")
    value = Fraction(whole + ("." + places if places else ""))
    if not short and rng.random() < 0.3:
        e = rng.randint(-40, 40)
        mark = rng.choice(["e", "E"])
        esign = "-" if e < 0 and rng.random() < 0.7 else (MINUS if e < 0 else rng.choice(["", "+"]))
        text += f"{mark}{esign}{abs(e)}"
        value *= Fraction(10) ** e
    return s + text, value_of_sign(s) * value


def repeating(rng):
    """0.1(6) and the like, with the textbook's value: (IAR - IA) / (10^a (10^r - 1))."""
    s = sign(rng)
    i = str(rng.randint(0, 99)) if rng.random() < 0.8 else ""
    a = digits(rng, rng.randint(0, 4))
    r = digits(rng, rng.randint(1, 6))
    text = f"{i}.{a}({r})"
    whole = int(i or "0")
    iar = int(str(whole) + a + r)
    ia = int(str(whole) + a)
    value = Fraction(iar - ia, 10 ** len(a) * (10 ** len(r) - 1))
    return s + text, value_of_sign(s) * value


def number(rng, short):
    kind = rng.random()
    if kind < 0.5:
        return plain(rng, short)
    if kind < 0.75:
        return repeating(rng)
    text, value = plain(rng, short) if rng.random() < 0.6 else repeating(rng)
    return text + "%", value / 100


def line(rng, exact):
    """A random line of one of the forms, and its value (None for a zero
    denominator, which the program refuses)."""
    kind = rng.random()
    if kind < 0.25:
        (a, x), (b, y) = number(rng, not exact), number(rng, not exact)
        return f"{a}{rng.choice([' ', '  ', chr(9)])}{b}", (x / y if y else None), [a, b]
    if kind < 0.45:
        parts = [number(rng, not exact) for _ in range(2)]
        parts = [(t, v) for t, v in parts if not t.endswith("%")] or [("3", Fraction(3))]
        (a, x), (b, y) = parts[0], parts[-1]
        word = f"{a}{rng.choice(['/', '/', SLASH])}{b}"
        return word, (x / y if y else None), [word]
    if kind < 0.6:
        a, x = number(rng, not exact)
        return a, x, [a, "1"]
    if kind < 0.75:
        s = sign(rng)
        w = str(rng.randint(0, 100)) if rng.random() < 0.7 else ""
        c = rng.choice(VULGARS)
        word = s + w + c
        return word, value_of_sign(s) * (int(w or "0") + vulgar_value(c)), [word]
    s = sign(rng)
    w = rng.randint(0, 10**rng.randint(1, 20))
    q = rng.randint(2, 10**rng.randint(1, 20))
    p = rng.randint(0, q - 1)
    if rng.random() < 0.2:
        text = f"{s}{w} {rng.choice(VULGARS)}"
        return text, value_of_sign(s) * (w + vulgar_value(text[-1])), [text]
    text = f"{s}{w} {p}/{q}"
    return text, value_of_sign(s) * (w + Fraction(p, q)), [text]


def answer_of(value):
    return "" if value is None else str(value)


def main():
    program = sys.argv[1:]
    rng = random.Random(2121)
    failed = []
    checks = 0
    for options in ([], ["--exact"]):
        cases = [line(rng, exact=bool(options)) for _ in range(2500)]
        given = "".join(text + ("\r\n" if i % 7 == 0 else "\n") for i, (text, _, _) in enumerate(cases))
        done = subprocess.run(program + options + ["--answers"], input=given.encode(), capture_output=True,
                              check=False)
        out = text_of(done.stdout).split("\n")
        if out[-1] != "" or len(out) != len(cases) + 1:
            sys.exit(f"{options}: {len(cases)} lines in, {len(out) - 1} out")
        refusals = sum(1 for _, value, _ in cases if value is None)
        messages = text_of(done.stderr).count("is a zero denominator")
        if messages != refusals or done.returncode != (1 if refusals else 0):
            failed.append(f"{options}: {refusals} zero denominators, {messages} said, status {done.returncode}")
        for (text, value, _), got in zip(cases, out):
            checks += 1
            if got != answer_of(value):
                failed.append(f"{options}: {text!r}: got {got[:200]!r}, want {answer_of(value)[:200]!r}")

        # The same fractions as words on the command line, some at a time: a
        # command line has a limited length (32,767 characters on Windows).
        parts, part, size = [], [], 0
        for c in cases[:600]:
            if c[1] is None:
                continue
            if size > 8000:
                parts.append(part)
                part, size = [], 0
            part.append(c)
            size += sum(len(w) + 1 for w in c[2])
        for part in parts + [part]:
            words = [w for _, _, ws in part for w in ws]
            done = subprocess.run(program + options + ["--answers", "--"] + words, capture_output=True, check=False)
            got = text_of(done.stdout).split("\n")[:-1]
            checks += 1
            if got != [answer_of(v) for _, v, _ in part] or done.returncode != 0:
                failed.append(f"{options}: words answered otherwise than lines (status {done.returncode}, "
                              f"{done.stderr[:300]!r})")

    for f in failed[:10]:
        print(f)
    print(f"{checks - len(failed)} passed, {len(failed)} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
