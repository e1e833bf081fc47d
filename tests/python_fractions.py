#!/usr/bin/env python3
"""The built program against Python's fractions module, end to end.

Random pairs of typed decimals that the 64-bit scaling cannot finish (one
number beyond 2^63, or the two 10^20 or more apart), through the program in one
run; every report must be the one worked out from Python's exact fractions:
the pair scaled by the smallest power of ten, the greatest common factor, and
the reduced answer. With --exact, the program runs with --exact, and the pairs
are typed decimals of every size, most of them ordinary ones, which it must
reduce exactly as typed too, also beyond the range of the extended format.
Usage: python_fractions.py [--exact] [EMULATOR ARGS...] PROGRAM
"""
import math
import random
import subprocess
import sys
from decimal import Decimal
from fractions import Fraction

BANNER_LINES = 4


def digits(rng, count):
    return str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(count - 1))


def decimal(rng, magnitude):
    """A typed decimal of 1 to 40 significant digits, between 10**(magnitude - 1)
    and 10**magnitude, in one of the forms a person types."""
    count = rng.randint(1, 40)
    text = digits(rng, count)
    point = rng.randint(0, count)
    if point < count:
        text = text[:point] + "." + text[point:]
    sign = "-" if rng.random() < 0.25 else ""
    exponent = magnitude - point
    form = rng.random()
    if abs(exponent) < 60 and form < 0.3:  # written out: 0.000123, 123000
        return sign + format(Decimal(f"{text}e{exponent}"), "f")
    if form < 0.6:
        return f"{sign}{text}e{exponent}"
    return f"{sign}{text}E{exponent:+d}"


def pair(rng):
    kind = rng.random()
    if kind < 0.4:  # a number beyond 2^63 over anything in the format
        big, other = rng.randint(20, 4900), rng.randint(-4900, 4900)
    elif kind < 0.8:  # two numbers at least 10^20 apart
        other = rng.randint(-4900, 4880)
        big = rng.randint(other + 21, min(other + 200, 4900))
    else:  # near 1 and far below it
        big, other = rng.randint(-2, 3), rng.randint(-60, -24)
    a, b = decimal(rng, big), decimal(rng, other)
    return (a, b) if rng.random() < 0.5 else (b, a)


# Numbers beyond the extended format's range, which only --exact answers:
# they are read as typed, never as 80-bit values.
BEYOND_THE_FORMAT = [("1e5000", "1"), ("-2.5e40000", "3"), ("7", "1e5000"), ("-1e4933", "-1e-4951")]


def any_pair(rng):
    """Typed decimals of every size, mostly ordinary ones, now and then one
    beyond the extended format's range, now and then a zero numerator."""
    def magnitude():
        kind = rng.random()
        if kind < 0.03:
            return rng.choice([-1, 1]) * rng.randint(4933, 12000)
        return rng.randint(-4900, 4900) if kind < 0.13 else rng.randint(-25, 25)
    a, b = decimal(rng, magnitude()), decimal(rng, magnitude())
    if rng.random() < 0.03:
        a = rng.choice(["0", "-0", "0.000", "0e7"])
    return a, b


def text_of(output):
    """The program's output as text. A Windows build ends every line with
    CR LF, the platform's line end: read as a line end, where every line has
    it."""
    if b"\r\n" in output:
        if output.count(b"\n") != output.count(b"\r\n"):
            sys.exit("line ends of two kinds in the output")
        output = output.replace(b"\r\n", b"\n")
    return output.decode()


def report(a, b):
    num, den = Fraction(a), Fraction(b)
    places = 0
    for v in (num, den):
        # A decimal's denominator is 2**twos * 5**fives.
        d = v.denominator
        twos = (d & -d).bit_length() - 1
        rest = d >> twos
        fives = round(math.log(rest, 5)) if rest > 1 else 0
        assert 5**fives == rest
        places = max(places, twos, fives)
    scale = 10**places
    whole_num, whole_den = int(num * scale), int(den * scale)
    factor = math.gcd(whole_num, whole_den)
    lines = []
    if places > 0:
        lines.append(f"  New Fractional: {whole_num}/{whole_den}")
    lines.append("  No reduction possible" if factor == 1 else f"  The Greatest Common Factor: {factor}")
    lines.append(f"  answer: {num / den}")
    return "\n".join(lines) + "\n\n"


def main():
    if hasattr(sys, "set_int_max_str_digits"):
        sys.set_int_max_str_digits(0)  # the figures run to 10,000 digits
    exact = sys.argv[1:2] == ["--exact"]
    program = sys.argv[2:] + ["--exact"] if exact else sys.argv[1:]
    rng = random.Random(1010)
    pairs = [any_pair(rng) if exact else pair(rng) for _ in range(3000 if exact else 1500)]
    if exact:
        pairs += BEYOND_THE_FORMAT
    given = "".join(f"{a}\n{b}\n" for a, b in pairs).encode()
    run = subprocess.run(program, input=given, capture_output=True, check=False)
    if run.returncode != 0 or run.stderr:
        sys.exit(f"status {run.returncode}, standard error: {run.stderr[:500]!r}")
    out = text_of(run.stdout)
    prompts = "Enter numerator: Enter denominator: "
    reports = out.split("\n", BANNER_LINES)[BANNER_LINES].split(prompts)
    if reports[0] != "" or not reports[-1].endswith("Enter numerator: \n") or len(reports) != len(pairs) + 1:
        sys.exit(f"expected {len(pairs)} reports, got {len(reports) - 1}")
    reports[-1] = reports[-1][: -len("Enter numerator: \n")]
    failed = 0
    for (a, b), got in zip(pairs, reports[1:]):
        want = report(a, b)
        if got != want:
            failed += 1
            if failed <= 5:
                print(f"{a} over {b}:\n  got  {got!r}\n  want {want!r}"[:2000])
    print(f"{len(pairs) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
