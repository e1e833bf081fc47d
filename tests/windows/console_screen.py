#!/usr/bin/env python3
"""The Windows program at a console, as a person sees it. Wine gives a
program a console when its standard streams are a terminal: the program
runs under wine in tmux, keys are sent with send-keys, and the screen is
read with capture-pane. At the console the program reads UTF-16 from it
(ReadConsoleW) and writes UTF-16 to it (WriteConsoleW); the console edits
the line itself; Ctrl-Z, then Enter, at the start of a line ends the input,
and Ctrl-C the program.
(The terminal's own Ctrl-Z, which would stop wine itself, is turned off.)
Usage: console_screen.py VERSION WINE... PROGRAM
"""
import os
import re
import subprocess
import sys
import time

BANNER = ["Kelmora [version {}]", "Written by the Kelmora developers", "Released under the MIT License", ""]
MINUS = "\u2212"  # a Unicode minus: three bytes in UTF-8

failed = []
passed = []


class Console:
    """The program under wine in a tmux session of its own, 200 columns wide."""

    def __init__(self, command):
        self.socket = f"kelmora-console-{os.getpid()}-{time.monotonic_ns()}"
        line = " ".join(f"'{word}'" for word in command)
        env = dict(os.environ, LC_ALL="C.UTF-8")
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d", "-x", "200", "-y", "50",
                        f"stty susp undef; {line}; echo status=$?; sleep 600"], env=env, check=True)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True,
                              check=True).stdout

    def screen(self):
        return "\n".join(line.rstrip() for line in self.tmux("capture-pane", "-p", "-J").split("\n")).rstrip("\n")

    def ticks(self):
        """The processor time used so far by the programs in the pane (the
        shell, wine and the program), in clock ticks."""
        root = int(self.tmux("display-message", "-p", "#{pane_pid}").strip())
        parent = {}
        used = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            parent[int(entry)] = int(fields[1])
            used[int(entry)] = int(fields[11]) + int(fields[12])
        total = 0
        for pid, ticks in used.items():
            p = pid
            while p > 1 and p != root:
                p = parent.get(p, 0)
            if p == root:
                total += ticks
        return total

    def wait_for(self, text, still=20):
        """Waits until the screen shows the text. No limit of time: only when
        the screen has stayed the same and the pane's programs have used no
        processor time for `still` seconds (a program waiting for a key that
        is not coming, or ended) is the wait given up, however slow the
        machine."""
        last = None
        since = looked = time.monotonic()
        while True:
            screen = self.screen()
            if text in screen:
                return True
            if time.monotonic() - looked >= 1:  # the processes, once a second
                looked = time.monotonic()
                now = (screen, self.ticks())
                if now != last:
                    last = now
                    since = looked
                elif looked - since > still:
                    failed.append(f"never showed {text!r}; the screen:\n{screen}")
                    return False
            time.sleep(0.05)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True, check=False)


def check(got, want, what):
    if got == want:
        print(f"ok: {what}")
        passed.append(what)
    else:
        failed.append(f"{what}:\n--- got\n{got}\n--- want\n{want}")


def main():
    version = sys.argv[1]
    program = sys.argv[2:]
    banner = [line.format(version) for line in BANNER]

    # The dialogue: a line edited with the console's own keys (Backspace,
    # the arrow keys); a line of 100 Unicode minus signs, 300 bytes in UTF-8, which
    # takes two complaints as through a pipe (256 bytes are discarded at a
    # time; in a code page it would be 100 bytes, and one complaint); and
    # Ctrl-Z, Enter.
    console = Console(program)
    try:
        if console.wait_for("Enter numerator:"):
            console.tmux("send-keys", "-l", "2 189")
            console.tmux("send-keys", "BSpace", "Left", "Left", "Left", "Left", "Left")
            console.tmux("send-keys", "-l", "1")
            console.tmux("send-keys", "Enter")
            console.wait_for("answer: 2/3")
            console.tmux("send-keys", "-l", MINUS * 100)
            console.tmux("send-keys", "Enter")
            console.wait_for("don't be stupid ...\n\nEnter numerator: don't be stupid ...\n\nEnter numerator:")
            console.tmux("send-keys", "C-z", "Enter")
            console.wait_for("status=")
            check(console.screen(), "\n".join(banner + [
                "Enter numerator: 12 18",
                "Enter denominator:   The Greatest Common Factor: 6",
                "  answer: 2/3",
                "",
                "Enter numerator: " + MINUS * 100,
                "don't be stupid ...",
                "",
                "Enter numerator: don't be stupid ...",
                "",
                "Enter numerator: ^Z",
                "",
                "status=0",
            ]), "the dialogue at a console, ended by Ctrl-Z, Enter")
    finally:
        console.close()

    # A word of the command line, in UTF-8 within the program, said back on
    # the console as it was typed.
    console = Console(program + [MINUS + "0.5x", "1"])
    try:
        console.wait_for("status=")
        check(console.screen(), "\n".join([f"kelmora: '{MINUS}0.5x' is not a number", "status=1"]),
              "a word of the command line said back at a console")
    finally:
        console.close()

    # Ctrl-C while the program waits for a line ends it, as it ends every
    # console program: nothing more is written. (The status is the system's:
    # STATUS_CONTROL_C_EXIT on Windows, another under wine.) Nothing is typed
    # before it: whether wine's console had shown such keys by the time it
    # acted on Ctrl-C would be a race (here it showed the first keys typed
    # some 10 s after they were sent).
    console = Console(program)
    try:
        if console.wait_for("Enter numerator:"):
            console.tmux("send-keys", "C-c")
            console.wait_for("status=")
            screen = console.screen()
            # The console itself may show the key as ^C, as Windows' does
            # (wine's, now and then): its echo, not the program's output.
            shown = re.sub(r"\^C\n?$", "", screen[:screen.rfind("status=")])
            check(shown, "\n".join(banner + ["Enter numerator: "]), "Ctrl-C ends the program")
    finally:
        console.close()

    for f in failed:
        print(f)
    print(f"{len(passed)} passed, {len(failed)} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
