#!/usr/bin/env python3
"""The Windows packages: the zip holds the program, README, licence and
manual (text with Windows line ends) in one folder; the installer, run
silently under wine, installs them into Program Files, registers its
uninstaller with Windows and, by default, adds the folder to the system's
PATH and Kelmora to the Start menu, saying what it did in install.log; the
installed program answers a pair; the uninstaller, run silently, takes the
folder, the registration, the Start-menu entry and the PATH entry away again.
No PATH at all (one made of the folder, and deleted again), and a PATH of type
REG_SZ (kept so), one that ends in ";" (given back so), the folder on PATH
before in other spellings, an install again without the parts an earlier one
added (taken away), options it has not (refused). And the cases where it
cannot do all that: a PATH too long to change (the installer's status is 3,
and install.log says why), the folder on PATH before (left there), Kelmora
running while it is uninstalled (nothing is removed; status 2, and install.log
says why), the folder put on PATH by the installer and PATH grown too long
since (the rest is removed; the uninstaller's status is 3, and install.log,
left, says why). Every section of the installer that the user chooses has a
description.
Usage: packages.py VERSION ZIP INSTALLER SCRIPT WINEPREFIX WINE...
No limit of time: each step is waited for as long as it takes.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

FILES = ["kelmora.exe", "README.txt", "LICENSE.txt", "manual.txt"]
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelmora"
ENVIRONMENT_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
FOLDER = r"C:\Program Files\Kelmora"

failed = []
passed = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what)
    (passed if ok else failed).append(what)


def main():
    version, zip_path, installer, script, prefix = sys.argv[1:6]
    wine = sys.argv[6:]

    def run(*args, status=0):
        # Output into files, not pipes: a helper that wine starts (its
        # services, or the uninstaller's copy of itself) may keep a pipe
        # open long after the program itself has exited.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run(wine + list(args), stdout=out, stderr=err, check=False).returncode
            out.seek(0)
            err.seek(0)
            done = subprocess.CompletedProcess(args, code, out.read(), err.read())
        if status is not None:
            check(done.returncode == status, f"{args[:3]}: status {done.returncode}, {status} expected "
                                             f"{done.stderr[:300]!r}")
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
        check(re.search(rb'kelmora\s+6/8\s+"1\s+3/4"\s+12\s+18', manual) is not None,
              "the manual quotes as cmd and PowerShell do")
        check(z.read(f"{folder}/README.txt").startswith(b"# Kelmora\r\n"), "the README is the project's")

    # A 64-bit installer: NSIS makes a 32-bit one unless told otherwise, and
    # under a wine without 32-bit support that one installs nothing.
    with open(installer, "rb") as f:
        head = f.read(4096)
    pe = int.from_bytes(head[0x3C:0x40], "little")
    check(head[:2] == b"MZ" and head[pe:pe + 4] == b"PE\0\0" and head[pe + 4:pe + 6] == b"\x64\x86",
          "the installer is a 64-bit (x86-64) program")

    # Every section shown on the components page has a description there.
    with open(script, encoding="utf-8") as f:
        nsi = f.read()
    sections = re.findall(r'^Section (?:/o )?"([^"-][^"]*)" (\w+)$', nsi, re.MULTILINE)
    described = set(re.findall(r"MUI_DESCRIPTION_TEXT \$\{(\w+)\} \"[^\"]{20,}\"", nsi))
    check(len(sections) == 3 and all(name in described for _, name in sections),
          f"every component has a description: {sections}, described {sorted(described)}")

    drive = os.path.join(prefix, "drive_c", "Program Files", "Kelmora")
    shortcut = os.path.join(prefix, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                            "Kelmora.lnk")
    log = os.path.join(drive, "install.log")

    def path_typed():
        """PATH's registry type and value, or None when there is no PATH."""
        done = run("reg", "query", ENVIRONMENT_KEY, "/v", "Path", status=None)
        for line in done.stdout.decode(errors="replace").splitlines():
            fields = line.strip().split("    ", 2)
            if len(fields) >= 2 and fields[0] == "Path":
                return fields[1], fields[2] if len(fields) == 3 else ""
        return None

    def path_of():
        typed = path_typed()
        return typed and typed[1]

    def set_path(value, kind="REG_EXPAND_SZ"):
        run("reg", "add", ENVIRONMENT_KEY, "/v", "Path", "/t", kind, "/d", value, "/f")

    def on_path():
        return FOLDER.lower() in [entry.lower() for entry in (path_of() or "").split(";")]

    def said():
        with open(log, encoding="utf-8", errors="replace", newline="") as f:
            return f.read()

    def uninstaller_copies():
        """The uninstaller's copies of itself that run (NSIS runs one from
        the temporary folder, so that it can delete its own file)."""
        running = 0
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    running += b"~nsu" in f.read()
            except OSError:
                pass
        return running

    def uninstall(what):
        # The uninstaller returns at once, its copy going on: waited for,
        # until the folder is gone or the copy has ended.
        run(os.path.join(drive, "uninstall.exe"), "/S")
        while os.path.exists(drive) and uninstaller_copies():
            time.sleep(0.05)
        check(not os.path.exists(drive), f"uninstalled {what}: the folder is gone")
        check(run("reg", "query", UNINSTALL_KEY, status=None).returncode != 0,
              f"uninstalled {what}: the registration is gone")
        check(not os.path.exists(shortcut), f"uninstalled {what}: the Start-menu entry is gone")

    def uninstall_in_place(status):
        """The uninstaller run in place (_?=) from a batch file, as a script
        runs it to wait for its status."""
        batch = os.path.join(prefix, "drive_c", "uninstall-kelmora.bat")
        with open(batch, "w", encoding="ascii", newline="\r\n") as f:
            f.write(f'"{FOLDER}\\uninstall.exe" /S _?={FOLDER}\nexit /b %ERRORLEVEL%\n')
        run("cmd", "/c", r"C:\uninstall-kelmora.bat", status=status)

    original = path_of()
    check((path_typed() or ("",))[0] == "REG_EXPAND_SZ", f"wine's PATH is a REG_EXPAND_SZ: {path_typed()!r}")
    check(original is not None and len(original) < 200 and not on_path(), f"wine's PATH as found: {original!r}")
    try:
        # By default, and with the parts left out.
        for options, with_path, with_shortcut in (([], True, True), (["/NOPATH", "/NOSHORTCUT"], False, False),
                                                  (["/PATH", "/NOSHORTCUT"], True, False)):
            what = " ".join(["/S"] + options)
            run(installer, "/S", *options)
            for f in FILES + ["uninstall.exe", "install.log"]:
                check(os.path.isfile(os.path.join(drive, f)), f"installed {what}: {f}")
            answer = run(FOLDER + r"\kelmora.exe", "--answers", "1.5", "2.25")
            check(answer.stdout == b"2/3\r\n" and answer.stderr == b"",
                  f"the installed program answers: {answer.stdout!r}")
            key = run("reg", "query", UNINSTALL_KEY, status=None).stdout.decode(errors="replace")
            check(f"DisplayVersion    REG_SZ    {version}" in key and "uninstall.exe" in key,
                  f"the uninstaller is registered {what}")
            check(on_path() == with_path, f"installed {what}: the folder is {'' if with_path else 'not '}on PATH")
            check(os.path.isfile(shortcut) == with_shortcut,
                  f"installed {what}: {'a' if with_shortcut else 'no'} Start-menu entry")
            if with_shortcut:
                with open(shortcut, "rb") as f:
                    link = f.read()
                check(b"kelmora.exe" in link or "kelmora.exe".encode("utf-16-le") in link,
                      "the Start-menu entry starts kelmora.exe")
            check(said().startswith(f"Installed Kelmora {version} in {FOLDER}.\r\n") and
                  (f"Added {FOLDER} to PATH." in said()) == with_path and
                  ("Added Kelmora to the Start menu." in said()) == with_shortcut,
                  f"install.log says what was done {what}: {said()!r}")
            uninstall(what)
            check(path_of() == original, f"uninstalled {what}: PATH as it was")

        # The folder on PATH before, however spelt: the user's entry, which
        # stays. And a spelling that is another folder, or that a REG_SZ
        # PATH does not expand: the folder added, and taken out again.
        for entry, kind, there in ((FOLDER, "REG_EXPAND_SZ", True), (FOLDER + "\\", "REG_EXPAND_SZ", True),
                                   (FOLDER.upper() + "\\", "REG_EXPAND_SZ", True),
                                   (r"%ProgramFiles%\Kelmora", "REG_EXPAND_SZ", True),
                                   ("%PROGRAMFILES%\\kelmora\\", "REG_EXPAND_SZ", True),
                                   (r"%ProgramFiles%\Kelmora", "REG_SZ", False),
                                   (FOLDER + r"\bin", "REG_EXPAND_SZ", False), (FOLDER + "2", "REG_EXPAND_SZ", False)):
            what = f"{entry!r} on a {kind} PATH before"
            before = original + ";" + entry
            set_path(before, kind)
            run(installer, "/S")
            check(path_typed() == (kind, before if there else before + ";" + FOLDER),
                  f"{what}: {'not ' if there else ''}added: {path_typed()!r}")
            check((f"{FOLDER} is on PATH already." in said()) == there and
                  (f"Added {FOLDER} to PATH." in said()) != there, f"{what}: install.log says what was done: {said()!r}")
            uninstall(f"with {what}")
            check(path_typed() == (kind, before), f"{what}: as it was after uninstalling: {path_typed()!r}")
        set_path(original)

        # A PATH that ends in ";": the folder added after it, and the same
        # PATH given back.
        for before in (original + ";", original + ";;"):
            set_path(before)
            run(installer, "/S")
            check(path_of() == before + FOLDER + ";", f"{before[-10:]!r}: the folder added at the end: {path_of()!r}")
            uninstall(f"with a PATH ending {before[-10:]!r}")
            check(path_of() == before, f"{before[-10:]!r}: PATH as it was after uninstalling: {path_of()!r}")
        set_path(original)

        # An earlier install's PATH entry and Start-menu entry, which an
        # install without them takes away.
        run(installer, "/S")
        check(on_path() and os.path.isfile(shortcut), "installed with both")
        run(installer, "/S", "/NOPATH", "/NOSHORTCUT")
        check(path_of() == original and not os.path.isfile(shortcut),
              f"installed again /NOPATH /NOSHORTCUT: the earlier entries taken away: {path_of()!r}")
        check(f"Took {FOLDER} out of PATH, where an earlier install had put it." in said() and
              "Removed the Start-menu entry of an earlier install." in said(),
              f"installed again /NOPATH /NOSHORTCUT: install.log says so: {said()!r}")
        uninstall("after installing again /NOPATH /NOSHORTCUT")
        check(path_of() == original, "installed again /NOPATH /NOSHORTCUT: PATH as it was after uninstalling")

        # An option the installer does not have: refused, nothing installed.
        # Nor one after /D=, which NSIS would take into the folder's name.
        swallowed = os.path.join(prefix, "drive_c", "Tools", "K NOPATH")
        for options in (["/S", "/NOPATHS"], ["/S", "/NOPATH", "-S"], ["/S", "/D"],
                        ["/S", "/D=C:\\Tools\\K", "/NOPATH"]):
            run(installer, *options, status=2)
            check(not os.path.exists(drive) and not os.path.exists(swallowed) and path_of() == original,
                  f"{' '.join(options)}: refused, nothing installed")

        # No PATH at all: one made, of just the folder, and taken away again.
        run("reg", "delete", ENVIRONMENT_KEY, "/v", "Path", "/f")
        check(path_typed() is None, "PATH deleted")
        run(installer, "/S")
        check(path_typed() == ("REG_EXPAND_SZ", FOLDER), f"no PATH before: one made of the folder: {path_typed()!r}")
        check(f"Added {FOLDER} to PATH. There was no PATH" in said(),
              f"no PATH before: install.log says so: {said()!r}")
        uninstall("with no PATH before")
        check(path_typed() is None, f"no PATH before: none after uninstalling: {path_typed()!r}")
        set_path(original)

        # A PATH of type REG_SZ (no %VARIABLES% expanded) is written back so.
        set_path(original, "REG_SZ")
        run(installer, "/S")
        check(path_typed() == ("REG_SZ", original + ";" + FOLDER), f"a REG_SZ PATH stays one: {path_typed()!r}")
        uninstall("with a REG_SZ PATH")
        check(path_typed() == ("REG_SZ", original), f"a REG_SZ PATH: as it was after uninstalling: {path_typed()!r}")
        set_path(original)

        # Kelmora running: the uninstaller removes nothing. Run in place
        # (_?=) from a batch file, as a script runs it to wait for its status.
        run(installer, "/S")
        program = subprocess.Popen(wine + [FOLDER + r"\kelmora.exe"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        shown = b""
        while b"Enter numerator: " not in shown:
            more = os.read(program.stdout.fileno(), 4096)
            if not more:
                break
            shown += more
        check(b"Enter numerator: " in shown, f"the installed program runs: {shown!r}")
        uninstall_in_place(2)
        for f in FILES + ["uninstall.exe", "install.log"]:
            check(os.path.isfile(os.path.join(drive, f)), f"uninstalling while Kelmora runs: {f} is left")
        check(on_path() and os.path.isfile(shortcut) and
              run("reg", "query", UNINSTALL_KEY, status=None).returncode == 0,
              "uninstalling while Kelmora runs: its PATH entry, Start-menu entry and registration are left")
        check("Not uninstalled: Kelmora is running" in said(), f"install.log says why: {said()!r}")
        # The same uninstaller run as usual: nothing removed either.
        run(os.path.join(drive, "uninstall.exe"), "/S")
        while uninstaller_copies():
            time.sleep(0.05)
        check(os.path.isfile(os.path.join(drive, "kelmora.exe")) and on_path(),
              "uninstalling as usual while Kelmora runs: nothing is removed")
        program.stdin.close()
        program.stdout.read()
        check(program.wait() == 0, "the program ends at the end of its input")
        uninstall("once Kelmora has ended")
        check(path_of() == original, "once Kelmora has ended: PATH as it was")

        # A PATH longer than the installer can read or write whole (NSIS's
        # strings hold 1,024 characters) is left exactly as it was, by the
        # installer, whose status is 3, and by the uninstaller, and the
        # program is installed all the same: one too long to read, and one
        # that the folder would make too long.
        for size in (1477, 1014):
            long_path = original
            while len(long_path) < size:
                long_path += rf";C:\Tools\Vendor {len(long_path):04d}\bin"
            long_path = long_path[:size]
            set_path(long_path)
            check(path_of() == long_path, f"a PATH of {size} characters is set")
            run(installer, "/S", status=3)
            check(os.path.isfile(os.path.join(drive, "kelmora.exe")), f"PATH of {size}: installed")
            check(path_of() == long_path, f"PATH of {size}: left as it was by the installer")
            check("Not added to PATH: the system's PATH is too long" in said(),
                  f"PATH of {size}: install.log says why: {said()!r}")
            uninstall(f"with a PATH of {size}")
            check(path_of() == long_path, f"PATH of {size}: left as it was by the uninstaller")

        # The folder on such a PATH before: found there, however long it is.
        for size in (1477, 1014):
            long_path = original + ";" + FOLDER
            while len(long_path) < size:
                long_path += rf";C:\Tools\Vendor {len(long_path):04d}\bin"
            long_path = long_path[:size]
            set_path(long_path)
            run(installer, "/S")
            check(f"{FOLDER} is on PATH already." in said() and "by hand" not in said(),
                  f"PATH of {size} with the folder: install.log says it is there: {said()!r}")
            uninstall(f"with a PATH of {size} holding the folder")
            check(path_of() == long_path, f"PATH of {size} with the folder: left as it was")
        set_path(original)

        # The folder put on PATH by the installer, and PATH grown since beyond
        # what the uninstaller can read whole: the rest is uninstalled, PATH
        # is left as it was, the status is 3, and install.log, left in the
        # folder, says why.
        run(installer, "/S")
        check(on_path() and f"Added {FOLDER} to PATH." in said(), "installed with the folder added to PATH")
        long_path = path_of()
        while len(long_path) < 1477:
            long_path += rf";C:\Tools\Vendor {len(long_path):04d}\bin"
        set_path(long_path)
        uninstall_in_place(3)
        check(path_of() == long_path, "PATH grown too long since: left as it was by the uninstaller")
        check(not any(os.path.exists(os.path.join(drive, f)) for f in FILES) and not os.path.exists(shortcut) and
              run("reg", "query", UNINSTALL_KEY, status=None).returncode != 0,
              "PATH grown too long since: the rest is uninstalled")
        left = said() if os.path.isfile(log) else None
        check(left is not None and
              f"Uninstalled, but {FOLDER} is still on PATH: the system's PATH is too long" in left,
              f"PATH grown too long since: install.log, left in the folder, says why: {left!r}")
        shutil.rmtree(drive, ignore_errors=True)
    finally:
        set_path(original)
    check(path_of() == original, "wine's PATH put back")

    print(f"{len(passed)} passed, {len(failed)} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
