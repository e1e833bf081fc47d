#!/usr/bin/env python3
"""The Windows program's import table and image flags, read by objdump -p.

It may import only from DLLs that every Windows has: KERNEL32.dll and
msvcrt.dll, and ADVAPI32.dll, from which the stack protector's run time
seeds its guard value (CryptGenRandom). The C++ and GCC run-time libraries,
winpthread and GMP are linked in statically: none of their DLLs may show.
Its image is randomised and not executable as data: DYNAMIC_BASE,
HIGH_ENTROPY_VA and NX_COMPAT.
Usage: imports.py OBJDUMP PROGRAM
"""
import subprocess
import sys

ALLOWED = {"KERNEL32.dll", "msvcrt.dll", "ADVAPI32.dll"}
REQUIRED = {"KERNEL32.dll", "msvcrt.dll"}
FLAGS = {"DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT"}


def main():
    objdump, program = sys.argv[1:3]
    dump = subprocess.run([objdump, "-p", program], capture_output=True, text=True, check=True).stdout
    dlls = {line.split(":", 1)[1].strip() for line in dump.splitlines() if line.strip().startswith("DLL Name:")}
    words = set(dump.split())
    failed = []
    if not REQUIRED <= dlls:
        failed.append(f"no import table as expected: {sorted(dlls)}")
    if dlls - ALLOWED:
        failed.append(f"imports from {sorted(dlls - ALLOWED)}")
    if not FLAGS <= words:
        failed.append(f"image flags missing: {sorted(FLAGS - words)}")
    print("imports:", ", ".join(sorted(dlls)))
    for f in failed:
        print(f)
    print(f"{3 - len(failed)} passed, {len(failed)} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
