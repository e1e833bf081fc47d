#!/usr/bin/env python3
"""Throughput of the built program against Python's fractions module.

Generates fractions (a third of them with decimals), pipes them through the
program and through an equivalent Python loop, in the same run, and prints
both rates and their ratio; then the same with --answers, against a Python
loop that prints one answer a line. With --against OTHER, times a second
build of the program on the same input in the same run, alternating the two,
checks that both write the same bytes, and prints the ratio of their times.
With --answers-vs-report, times --answers against the full report on the
same input in the same run, alternating the two, and prints the ratio.
Usage: bench/bulk.py [PROGRAM] [COUNT] [--against OTHER | --answers-vs-report]
"""
import os
import random
import shutil
import subprocess
import tempfile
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


# One answer a line, for each line of two numbers.
PYTHON_ANSWERS = r"""
import sys
from fractions import Fraction
out = []
for line in sys.stdin:
    a, b = line.split()
    out.append(str(Fraction(a) / Fraction(b)))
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


def run_once(cmd, source):
    """One run with its input from the open file `source`, from its start, and
    its output into a pipe read at once, as a shell pipeline would run it.
    Standard error must stay empty. Returns the time taken and the output."""
    source.seek(0)
    with tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdin=source, stdout=subprocess.PIPE, stderr=err)
        output = proc.stdout.read()
        status = proc.wait()
        elapsed = time.perf_counter() - start
        err.seek(0)
        if status != 0 or err.read():
            sys.exit(f"{cmd[0]} failed (status {status}) or complained")
    return elapsed, output


def timed(cmd, data, runs=3):
    """Best of `runs` of run_once on `data`."""
    best = None
    output = b""
    with tempfile.TemporaryFile() as source:
        source.write(data)
        for _ in range(runs):
            elapsed, output = run_once(cmd, source)
            best = elapsed if best is None else min(best, elapsed)
    return best, output


def system_calls(program, data):
    """The program's read and write calls for the whole input, counted by
    strace where it is installed."""
    if shutil.which("strace") is None:
        return None
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "calls")
        subprocess.run(["strace", "-c", "-e", "trace=read,write", "-o", report, program],
                       input=data, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        calls = {}
        with open(report) as f:
            for line in f:
                fields = line.split()
                if fields and fields[-1] in ("read", "write"):
                    calls[fields[-1]] = int(fields[3])
        return calls


def best_of(commands, data, rounds):
    """Best times of two commands over `rounds` rounds, each running both on
    the same input file, which goes first taking turns; and their outputs."""
    best = [None, None]
    outputs = [b"", b""]
    with tempfile.TemporaryFile() as source:
        source.write(data)
        for r in range(rounds):
            for i in ((0, 1) if r % 2 == 0 else (1, 0)):
                elapsed, outputs[i] = run_once(commands[i], source)
                best[i] = elapsed if best[i] is None else min(best[i], elapsed)
    return best, outputs


def compare(program, other, data, rounds=21):
    """Two builds on the same input: the ratio of their times."""
    best, outputs = best_of([[program], [other]], data, rounds)
    if outputs[0] != outputs[1]:
        sys.exit(f"{program} and {other} wrote different bytes")
    print(f"{program}: {best[0]:.4f} s")
    print(f"{other}: {best[1]:.4f} s")
    print(f"time ratio (first / second): {best[0] / best[1]:.3f} (best of {rounds} each, taking turns)")


def answers_against_report(program, data, count, rounds=7):
    """--answers and the full report on the same input: the ratio of their times."""
    best, outputs = best_of([[program, "--answers"], [program]], data, rounds)
    if outputs[0].count(b"\n") != count or outputs[1].count(b"  answer: ") != count:
        sys.exit("not every fraction was answered")
    print(f"fractions: {count}")
    print(f"--answers: {best[0]:.3f} s  ({len(outputs[0]):,} bytes written)")
    print(f"report:    {best[1]:.3f} s  ({len(outputs[1]):,} bytes written)")
    print(f"time ratio (--answers / report): {best[0] / best[1]:.3f} (best of {rounds} each, taking turns)")


def main():
    args = sys.argv[1:]
    other = None
    if "--against" in args:
        at = args.index("--against")
        other = args[at + 1]
        del args[at:at + 2]
    against_report = "--answers-vs-report" in args
    if against_report:
        args.remove("--answers-vs-report")
    program = args[0] if args else "build/kelmora"
    count = int(args[1]) if len(args) > 1 else (2_000_000 if against_report else 200_000)
    data = make_input(count)
    if other is not None:
        compare(program, other, data)
        return
    if against_report:
        answers_against_report(program, data, count)
        return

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
    calls = system_calls(program, data)
    if calls is not None:
        print(f"kelmora's system calls: {calls.get('write', 0):,} write, {calls.get('read', 0):,} read")

    ours, out = timed([program, "--answers"], data)
    theirs, pyout = timed([sys.executable, "-c", PYTHON_ANSWERS], data)
    if out != pyout:
        sys.exit("--answers and the Python reference answered differently")
    print(f"kelmora --answers: {ours:.3f} s  {count / ours:,.0f} fractions/s")
    print(f"python, a line at a time: {theirs:.3f} s  {count / theirs:,.0f} fractions/s")
    print(f"ratio:     {theirs / ours:.2f}x")


if __name__ == "__main__":
    main()
