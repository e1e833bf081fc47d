#!/usr/bin/env python3
"""The answers alone and the views of an answer, through the built program,
against Python's fractions module (which nobody here wrote).

Random pairs of typed decimals of every size go through the program with
--exact --answers, once plainly and once with each view; every line must be
Python's: Fraction(n) / Fraction(d); with --max-denominator N,
limit_denominator(N) (where two fractions are equally near, the one with the
smaller denominator, which Python may not pick for a negative answer); with
--round N, round(x * N) / N; with --mixed, the whole part and the proper
fraction from divmod. The same pairs given as arguments give the same lines.
Usage: python_views.py [EMULATOR ARGS...] PROGRAM
"""
import random
import subprocess
import sys
from fractions import Fraction

from python_fractions import any_pair, text_of

BOUNDS = [1, 2, 3, 7, 16, 64, 100, 1000, 10**6, 2**31, 10**12, 2**63 - 1]


def parse(text):
    """A line of the program's: "P/Q", "-P/Q", "P", or mixed "W P/Q"."""
    sign = -1 if text.startswith("-") else 1
    text = text.lstrip("-")
    whole, _, fraction = text.rpartition(" ")
    value = Fraction(fraction)
    return sign * (int(whole) + value if whole else value)


def mixed(x):
    if x.denominator == 1 or abs(x) < 1:
        return str(x)
    whole, rest = divmod(abs(x.numerator), x.denominator)
    return f"{'-' if x < 0 else ''}{whole} {rest}/{x.denominator}"


def run(program, options, pairs, as_arguments=False):
    if as_arguments:
        words = [w for pair in pairs for w in pair]
        done = subprocess.run(program + options + ["--"] + words, capture_output=True, check=False)
    else:
        given = "".join(f"{a} {b}\n" for a, b in pairs).encode()
        done = subprocess.run(program + options, input=given, capture_output=True, check=False)
    if done.returncode != 0 or done.stderr:
        sys.exit(f"{options}: status {done.returncode}, standard error: {done.stderr[:500]!r}")
    lines = text_of(done.stdout).split("\n")
    if lines[-1] != "" or len(lines) != len(pairs) + 1:
        sys.exit(f"{options}: expected {len(pairs)} lines, got {len(lines) - 1}")
    return lines[:-1]


def main():
    if hasattr(sys, "set_int_max_str_digits"):
        sys.set_int_max_str_digits(0)
    program = sys.argv[1:]
    rng = random.Random(1717)
    pairs = [any_pair(rng) for _ in range(2000)]
    pairs = [(a, b) for a, b in pairs if Fraction(b) != 0]
    values = [Fraction(a) / Fraction(b) for a, b in pairs]
    bound = rng.choice(BOUNDS)
    failed = []

    def check(what, pair, got, want):
        if got != want:
            failed.append(f"{what}: {pair[0]} over {pair[1]}: got {got[:200]}, want {want[:200]}")

    exact = ["--exact", "--answers"]
    for pair, x, got in zip(pairs, values, run(program, exact, pairs)):
        check("answer", pair, got, str(x))
    for pair, x, got in zip(pairs, values, run(program, exact + ["--mixed"], pairs)):
        check("mixed", pair, got, mixed(x))
    for start in range(0, len(pairs), 250):
        n = BOUNDS[(start // 250) % len(BOUNDS)]
        part = pairs[start:start + 250]
        for pair, x, got in zip(part, values[start:], run(program, exact + ["--max-denominator", str(n)], part)):
            ours, python = parse(got), x.limit_denominator(n)
            tie = abs(ours - x) == abs(python - x) and ours.denominator <= python.denominator
            if ours != python and not tie:
                check(f"nearest up to {n}", pair, got, str(python))
            if ours.denominator > n:
                check(f"nearest up to {n}: denominator", pair, got, "at most " + str(n))
        for pair, x, got in zip(part, values[start:], run(program, exact + ["--round", str(n)], part)):
            check(f"rounded to 1/{n}", pair, got, str(Fraction(round(x * n), n)))

    # Arguments and standard input answer alike (ordinary sizes: a command
    # line has a limited length).
    small = [(a, b) for a, b in pairs if len(a) + len(b) < 80][:300]
    options = exact + ["--mixed", "--max-denominator", str(bound), "--round", str(bound)]
    if run(program, options, small, as_arguments=True) != run(program, options, small):
        failed.append("arguments and standard input answered differently")

    for line in failed[:10]:
        print(line)
    checks = 4 * len(pairs) + 1
    print(f"{checks - len(failed)} passed, {len(failed)} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
