#!/usr/bin/env python3
"""The Windows build's reading of numbers against this machine's, bit for
bit: thousands of numbers that are hard to read correctly rounded (17 to 19
significant digits with exponents near the format's limits and near the
edge of the one-step conversion; the exact midpoints between neighbouring
values of the format, and numbers a digit far down above and below them),
each read by read_parts built for both, which writes the value read and that
value times ten as the format stores them.
Usage: same_readings.py READ_PARTS -- WINE... READ_PARTS_EXE
"""
import random
import subprocess
import sys
from decimal import Decimal, getcontext


def digits(rng, count):
    return str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(count - 1))


def midpoint(rng):
    """Halfway between two neighbouring values of the format (a 64-bit
    significand m, its next m + 1, at a power of two 2^e), exactly, and the
    same a unit in the 60th digit above and below it."""
    m = rng.randint(2**63, 2**64 - 1)
    e = rng.randint(-16445 - 63, 16383 - 64) if rng.random() < 0.2 else rng.randint(-200, 200)
    exact = Decimal(2 * m + 1) * (Decimal(2) ** (e - 1))
    text = format(exact, "e")
    nudged = Decimal(text) * (1 + Decimal(rng.choice([1, -1])) / Decimal(10) ** 60)
    return [text, format(nudged, "e")]


def main():
    getcontext().prec = 6000
    getcontext().Emax = 10**6
    getcontext().Emin = -10**6
    split = sys.argv.index("--")
    native, windows = sys.argv[1:split], sys.argv[split + 1:]
    rng = random.Random(2324)
    numbers = []
    for _ in range(4000):
        kind = rng.random()
        count = rng.randint(17, 19)
        if kind < 0.3:
            exponent = rng.randint(4900, 4935)
        elif kind < 0.6:
            exponent = rng.randint(-4952, -4920)
        else:
            exponent = rng.randint(-30, 30)
        numbers.append(f"{'-' if rng.random() < 0.3 else ''}{digits(rng, count)}e{exponent - count + 1}")
    for _ in range(500):
        numbers += midpoint(rng)
    given = "".join(n + "\n" for n in numbers).encode()
    results = []
    for command in (native, windows):
        done = subprocess.run(command, input=given, capture_output=True, check=False)
        if done.returncode != 0 or done.stderr:
            sys.exit(f"{command[-1]}: status {done.returncode}, {done.stderr[:300]!r}")
        results.append(done.stdout.decode().splitlines())
    ours, theirs = results
    if len(ours) != len(numbers) or len(theirs) != len(numbers):
        sys.exit(f"expected {len(numbers)} lines, got {len(ours)} and {len(theirs)}")
    failed = [(n, a, b) for n, a, b in zip(numbers, ours, theirs) if a != b]
    for n, a, b in failed[:10]:
        print(f"{n[:80]}: this machine {a}, Windows {b}")
    refused = sum(1 for line in ours if line == "refused")
    print(f"{len(numbers)} numbers, {refused} of them too large for the format")
    print(f"{len(numbers) - len(failed)} passed, {len(failed)} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
