#!/usr/bin/env python3
"""The program at a terminal, as a person sees it: it runs under a shell in
tmux, keys are sent with send-keys, and the screen is read with capture-pane.

Each screen is checked against the program's own transcript through a pipe,
with the typed lines put in after their prompts as a terminal echoes them; so
line editing may change how a line is typed, never what the screen ends up
showing. Usage: line_editing.py [EMULATOR ARGS...] PROGRAM
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

PROGRAM = ""
COMMAND = []  # the program, behind the emulator that runs it where it is built for another processor
PROMPTS = ("Enter numerator: ", "Enter denominator: ")
# A terminal the line editor works on, in a UTF-8 locale; the tests give the
# program its terminal type and locale themselves, whatever tmux and the
# machine set.
EDITING = {"TERM": "xterm-256color", "LC_ALL": "C.UTF-8"}
DUMB = {"TERM": "dumb"}
BANNER = ""  # the program's --version and an empty line, read when the tests start


def transcript(lines):
    """What a terminal shows when `lines` are typed, each line blank or
    numbers separated by blanks: the program's output through a pipe, with
    each line echoed where the program waits for it. A prompt waits for a new
    line once the last one is used up, and a blank line leaves it waiting."""
    lines = list(lines)
    given = "".join(line + "\n" for line in lines)
    out = subprocess.run(COMMAND, input=given.encode(), stdout=subprocess.PIPE,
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
        lines = self.tmux("capture-pane", "-p", "-J", "-S", "-").split("\n")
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

    def start(self, *args, env=None, redirect=""):
        """Starts the program with the terminal type and locale in `env` (by
        default a terminal the editor works on, in a UTF-8 locale), and waits
        for its first prompt."""
        settings = {**EDITING, **(env or {})}
        self.command_line = " ".join(["env", *(f"{k}={v}" for k, v in settings.items()), *COMMAND, *args])
        self.type(self.command_line + redirect)
        self.keys("Enter")
        self.wait_for(lambda s: s.rstrip().endswith("Enter numerator:"))

    def send(self, data):
        """Types these bytes, whatever they are, as a terminal sends them."""
        self.tmux("send-keys", "-H", *(f"{b:02x}" for b in data))

    def prompts(self):
        return sum(self.screen().count(p.rstrip()) for p in PROMPTS)

    def lines(self, lines):
        """Types each line (bytes) and Enter, and waits for the prompt that
        follows it before the next: what the terminal echoes then shows where
        the program reads it, with or without the editor."""
        for line in lines:
            shown = self.prompts()
            self.send(line + b"\r")
            self.wait_for(lambda s: sum(s.count(p.rstrip()) for p in PROMPTS) > shown
                          and re.search("Enter (numerator|denominator):$", s.rstrip()) is not None)

    def status(self):
        """Once the program has ended: its exit status, as the shell saw it."""
        self.wait_for(lambda s: s.endswith("\n$"))
        self.command("echo status=$?")
        return int(re.findall("^status=([0-9]+)$", self.screen(), re.M)[-1])

    def program(self):
        """The process id of the program, run by the shell or by a shell it
        runs."""
        waiting = [int(self.tmux("display-message", "-p", "#{pane_pid}"))]
        while waiting:
            pid = waiting.pop(0)
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    words = f.read().split(b"\0")
                # The program, or the emulator running it.
                if (os.path.realpath(f"/proc/{pid}/exe") == PROGRAM
                        or len(COMMAND) > 1 and PROGRAM.encode() in words):
                    return pid
                with open(f"/proc/{pid}/task/{pid}/children") as f:
                    waiting += [int(child) for child in f.read().split()]
            except (FileNotFoundError, ProcessLookupError):
                pass
        raise AssertionError("the program is not running")

    def shown(self):
        screen = self.screen()
        return screen[screen.index(BANNER.split("\n")[0]):]

    def row(self):
        """The cursor's line, counted from the top of the pane's history."""
        return int(self.tmux("display-message", "-p", "#{e|+:#{history_size},#{cursor_y}}"))

    def editing(self):
        """Whether the program waits for a key in the line editor: the
        terminal out of canonical mode and the program asleep reading."""
        fd = os.open(self.tmux("display-message", "-p", "#{pane_tty}").strip(), os.O_RDONLY | os.O_NOCTTY)
        try:
            raw = not termios.tcgetattr(fd)[3] & termios.ICANON
        finally:
            os.close(fd)
        with open(f"/proc/{self.program()}/wchan") as f:
            return raw and f.read() == "wait_woken"

    def enter(self, *keys):
        """Presses these keys and Enter as a person does, once the editor
        waits for them (what is typed ahead of it the terminal echoes
        itself), and waits until the program has taken the line."""
        self.wait_for(lambda s: self.editing())
        row = self.row()
        self.keys(*keys, "Enter")
        self.wait_for(lambda s: self.row() > row)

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
            t.enter(*line)
        t.enter("Up", "Up")  # 1.5 again: blank lines are not recalled
        t.enter("Up", "Up", "Down")  # 1.5, 2.25, then back down to 1.5
        t.enter("Up")
        t.enter("3")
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

    def test_ctrl_backslash_restores_the_terminal(self):
        self.ended_by(lambda t: t.keys("C-\\"), signal.SIGQUIT)

    def test_terminate_restores_the_terminal(self):
        def terminate(t):
            time.sleep(0.2)
            os.kill(t.program(), signal.SIGTERM)
        self.ended_by(terminate, signal.SIGTERM)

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
        self.assertTrue(t.screen().endswith("$ fg\n" + t.command_line + "\n" + on_screen(
            transcript(["1.50", "2.25"])[len(BANNER):])), t.screen())
        self.finish()

    def test_a_signal_ends_the_program_alone(self):
        """Run by a shell without job control, in the same process group: a
        TERM sent to the program while it edits ends the program, and only
        the program; the shell goes on."""
        t = self.term
        settings = " ".join(f"{k}={v}" for k, v in EDITING.items())
        t.type(f"sh -c 'trap \"echo the shell got TERM\" TERM; env {settings} {' '.join(COMMAND)}; "
               f"echo program status $?; sleep 0.3; echo shell done'")
        t.keys("Enter")
        t.wait_for(lambda s: s.rstrip().endswith("Enter numerator:"))
        t.type("12")
        time.sleep(0.2)
        os.kill(t.program(), signal.SIGTERM)
        screen = t.wait_for(lambda s: re.search("^shell done$", s, re.M) is not None)
        self.assertRegex(screen, re.compile("^program status 143$", re.M))
        self.assertNotRegex(screen, re.compile("^the shell got TERM$", re.M))
        self.assertEqual(t.stty(), t.settings)

    def test_resizing_redraws_the_line(self):
        t = self.term
        t.start()
        long_line = "1" + "0" * 120
        t.type(long_line)
        t.wait_for(lambda s: s.endswith(long_line))
        # Narrower, with the cursor at the end; wider, with the cursor inside
        # the line; each time the prompt and the line show whole.
        t.tmux("resize-window", "-x", "60", "-y", "40")
        t.wait_for(lambda s: s.endswith("Enter numerator: " + long_line) and s.count("Enter numerator:") == 1)
        t.keys("Left", "Left", "Left")
        t.tmux("resize-window", "-x", "130", "-y", "40")
        time.sleep(0.3)
        t.wait_for(lambda s: s.endswith("Enter numerator: " + long_line) and s.count("Enter numerator:") == 1)
        # The editor knows the new width: Home reaches the start of the line
        # across its rows.
        t.keys("Home")
        t.type("2")
        t.keys("Enter")
        t.answer(2)
        t.type("3")
        t.keys("Enter")
        t.answer(3)
        self.assertTrue(t.shown().endswith(on_screen(transcript(["2" + long_line, "3"])[len(BANNER):])),
                        t.shown())
        self.finish()

    def test_history_keeps_lines_of_up_to_1024_characters(self):
        t = self.term
        t.start()
        longest = "1" + "0" * 1023
        too_long = "1" + "0" * 1024
        t.lines([too_long.encode(), b"7", longest.encode(), b"3"])
        t.keys("Up", "Up", "Enter")  # the line of 1024 characters
        t.answer(6)
        t.keys("Up", "Up", "Up", "Up", "Enter")  # no further back than 7: 1025 characters are not kept
        t.answer(7)
        self.assertEqual(t.shown(), on_screen(transcript([too_long, "7", longest, "3", longest, "7"])))
        self.finish()


# Lines a person may type or paste that are not plain ASCII: a Unicode minus,
# a fraction character, a Latin-1 e acute (one byte, not UTF-8) and the UTF-8
# one, a no-break space before a number, a lone byte 0xFF; each followed by
# plain lines that must still be answered, with "." as the decimal point in
# every locale.
UNUSUAL = ["\u22120.5".encode(), b"1", "1\u00bd".encode(), b"2", b"\xe97", "\u00e97".encode(),
           "\u00a05".encode(), b"\xff", b"12", b"18", b"1.5", b"2.25"]


class EveryByte(unittest.TestCase):
    """Whatever the bytes of a line, the program reads them as a pipe would
    deliver them: the screen with the editor is the screen with the
    terminal's own line discipline (TERM=dumb), line for line."""

    def screen_after(self, lines, env):
        term = Terminal()
        self.addCleanup(term.close)
        term.start(env=env)
        term.lines(lines)
        term.keys("C-d")
        term.wait_for(lambda s: s.endswith("\n$"))
        return term.shown()

    def test_in_each_locale(self):
        # de_DE.UTF-8, whose decimal point is a comma, is made by tools/setup.
        for locale in ["C", "POSIX", "C.UTF-8", "de_DE.UTF-8"]:
            with self.subTest(locale=locale):
                plain = self.screen_after(UNUSUAL, {**DUMB, "LC_ALL": locale})
                edited = self.screen_after(UNUSUAL, {"LC_ALL": locale})
                if locale.endswith("UTF-8"):
                    # The one difference: a byte that begins no UTF-8
                    # character, which the terminal shows as nothing, the
                    # editor shows as it shows any character it cannot print.
                    plain = plain.replace("Enter denominator: 7\n", "Enter denominator: \\U+DCE97\n")
                    plain = plain.replace("Enter numerator:\ndon't", "Enter numerator: \\U+DCFF\ndon't")
                self.assertEqual(edited, plain)
                # What the program read, and so answered: as through a pipe.
                self.assertEqual(plain.count("don't be stupid ..."), 6)
                self.assertIn("answer: 1\n", plain)
                self.assertEqual(plain.count("answer: 2/3\n"), 2)

    def test_editing_around_a_character_of_two_bytes(self):
        """The cursor moves over a multi-byte character as over one."""
        t = Terminal()
        self.addCleanup(t.close)
        t.start()
        t.type("1\u00bd")
        t.keys("Left", "BSpace")  # over the ½, then the 1 erased
        t.type("3")
        t.keys("End", "BSpace")  # the ½ erased whole
        t.type("6")
        t.keys("Enter")
        t.answer(2)
        t.type("4\u00bd")
        t.keys("Left")
        t.type("8")  # 48½: 48 is read, the ½ complained about
        t.keys("Enter")
        t.answer(3)
        self.assertEqual(t.shown(), on_screen(BANNER + """Enter numerator: 36
Enter denominator: 48\u00bd
  The Greatest Common Factor: 12
  answer: 3/4

Enter numerator: don't be stupid ...

Enter numerator: """))

    def test_an_unknown_terminal_type(self):
        """Plain reading, as with TERM=dumb, and nothing on standard error."""
        screens = []
        for term in ["dumb", "kelmora-no-such-terminal"]:
            t = Terminal()
            self.addCleanup(t.close)
            errors = os.path.join(t.dir, "errors")
            t.start(env={"TERM": term}, redirect=f" 2>{errors}")
            t.lines([b"1.5", b"2.25"])
            t.keys("C-d")
            t.wait_for(lambda s: s.endswith("\n$"))
            screens.append(t.shown())
            with open(errors, "rb") as f:
                self.assertEqual(f.read(), b"")
        self.assertEqual(screens[1], screens[0])
        self.assertIn("answer: 2/3", screens[0])


if __name__ == "__main__":
    PROGRAM = os.path.realpath(sys.argv[-1])
    COMMAND = sys.argv[1:-1] + [PROGRAM]
    del sys.argv[1:]
    BANNER = subprocess.run([*COMMAND, "--version"], capture_output=True, check=True, text=True).stdout + "\n"
    unittest.main(verbosity=2)
