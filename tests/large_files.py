#!/usr/bin/env python3
"""README's recipe for large files, GNU parallel and --first-line, against one
Kelmora reading the whole file.

The shell function kelmora_parallel is taken from README.md as it is written
there and run with two jobs on a generated file of a million lines of every
form (plain pairs, decimals, P/Q, mixed numbers, vulgar fractions, repeating
decimals, percentages, lines ending in CR LF, blank lines) with refused lines
among them, in seven pieces of 150,000 lines (the last of 100,000); the
file, 17.6 MB, is more than parallel reads at a time (15 MB), so pieces are
cut on both sides of a read. Planted where pieces meet: a refused
line at the end of a piece, a byte-order mark beginning a piece (part of the
line there, as in the whole file), an empty line beginning a piece (which
parallel itself would miscount), and a last line without a line end. Its
standard output must be one process's, byte for byte, its standard error the
same messages, and its exit status the same; the lines named must be the
refused lines as generated here, and each piece's Kelmora must have been
given its first line. The same again through a stand-in for ssh, on two
"machines" (--sshlogin), on the first 100,000 lines in pieces of 30,000; and
the status of the whole for a file without refused lines (0) and for a wrong
option (2, where parallel itself says how many pieces failed).
Usage: large_files.py README PROGRAM
"""
import os
import random
import re
import stat
import subprocess
import sys
import tempfile

from python_forms import line as form_line

LINES = 1_000_000
PIECE = 150_000
REMOTE_LINES = 100_000
REMOTE_PIECE = 30_000

BOM = "\ufeff"
# Lines refused without --exact, one of each reason a line can have.
REFUSED = ["abc", "1 2 3", "1 5/4", "1e5000 1", "3/x", "5 0", "0.(3) 0", BOM + "1 2"]
BLANK = ["", "   ", "\t"]


def recipe(readme):
    """The fenced block of README.md that defines kelmora_parallel."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"```sh\n((?:(?!```).)*?\nkelmora_parallel\(\) \(\n.*?\n\)\n)```", text, re.S)
    if found is None:
        sys.exit("README.md defines no kelmora_parallel")
    return found.group(1)


def pool(rng):
    """Some thousands of lines of every form, each with whether it is refused:
    one in 500 refused, one in 25 blank."""
    lines = []
    for i in range(4999):
        if i % 500 == 3:
            text, refused = REFUSED[rng.randrange(len(REFUSED))], True
        elif i % 25 == 1:
            text, refused = BLANK[rng.randrange(len(BLANK))], False
        else:
            text, value, _ = form_line(rng, exact=False)
            refused = value is None
        lines.append((text + ("\r\n" if i % 7 == 0 else "\n"), refused))
    return lines


def generate(rng):
    """The file's lines, each with whether it is refused."""
    base = pool(rng)
    lines = (base * (LINES // len(base) + 1))[:LINES]
    lines[0] = (BOM + "3/4\n", False)  # the file's own byte-order mark, skipped
    for start in range(PIECE, LINES, PIECE):
        lines[start - 1] = ("abc\n", True)  # the last line of a piece
    lines[PIECE] = (BOM + "1 2\n", True)  # a piece that begins with a byte-order mark
    for start in (2 * PIECE, 5 * PIECE):  # pieces that begin with an empty line
        lines[start] = ("\n", False)
        lines[start + 1] = ("x\n", True)
    lines[-1] = ("1 0", True)  # no line end
    return lines


def joined(lines):
    """The file, and the numbers of its lines that are refused."""
    return "".join(text for text, _ in lines).encode(), [n + 1 for n, (_, r) in enumerate(lines) if r]


def run(command, data, env=None):
    done = subprocess.run(command, input=data, capture_output=True, env=env, check=False)
    return done.stdout, done.stderr, done.returncode


def named(err):
    return [int(n) for n in re.findall(rb"^kelmora: line (\d+): ", err, re.M)]


def write_script(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def main():
    readme, program = sys.argv[1], os.path.abspath(sys.argv[2])
    function = recipe(readme)
    rng = random.Random(2929)
    lines = generate(rng)
    failed = []

    with tempfile.TemporaryDirectory() as tmp:
        # "kelmora" on PATH notes the first line each piece is given.
        bin_dir = os.path.join(tmp, "bin")
        os.mkdir(bin_dir)
        given = os.path.join(tmp, "given")
        write_script(os.path.join(bin_dir, "kelmora"),
                     f'#!/bin/sh\necho "$*" >>"{given}"\nexec "{program}" "$@"\n')
        # ssh to a machine that is this one: the host and "--" dropped, the
        # command run by the shell, with SHELL set as sshd sets it (parallel's
        # worker on the far side runs each job with $SHELL, and CI may have
        # none).
        ssh = os.path.join(tmp, "ssh")
        write_script(ssh, '#!/bin/sh\nwhile [ "${1#-}" != "$1" ]; do shift; done\nshift\n'
                          '[ "$1" = -- ] && shift\nSHELL=/bin/sh exec sh -c "$*"\n')
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], HOME=tmp, TMPDIR=tmp)

        def through_recipe(lines, parallel_options, data, *options):
            if os.path.exists(given):
                os.remove(given)
            words = " ".join([str(lines), *options])
            out = run(["bash", "-c", f"{function}\nkelmora_parallel {words}"], data,
                      dict(env, PARALLEL=parallel_options))
            with open(given, encoding="utf-8") as f:
                firsts = sorted(int(m) for m in re.findall(r"--first-line (\d+)", f.read()))
            return out, firsts

        def compare(what, lines, piece, parallel_options):
            data, refused = joined(lines)
            one = run([program, "--answers"], data)
            (out, err, status), firsts = through_recipe(piece, parallel_options, data)
            pieces = list(range(1, len(lines) + 1, piece))
            checks = [
                (out == one[0], f"standard output differs from one process's ({len(out)} and {len(one[0])} bytes)"),
                (err == one[1], "standard error differs from one process's: "
                                f"{err[:300]!r} ... against {one[1][:300]!r} ..."),
                (status == one[2] == 1, f"status {status}, one process {one[2]}"),
                (named(one[1]) == refused, "one process names other lines than those refused"),
                (firsts == pieces, f"first lines given {firsts[:10]}, want {pieces[:10]}"),
            ]
            failed.extend(f"{what}: {message}" for ok, message in checks if not ok)
            print(f"{what}: {len(lines)} lines in {len(pieces)} pieces, {len(refused)} refused lines in "
                  f"{len(set((n - 1) // piece for n in refused))} pieces")

        compare("two jobs", lines, PIECE, "-j2")
        compare("two machines through ssh", lines[:REMOTE_LINES], REMOTE_PIECE,
                f"-j1 --ssh {ssh} --sshlogin 1/alpha,1/beta")

        # The status of the whole: 0 with no refused line; 2 for a wrong
        # option, though parallel itself counts the pieces that failed.
        (_, _, status), _ = through_recipe(300, "-j2", joined([x for x in lines[1:2000] if not x[1]])[0])
        if status != 0:
            failed.append(f"no line refused: status {status}")
        (_, err, status), _ = through_recipe(3, "-j2", b"1 2\n" * 10, "--round", "0")
        if status != 2 or b"invalid argument '0' for '--round'" not in err:
            failed.append(f"a wrong option: status {status}, {err[:200]!r}")

    for f in failed:
        print(f)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
