#!/usr/bin/env python3
"""Lines of --answers in bulk, in one run, each figure a ratio of CPU times
(user and system, of the child process) measured taking turns, best of
several rounds:

- arithmetic: COUNT lines "a/b + c/d" (six-digit parts) answered by the
  program, against a Python loop that reads the same two fractions with
  Fraction, adds them and prints the sum (the same bytes);
- refusals: COUNT lines that are refused (a word that is no number), against
  COUNT lines that are answered, each line the same length: a refused line
  costs its message, written whole, and should cost no more than an answer.

Usage: bench/lines.py [PROGRAM] [COUNT]
"""
import random
import resource
import subprocess
import sys
import tempfile

PYTHON_SUMS = r"""
import sys
from fractions import Fraction
out = []
for line in sys.stdin:
    a, _, b = line.split()
    out.append(str(Fraction(a) + Fraction(b)))
sys.stdout.write("\n".join(out) + "\n")
"""


def sums(count, seed=27):
    rng = random.Random(seed)
    lines = []
    for _ in range(count):
        a, b, c, d = (rng.randint(100000, 999999) for _ in range(4))
        lines.append(f"{a}/{b} + {c}/{d}\n")
    return "".join(lines).encode()


def cpu_of(cmd, source):
    """CPU time of one run with its input from `source`, and its output and
    messages."""
    source.seek(0)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(cmd, stdin=source, capture_output=True, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, done


def best_of(commands, inputs, rounds):
    """Best CPU time of each command on its input, over `rounds` rounds taken
    in turns; and the last run of each."""
    best = [None] * len(commands)
    last = [None] * len(commands)
    files = []
    for data in inputs:
        f = tempfile.TemporaryFile()
        f.write(data)
        files.append(f)
    for r in range(rounds):
        order = range(len(commands)) if r % 2 == 0 else reversed(range(len(commands)))
        for i in order:
            cpu, last[i] = cpu_of(commands[i], files[i])
            best[i] = cpu if best[i] is None else min(best[i], cpu)
    return best, last


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/kelmora"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000

    data = sums(count)
    (ours, theirs), (k, p) = best_of([[program, "--answers"], [sys.executable, "-c", PYTHON_SUMS]],
                                     [data, data], 5)
    if k.returncode != 0 or k.stdout != p.stdout:
        sys.exit("the program and the Python loop answered differently")
    print(f"lines a/b + c/d: {count}")
    print(f"kelmora --answers: {ours:.3f} s CPU  {count / ours:,.0f} lines/s")
    print(f"python, Fraction:  {theirs:.3f} s CPU  {count / theirs:,.0f} lines/s")
    print(f"ratio: {theirs / ours:.1f} times as fast")

    answered = b"1234567 7654321\n" * count
    refused = b"1234567 x654321\n" * count
    (yes, no), (a, r) = best_of([[program, "--answers"], [program, "--answers"]], [answered, refused], 7)
    if a.returncode != 0 or r.returncode != 1 or r.stderr.count(b"\n") != count:
        sys.exit("not every line was answered, or refused")
    print(f"lines answered: {count}  {yes:.3f} s CPU")
    print(f"lines refused:  {count}  {no:.3f} s CPU  ({len(r.stderr):,} bytes of messages)")
    print(f"ratio (refused / answered): {no / yes:.2f}")


if __name__ == "__main__":
    main()
