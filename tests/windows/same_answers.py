#!/usr/bin/env python3
"""The Windows program against this machine's build: 2,000 random pairs of
the typed decimals that are hard for the 80-bit reading and scaling (17 to
19 significant digits; exponents near the top and the bottom of the format's
range, where values are subnormal or too large, and near the edge of the
one-step conversion), through both programs, in the default mode and with
--exact. The Windows program's standard output and standard error must be
this machine's byte for byte, with each line end written as CR LF.
Usage: same_answers.py PROGRAM -- WINE... WINDOWS_PROGRAM
"""
import random
import subprocess
import sys


def hard_number(rng):
    digits = str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(rng.randint(16, 18)))
    kind = rng.random()
    if kind < 0.35:
        magnitude = rng.randint(4890, 4934)  # near the largest value, and beyond it
    elif kind < 0.7:
        magnitude = rng.randint(-4952, -4925)  # subnormal, and below the smallest
    else:
        magnitude = rng.randint(-32, 32)  # around the exact powers of ten
    point = rng.randint(0, len(digits))
    text = digits[:point] + ("." + digits[point:] if point < len(digits) else "")
    sign = "-" if rng.random() < 0.3 else ""
    return f"{sign}{text}e{magnitude - point}"


def run(command, options, given):
    done = subprocess.run(command + options, input=given, capture_output=True, check=False)
    return done.returncode, done.stdout, done.stderr


def main():
    split = sys.argv.index("--")
    native, windows = sys.argv[1:split], sys.argv[split + 1:]
    rng = random.Random(2323)
    pairs = [(hard_number(rng), hard_number(rng)) for _ in range(2000)]
    given = "".join(f"{a}\n{b}\n" for a, b in pairs).encode()
    failed = 0
    for options in ([], ["--exact"]):
        ours = run(native, options, given)
        theirs = run(windows, options, given)
        want = (ours[0], ours[1].replace(b"\n", b"\r\n"), ours[2].replace(b"\n", b"\r\n"))
        if theirs != want:
            failed += 1
            for name, a, b in zip(("status", "standard output", "standard error"), theirs, want):
                if a != b:
                    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b))) \
                        if isinstance(a, bytes) else 0
                    print(f"{options}: {name} differs" + (f" at byte {at}: {a[at - 80:at + 80]!r}, want "
                                                           f"{b[at - 80:at + 80]!r}" if isinstance(a, bytes) else
                                                           f": {a} against {b}"))
        answers = ours[1].count(b"answer: ")
        print(f"{options or ['default mode']}: {len(pairs)} pairs, {answers} answered, "
              f"{len(ours[1]) + len(ours[2])} bytes from each program")
        if answers < len(pairs) // 2:
            failed += 1
            print("too few pairs answered to compare anything")
    print(f"{2 - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
