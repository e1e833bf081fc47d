#!/usr/bin/env python3
"""README's recipe for large files (kelmora_parallel: GNU parallel, pieces
of a fixed number of lines, --first-line) against one process, on the same
file, in the same run.

Generates the pairs bench/bulk.py generates (a third of them decimals), into
a file, and times `kelmora --answers` on it and the recipe on it, taking
turns, best of ROUNDS each; checks that both write the same bytes, and prints
both times and their ratio. The recipe is the shell function of README.md,
run as written there, with parallel's own number of jobs (one per core)
unless JOBS is given. OPTION... go to Kelmora in both.
Usage: bench/large_files.py PROGRAM [COUNT [PIECE [JOBS]]] [-- OPTION...]
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from bulk import make_input  # noqa: E402
from large_files import recipe  # noqa: E402

ROUNDS = 3


def timed(command, source, env=None):
    """One run, standard input from the file `source`, standard output into a
    pipe read at once. Returns the time taken and the output."""
    with open(source, "rb") as given, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        proc = subprocess.Popen(command, stdin=given, stdout=subprocess.PIPE, stderr=err, env=env)
        output = proc.stdout.read()
        status = proc.wait()
        elapsed = time.perf_counter() - start
        err.seek(0)
        if status != 0 or err.read():
            sys.exit(f"{command[0]} failed (status {status}) or complained")
    return elapsed, output


def main():
    args = sys.argv[1:]
    options = []
    if "--" in args:
        options = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    program = os.path.abspath(args[0] if args else "build-bench/kelmora")
    count = int(args[1]) if len(args) > 1 else 4_000_000
    piece = int(args[2]) if len(args) > 2 else 1_000_000
    jobs = args[3] if len(args) > 3 else None
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")
    function = recipe(readme)

    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "data.txt")
        with open(source, "wb") as f:
            f.write(make_input(count))
        bin_dir = os.path.join(tmp, "bin")
        os.mkdir(bin_dir)
        os.symlink(program, os.path.join(bin_dir, "kelmora"))
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], HOME=tmp, TMPDIR=tmp,
                   PARALLEL=f"-j{jobs}" if jobs else "")
        commands = [[program, "--answers", *options],
                    ["bash", "-c", f"{function}\nkelmora_parallel {piece} {' '.join(options)}"]]
        best = [None, None]
        outputs = [b"", b""]
        for r in range(ROUNDS):
            for i in ((0, 1) if r % 2 == 0 else (1, 0)):
                elapsed, outputs[i] = timed(commands[i], source, env)
                best[i] = elapsed if best[i] is None else min(best[i], elapsed)
        if outputs[0] != outputs[1]:
            sys.exit("the recipe and one process wrote different bytes")

    print(f"lines: {count:,} ({os.cpu_count()} cores), pieces of {piece:,}, jobs: {jobs or 'one per core'}, "
          f"options: {' '.join(['--answers', *options])}")
    print(f"one process: {best[0]:.3f} s  {count / best[0]:,.0f} lines/s")
    print(f"the recipe:  {best[1]:.3f} s  {count / best[1]:,.0f} lines/s")
    print(f"time ratio (recipe / one process): {best[1] / best[0]:.3f} (best of {ROUNDS} each, taking turns)")


if __name__ == "__main__":
    main()
