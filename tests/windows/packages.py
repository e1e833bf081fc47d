#!/usr/bin/env python3
"""The Windows packages: the zip holds the program, README, licence and
manual (text with Windows line ends) in one folder; the installer, run
silently under wine, installs them into Program Files, registers its
uninstaller with Windows and, with /PATH, adds the folder to the system's
PATH; the installed program answers a pair; the uninstaller, run silently,
takes the folder, the registration and the PATH entry away again.
Usage: packages.py VERSION ZIP INSTALLER WINEPREFIX WINE...
"""
import os
import subprocess
import sys
import tempfile
import time
import zipfile

FILES = ["kelmora.exe", "README.txt", "LICENSE.txt", "manual.txt"]
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelmora"
ENVIRONMENT_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"

failed = []
passed = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what)
    (passed if ok else failed).append(what)


def main():
    version, zip_path, installer, prefix = sys.argv[1:5]
    wine = sys.argv[5:]

    def run(*args, check_status=True):
        # Output into files, not pipes: a helper that wine starts (its
        # services, or the uninstaller's copy of itself) may keep a pipe
        # open long after the program itself has exited.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.run(wine + list(args), stdout=out, stderr=err, timeout=120, check=False).returncode
            out.seek(0)
            err.seek(0)
            done = subprocess.CompletedProcess(args, status, out.read(), err.read())
        if check_status:
            check(done.returncode == 0, f"{args[:2]}: status {done.returncode} {done.stderr[:300]!r}")
        return done

    folder = f"kelmora-{version}"
    with zipfile.ZipFile(zip_path) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        check(names == sorted(f"{folder}/{f}" for f in FILES), f"the zip holds {folder}/ with {FILES}: {names}")
        for name in names:
            data = z.read(name)
            if name.endswith(".txt"):
                check(len(data) > 1000 and data.count(b"\n") == data.count(b"\r\n"),
                      f"{name}: text with Windows line ends")
            else:
                check(data[:2] == b"MZ", f"{name}: a Windows program")
        manual = z.read(f"{folder}/manual.txt")
        check(b"kelmora" in manual and b"\x08" not in manual, "the manual is plain text")
        check(z.read(f"{folder}/README.txt").startswith(b"# Kelmora\r\n"), "the README is the project's")

    # A 64-bit installer: NSIS makes a 32-bit one unless told otherwise, and
    # under a wine without 32-bit support that one installs nothing.
    with open(installer, "rb") as f:
        head = f.read(4096)
    pe = int.from_bytes(head[0x3C:0x40], "little")
    check(head[:2] == b"MZ" and head[pe:pe + 4] == b"PE\0\0" and head[pe + 4:pe + 6] == b"\x64\x86",
          "the installer is a 64-bit (x86-64) program")

    drive = os.path.join(prefix, "drive_c", "Program Files", "Kelmora")

    def path_value():
        done = run("reg", "query", ENVIRONMENT_KEY, "/v", "Path")
        return done.stdout.decode(errors="replace")

    for with_path in (False, True):
        what = "with /PATH" if with_path else "plainly"
        run(installer, "/S", *(["/PATH"] if with_path else []))
        for f in FILES + ["uninstall.exe"]:
            check(os.path.isfile(os.path.join(drive, f)), f"installed {what}: {f}")
        answer = run(r"C:\Program Files\Kelmora\kelmora.exe", "--answers", "1.5", "2.25")
        check(answer.stdout == b"2/3\r\n" and answer.stderr == b"", f"the installed program answers: {answer.stdout!r}")
        key = run("reg", "query", UNINSTALL_KEY, check_status=False).stdout.decode(errors="replace")
        check(f"DisplayVersion    REG_SZ    {version}" in key and "uninstall.exe" in key,
              f"the uninstaller is registered {what}")
        check((r"C:\Program Files\Kelmora" in path_value()) == with_path,
              f"the folder is {'' if with_path else 'not '}on PATH")

        run(os.path.join(drive, "uninstall.exe"), "/S")
        # The uninstaller copies itself away and returns before it is done.
        started = time.monotonic()
        while os.path.exists(drive) and time.monotonic() < started + 60:
            time.sleep(0.05)
        check(not os.path.exists(drive),
              f"uninstalled {what}: the folder is gone ({time.monotonic() - started:.2f} s after the uninstaller returned)")
        gone = run("reg", "query", UNINSTALL_KEY, check_status=False)
        check(gone.returncode != 0, f"uninstalled {what}: the registration is gone")
        check(r"C:\Program Files\Kelmora" not in path_value(), f"uninstalled {what}: not on PATH")

    # A PATH longer than the installer can read or write whole (NSIS's
    # strings hold 1,024 characters) is left exactly as it was, by the
    # installer and by the uninstaller, and the program is installed all the
    # same: one too long to read, and one that the folder would make too long.
    def path_of():
        for line in path_value().splitlines():
            fields = line.split(None, 2)
            if len(fields) == 3 and fields[0] == "Path":
                return fields[2]
        return None

    def set_path(value):
        run("reg", "add", ENVIRONMENT_KEY, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", value, "/f")

    original = path_of()
    check(original is not None and len(original) < 200, f"wine's PATH as found: {original!r}")
    try:
        for size in (1477, 1014):
            long_path = original
            while len(long_path) < size:
                long_path += rf";C:\Tools\Vendor {len(long_path):04d}\bin"
            long_path = long_path[:size]
            set_path(long_path)
            check(path_of() == long_path, f"a PATH of {size} characters is set")
            run(installer, "/S", "/PATH")
            check(os.path.isfile(os.path.join(drive, "kelmora.exe")), f"PATH of {size}: installed")
            check(path_of() == long_path, f"PATH of {size}: left as it was by the installer")
            run(os.path.join(drive, "uninstall.exe"), "/S")
            started = time.monotonic()
            while os.path.exists(drive) and time.monotonic() < started + 60:
                time.sleep(0.05)
            check(not os.path.exists(drive), f"PATH of {size}: uninstalled")
            check(path_of() == long_path, f"PATH of {size}: left as it was by the uninstaller")
    finally:
        set_path(original)
    check(path_of() == original, "wine's PATH put back")

    print(f"{len(passed)} passed, {len(failed)} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
