#!/usr/bin/env python3
"""Throughput of the built program against Python's fractions module.

Generates fractions (a third of them with decimals), pipes them through the
program and through an equivalent Python loop, in the same run, and prints
both rates and their ratio. Usage: bench/bulk.py [PROGRAM] [COUNT]
"""
import random
import subprocess
import sys
import time

PYTHON_REDUCER = r"""
import sys
from fractions import Fraction
tokens = sys.stdin.read().split()
out = []
for i in range(0, len(tokens) - 1, 2):
    f = Fraction(tokens[i]) / Fraction(tokens[i + 1])
    out.append(str(f))
sys.stdout.write("\n".join(out) + "\n")
"""


def make_input(count, seed=7):
    rng = random.Random(seed)
    lines = []
    for i in range(count):
        if i % 3 == 0:
            places = rng.randint(1, 6)
            num = f"{rng.randint(0, 10**6)}.{rng.randint(0, 10**places - 1):0{places}d}"
            den = f"{rng.randint(1, 10**4)}.{rng.randint(0, 10**places - 1):0{places}d}"
        else:
            num = str(rng.randint(-10**12, 10**12))
            den = str(rng.randint(1, 10**12))
        lines.append(f"{num} {den}\n")
    return "".join(lines).encode()


def timed(cmd, data, runs=3):
    best = None
    output = b""
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        output = done.stdout
    return best, output


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/kelmora"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
    data = make_input(count)

    ours, out = timed([program], data)
    answers = out.count(b"  answer: ")
    if answers != count:
        sys.exit(f"expected {count} answers, got {answers}")
    theirs, pyout = timed([sys.executable, "-c", PYTHON_REDUCER], data)
    if pyout.count(b"\n") != count:
        sys.exit("the Python reference did not answer every fraction")

    print(f"fractions: {count} ({count // 3 + (count % 3 > 0)} with decimals)")
    print(f"kelmora:   {ours:.3f} s  {count / ours:,.0f} fractions/s")
    print(f"python:    {theirs:.3f} s  {count / theirs:,.0f} fractions/s")
    print(f"ratio:     {theirs / ours:.2f}x")


if __name__ == "__main__":
    main()
