#!/usr/bin/env python3
"""The program at a terminal, as a person sees it: it runs under a shell in
tmux, keys are sent with send-keys, and the screen is read with capture-pane.

Each screen is checked against the program's own transcript through a pipe,
with the typed lines put in after their prompts as a terminal echoes them; so
line editing may change how a line is typed, never what the screen ends up
showing. Usage: line_editing.py PROGRAM
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = ""
PROMPTS = ("Enter numerator: ", "Enter denominator: ")
BANNER = "Kelmora [version 2.0]\nWritten by the Kelmora developers\nReleased under the MIT License\n\n"


def transcript(lines):
    """What a terminal shows when `lines` are typed, each line blank or
    numbers separated by blanks: the program's output through a pipe, with
    each line echoed where the program waits for it. A prompt waits for a new
    line once the last one is used up, and a blank line leaves it waiting."""
    lines = list(lines)
    given = "".join(line + "\n" for line in lines)
    out = subprocess.run([PROGRAM], input=given.encode(), stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, check=True).stdout.decode()
    shown = []
    unread = []  # the numbers still on the current line
    at = 0
    for match in re.finditer("|".join(map(re.escape, PROMPTS)), out):
        shown.append(out[at:match.end()])
        at = match.end()
        while not unread and lines:
            line = lines.pop(0)
            shown.append(line + "\n")
            unread = line.split()
        if unread:
            unread.pop(0)
    shown.append(out[at:])
    return "".join(shown)


class Terminal:
    """A shell in a tmux session of its own, 100 columns by 40 lines."""

    def __init__(self):
        self.socket = f"kelmora-test-{os.getpid()}-{time.monotonic_ns()}"
        self.dir = tempfile.mkdtemp()
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "40",
                  "env", "PS1=$ ", "bash", "--norc", "--noprofile", "-i")
        self.wait_for(lambda s: s.rstrip().endswith("$"))
        self.settings = self.stty()
        self.socket_path = self.tmux("display-message", "-p", "#{socket_path}").strip()

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True, check=False)
        if getattr(self, "socket_path", None):
            try:
                os.unlink(self.socket_path)
            except FileNotFoundError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, check=True,
                              text=True).stdout

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def screen(self):
        lines = self.tmux("capture-pane", "-p", "-S", "-").split("\n")
        return "\n".join(line.rstrip() for line in lines).rstrip("\n")

    def wait_for(self, ready, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            screen = self.screen()
            if ready(screen):
                return screen
            time.sleep(0.05)
        raise AssertionError(f"the screen never got there; it shows:\n{self.screen()}")

    def command(self, line):
        """Runs a shell command and waits for its marker line."""
        marker = f"done-{time.monotonic_ns()}"
        self.type(f"{line}; echo {marker}")
        self.keys("Enter")
        self.wait_for(lambda s: re.search(f"^{marker}$", s, re.M) is not None)

    def stty(self):
        path = os.path.join(self.dir, "stty")
        self.command(f"stty -g > {path}")
        with open(path) as f:
            return f.read().strip()

    def start(self, *args):
        """Starts the program and waits for its first prompt."""
        self.type(" ".join([PROGRAM, *args]))
        self.keys("Enter")
        self.wait_for(lambda s: s.rstrip().endswith("Enter numerator:"))

    def status(self):
        """Once the program has ended: its exit status, as the shell saw it."""
        self.wait_for(lambda s: s.endswith("\n$"))
        self.command("echo status=$?")
        return int(re.findall("^status=([0-9]+)$", self.screen(), re.M)[-1])

    def program(self):
        """The process id of the program the shell runs."""
        shell = self.tmux("display-message", "-p", "#{pane_pid}").strip()
        with open(f"/proc/{shell}/task/{shell}/children") as f:
            return int(f.read().split()[0])

    def shown(self):
        screen = self.screen()
        return screen[screen.index("Kelmora [version 2.0]"):]

    def answer(self, prompts_so_far):
        """Waits until the screen has shown `prompts_so_far` prompts."""
        return self.wait_for(lambda s: sum(s.count(p.rstrip()) for p in PROMPTS) >= prompts_so_far)


def on_screen(text):
    """A transcript as capture-pane gives it: no blanks at line ends."""
    return "\n".join(line.rstrip() for line in text.split("\n")).rstrip("\n")


class LineEditing(unittest.TestCase):
    def setUp(self):
        self.term = Terminal()
        self.addCleanup(self.term.close)

    def finish(self):
        """Ctrl-D on the empty line: the input ends, status 0, the terminal
        as it was."""
        self.term.keys("C-d")
        self.term.wait_for(lambda s: s.endswith("Enter numerator:\n$"))
        self.assertEqual(self.term.status(), 0)
        self.assertEqual(self.term.stty(), self.term.settings)

    def test_a_line_edited_before_it_is_sent(self):
        t = self.term
        t.start()
        t.type("0.12")
        t.keys("Left", "Left")
        t.type("3")
        t.keys("Enter")
        t.answer(2)
        t.type("20x")
        t.keys("BSpace", "Home", "Delete")  # "0"
        t.type("8")
        t.keys("End")
        t.type("0")  # "800"
        t.keys("Enter")
        t.answer(3)
        # Ctrl-U throws away the line before the cursor, Ctrl-W a word.
        t.type("abc 5")
        t.keys("C-u")
        t.type("7 seven")
        t.keys("C-w", "BSpace", "Enter")
        t.answer(4)
        t.type("14")
        t.keys("Enter")
        t.answer(5)
        self.assertEqual(t.shown(), on_screen(transcript(["0.312", "800", "7", "14"])))
        self.finish()

    def test_earlier_lines_recalled(self):
        t = self.term
        t.start()
        for line in ["1.5", "2.25", ""]:
            t.type(line)
            t.keys("Enter")
        t.answer(3)
        t.keys("Up", "Up", "Enter")  # 1.5 again: blank lines are not recalled
        t.answer(4)
        t.keys("Up", "Up", "Down", "Enter")  # 1.5, 2.25, then back down to 1.5
        t.answer(5)
        t.keys("Up", "Enter")
        t.answer(6)
        t.type("3")
        t.keys("Enter")
        t.answer(7)
        self.assertEqual(t.shown(), on_screen(transcript(["1.5", "2.25", "", "1.5", "1.5", "1.5", "3"])))
        self.finish()

    def test_the_dialogue_shows_as_without_editing(self):
        t = self.term
        t.start()
        for line in ["12", "18", "abc", "3/4", "12 18"]:
            t.type(line)
            t.keys("Enter")
            time.sleep(0.1)
        t.answer(7)
        self.assertEqual(t.shown(), on_screen(BANNER + """Enter numerator: 12
