#!/usr/bin/env python3
"""The hardening of the built program, read from the binary with readelf, so
that a change to the build cannot lose it unseen: a position-independent
executable, full RELRO (a GNU_RELRO segment, bound at once: BIND_NOW), and
the stack protector or fortified C library calls in use.
Usage: hardening.py READELF PROGRAM
"""
import re
import subprocess
import sys


def readelf(tool, program, *options):
    return subprocess.run([tool, "-W", *options, program], capture_output=True, text=True,
                          check=True).stdout


def main():
    tool, program = sys.argv[1], sys.argv[2]
    header = readelf(tool, program, "--file-header")
    segments = readelf(tool, program, "--program-headers")
    dynamic = readelf(tool, program, "--dynamic")
    symbols = readelf(tool, program, "--dyn-syms")
    checks = {
        "position-independent executable (type DYN, flag PIE)":
            re.search(r"Type:\s+DYN", header) is not None and re.search(r"FLAGS_1.*\bPIE\b", dynamic) is not None,
        "GNU_RELRO segment": re.search(r"^\s*GNU_RELRO\s", segments, re.M) is not None,
        "bound at once (BIND_NOW)":
            re.search(r"\(FLAGS\).*\bBIND_NOW\b", dynamic) is not None
            or re.search(r"FLAGS_1.*\bNOW\b", dynamic) is not None,
        "stack protector or fortified calls (__stack_chk_fail, __*_chk)":
            re.search(r"\b__(stack_chk_fail|\w+_chk)\b", symbols) is not None,
    }
    for name, ok in checks.items():
        print(f"{'ok  ' if ok else 'MISSING'} {name}")
    sys.exit(0 if all(checks.values()) else 1)


if __name__ == "__main__":
    main()