Enter denominator: 18
  The Greatest Common Factor: 6
  answer: 2/3

Enter numerator: abc
don't be stupid ...

Enter numerator: 3/4
Enter denominator: don't be stupid ...

Enter numerator: 12 18
Enter denominator:   The Greatest Common Factor: 6
  answer: 2/3

Enter numerator: """))
        self.finish()

    def test_exact_mode_edits_too(self):
        t = self.term
        t.start("--exact")
        for line in ["74.234317534116", "7134.966910665809"]:
            t.type(line)
            t.keys("Enter")
        t.answer(3)
        self.assertIn("  New Fractional: 74234317534116/7134966910665809\n  No reduction possible\n"
                      "  answer: 74234317534116/7134966910665809\n", t.shown())
        self.finish()

    def ended_by(self, interrupt, signal_number):
        """The program, interrupted while a line is half typed, ends by that
        signal and leaves the terminal's settings as they were."""
        t = self.term
        t.start()
        t.type("12")
        interrupt(t)
        self.assertEqual(t.status(), 128 + signal_number)
        self.assertEqual(t.stty(), t.settings)

    def test_ctrl_c_restores_the_terminal(self):
        self.ended_by(lambda t: t.keys("C-c"), signal.SIGINT)

    def test_hang_up_restores_the_terminal(self):
        def hang_up(t):
            time.sleep(0.2)
            os.kill(t.program(), signal.SIGHUP)
        self.ended_by(hang_up, signal.SIGHUP)

    def test_stopped_and_continued(self):
        t = self.term
        t.start()
        t.type("1.5")
        t.wait_for(lambda s: s.endswith("Enter numerator: 1.5"))
        t.keys("C-z")
        t.wait_for(lambda s: "Stopped" in s)
        self.assertEqual(t.stty(), t.settings)
        t.type("fg")
        t.keys("Enter")
        # Back in the foreground the editor draws the prompt and the line so far again.
        t.wait_for(lambda s: s.rstrip().endswith("Enter numerator: 1.5"))
        t.type("0")
        t.keys("Enter")
        t.answer(3)
        t.type("2.25")
        t.keys("Enter")
        t.wait_for(lambda s: "answer: 2/3" in s)
        self.assertTrue(t.screen().endswith("$ fg\n" + PROGRAM + "\n" + on_screen(
            transcript(["1.50", "2.25"])[len(BANNER):])), t.screen())
        self.finish()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
