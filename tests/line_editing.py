#!/usr/bin/env python3
"""The program at a terminal, as a person sees it: it runs under a shell in
tmux, keys are sent with send-keys, and the screen is read with capture-pane.

Each screen is checked against the program's own transcript through a pipe,
with the typed lines put in after their prompts as a terminal echoes them; so
line editing may change how a line is typed, never what the screen ends up
showing. Usage: line_editing.py [--part=PART | --tests=CLASS,...] [EMULATOR ARGS...] PROGRAM
"""
import os
import random
import re
import select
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


def transcript(lines, args=()):
    """What a terminal shows when `lines` are typed, each line blank or
    numbers separated by blanks or tabs: the program's output through a pipe,
    with each line echoed where the program waits for it. A prompt waits for a
    new line once the last one is used up, and a blank line leaves it
    waiting."""
    lines = list(lines)
    given = "".join(line + "\n" for line in lines)
    out = subprocess.run([*COMMAND, *args], input=given.encode(), stdout=subprocess.PIPE,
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


class NotRunning(AssertionError):
    """The program asked for, before the shell has started it or after it
    ended."""


class Terminal:
    """A shell in a tmux session of its own, 100 columns by 40 lines, which
    keeps 100,000 lines that scrolled off."""

    def __init__(self):
        self.socket = f"kelmora-test-{os.getpid()}-{time.monotonic_ns()}"
        self.dir = tempfile.mkdtemp()
        self.tmux("-f", "/dev/null", "start-server", ";", "set-option", "-g", "history-limit", "100000", ";",
                  "new-session", "-d", "-x", "100", "-y", "40",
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

    def start(self, *args, env=None, redirect="", before="", wait=True):
        """Starts the program with the terminal type and locale in `env` (by
        default a terminal the editor works on, in a UTF-8 locale), after the
        shell command `before`, and waits for its first prompt."""
        settings = {**EDITING, **(env or {})}
        self.command_line = " ".join(["env", *(f"{k}={v}" for k, v in settings.items()), *COMMAND, *args])
        self.type(before + self.command_line + redirect)
        self.keys("Enter")
        if wait:
            self.wait_for(lambda s: s.rstrip().endswith("Enter numerator:"))

    def paste(self, text, bracketed=False):
        """Pastes these bytes as a terminal does (each line end as a carriage
        return), with the markers of bracketed paste around them where the
        program's terminal has that mode on."""
        path = os.path.join(self.dir, "paste")
        with open(path, "wb") as f:
            f.write(text)
        self.tmux("load-buffer", "-b", "kelmora", path)
        self.tmux("paste-buffer", "-d", "-b", "kelmora", *(["-p"] if bracketed else []))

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
        raise NotRunning("the program is not running")

    def shown(self):
        screen = self.screen()
        return screen[screen.index(BANNER.split("\n")[0]):]

    def row(self):
        """The cursor's line, counted from the top of the pane's history."""
        return int(self.tmux("display-message", "-p", "#{e|+:#{history_size},#{cursor_y}}"))

    def settings_now(self):
        """The pane's terminal settings (termios), read from outside."""
        fd = os.open(self.tmux("display-message", "-p", "#{pane_tty}").strip(), os.O_RDONLY | os.O_NOCTTY)
        try:
            return termios.tcgetattr(fd)
        finally:
            os.close(fd)

    def waiting(self, pid=None):
        """How the program waits for input, if it does: "editor" when the
        line editor waits for a key (in pselect), "terminal" when it waits
        for the terminal's own line (in read), else None (also before the
        shell has started it)."""
        try:
            with open(f"/proc/{pid or self.program()}/wchan") as f:
                wchan = f.read()
        except (FileNotFoundError, ProcessLookupError, NotRunning):
            return None
        if wchan.startswith("poll_schedule_timeout") or wchan == "do_select":
            return "editor"
        return "terminal" if wchan == "wait_woken" else None

    def editing(self):
        """Whether the program waits for a key in the line editor: the
        terminal out of canonical mode and the program asleep in its wait."""
        raw = not self.settings_now()[3] & termios.ICANON
        return raw and self.waiting() == "editor"

    def idle(self):
        """Whether the line editor waits for a new key with no time limit:
        not for the rest of a key's escape sequence, nor for more of a
        paste (the timeout that the wait for input was given, as /proc shows
        the system call it sleeps in, is none)."""
        try:
            pid = self.program()
        except NotRunning:
            return False
        if self.waiting(pid) != "editor":
            return False
        try:
            with open(f"/proc/{pid}/syscall") as f:
                words = f.read().split()
        except (FileNotFoundError, ProcessLookupError):
            return False
        return len(words) > 5 and words[5] == "0x0"

    def io(self, count):
        """One of the program's counts of bytes (rchar: read; wchar:
        written) since it started."""
        with open(f"/proc/{self.program()}/io") as f:
            return int(re.search(f"^{count}: ([0-9]+)$", f.read(), re.M).group(1))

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
    """A transcript as capture-pane gives it: tabs as the blanks up to the
    next tab stop, no blanks at line ends."""
    return "\n".join(line.expandtabs(8).rstrip() for line in text.split("\n")).rstrip("\n")


class OnTerminal(unittest.TestCase):
    """Tests each on a terminal of its own, which is closed when the test
    ends, however it ends."""

    def setUp(self):
        self.term = Terminal()
        self.addCleanup(lambda: self.term.close())

    def renew(self):
        """A fresh terminal, for the next case of a test of several."""
        self.term.close()
        self.term = Terminal()


class LineEditing(OnTerminal):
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

    def test_down_on_the_line_being_typed_keeps_it(self):
        """Down, and every key that does what it does, on the line being
        typed leaves it as it is, whether or not an earlier line was recalled
        and left again before; Up then Down brings it back as it was typed.
        In the dialogue and with --answers."""
        up = b"\x1b[A"
        typed = [(b"1 2", "1 2"), (b"5 6" + up + b"\x1b[B", "5 6")]
        typed += [(b"12 18" + down, "12 18") for down in DOWN_KEYS]
        typed += [(b"3 4" + up + b"\x1b[B", "3 4"),
                  (b"7 8" + up + up + b"\x1b[B\x1b[B\x1b[B", "7 8"),  # a Down too many
                  (b"9 1" + up + up + up + b"\x0e\x0e\x0e\x0e", "9 1")]  # Ctrl-N as Down
        for n, args in enumerate([(), ("--answers",)]):
            with self.subTest(args=args):
                if n:
                    self.renew()
                t = self.term
                t.start(*args, wait=not args)
                lines = []
                for keys, line in typed:
                    t.wait_for(lambda s: t.idle())
                    t.send(keys + b"\r")
                    lines.append(line)
                    if args:
                        given = "".join(line + "\n" for line in lines).encode()
                        answers = subprocess.run([*COMMAND, *args], input=given, stdout=subprocess.PIPE,
                                                 check=True).stdout.decode().split("\n")
                        expected = t.command_line + "\n" + "".join(
                            f"{line}\n{answer}\n" for line, answer in zip(lines, answers)).rstrip("\n")
                        t.wait_for(lambda s: s.endswith(expected))
                    else:
                        expected = on_screen(transcript(lines))
                        t.wait_for(lambda s: t.prompts() == expected.count("Enter "))
                        self.assertEqual(t.shown(), expected)
                self.assertNotIn("don't be stupid", t.screen())
                t.keys("C-d")
                self.assertEqual(t.status(), 0)
                self.assertEqual(t.stty(), t.settings)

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
        t.wait_for(lambda s: s.endswith("Enter numerator: 12") and t.editing())
        interrupt(t)
        self.assertEqual(t.status(), 128 + signal_number)
        self.assertEqual(t.stty(), t.settings)

    def test_ctrl_c_restores_the_terminal(self):
        self.ended_by(lambda t: t.keys("C-c"), signal.SIGINT)

    def test_ctrl_backslash_restores_the_terminal(self):
        self.ended_by(lambda t: t.keys("C-\\"), signal.SIGQUIT)

    def test_terminate_restores_the_terminal(self):
        self.ended_by(lambda t: os.kill(t.program(), signal.SIGTERM), signal.SIGTERM)

    def test_hang_up_restores_the_terminal(self):
        self.ended_by(lambda t: os.kill(t.program(), signal.SIGHUP), signal.SIGHUP)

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
        t.wait_for(lambda s: s.endswith("Enter numerator: 12") and t.editing())
        os.kill(t.program(), signal.SIGTERM)
        screen = t.wait_for(lambda s: re.search("^shell done$", s, re.M) is not None)
        self.assertRegex(screen, re.compile("^program status 143$", re.M))
        self.assertNotRegex(screen, re.compile("^the shell got TERM$", re.M))
        self.assertEqual(t.stty(), t.settings)

    def resized(self, typed, then):
        """Types a long line and resizes the window: narrower, with the cursor
        at the end; wider, with the cursor inside the line; each time the
        prompt and the line show whole, in place, and nothing above them is
        erased. Then Home, "2", Enter and the lines `then`."""
        t = self.term
        t.start()
        drawn = typed.replace("\u0085", "^\u00c5")  # a C1 control character as the editor draws it
        t.send(typed.encode())
        t.wait_for(lambda s: s.endswith(drawn) and t.editing())
        t.tmux("resize-window", "-x", "60", "-y", "40")
        t.wait_for(lambda s: s.endswith("Enter numerator: " + drawn) and s.count("Enter numerator:") == 1)
        t.keys("Left", "Left", "Left")
        t.tmux("resize-window", "-x", "130", "-y", "40")
        time.sleep(0.3)
        t.wait_for(lambda s: s.endswith("Enter numerator: " + drawn) and s.count("Enter numerator:") == 1)
        # The editor knows the new width: Home reaches the start of the line
        # across its rows.
        t.keys("Home")
        t.type("2")
        t.keys("Enter")
        for line in then:
            t.wait_for(lambda s: t.editing())
            t.type(line)
            t.keys("Enter")
        expected = on_screen(transcript(["2" + typed, *then]).replace("\u0085", "^\u00c5"))
        t.wait_for(lambda s: t.prompts() == expected.count("Enter "))
        return expected

    def test_resizing_redraws_the_line(self):
        t = self.term
        long_line = "1" + "0" * 120
        expected = self.resized(long_line, ["3"])
        self.assertTrue(t.shown().endswith(expected[len(on_screen(BANNER)):]), t.shown())
        self.finish()

    def test_a_resize_while_busy_is_acted_on_before_the_next_wait(self):
        """The window resized while the editor is busy drawing (Ctrl-S holds
        its output): the line is drawn again at the new width as soon as it
        can be, before the editor waits for the next key."""
        t = self.term
        t.start()
        long_line = "1" + "0" * 120
        t.type(long_line)
        t.wait_for(lambda s: s.endswith(long_line) and t.editing())
        t.keys("C-s")
        t.type("0")
        t.wait_for(lambda s: t.waiting() == "terminal")  # blocked drawing the 0
        t.tmux("resize-window", "-x", "60", "-y", "40")
        t.keys("C-q")
        t.wait_for(lambda s: s.endswith("Enter numerator: " + long_line + "0") and t.editing())
        t.keys("Home")
        t.type("2")
        t.keys("Enter")
        t.answer(2)
        t.type("3")
        t.keys("Enter")
        t.answer(3)
        t.wait_for(lambda s: s.endswith("Enter numerator:"))
        self.assertEqual(t.shown(), on_screen(transcript(["2" + long_line + "0", "3"])))
        self.finish()

    def test_resizing_counts_c1_characters_as_drawn(self):
        """C1 control characters (U+0080 to U+009F), which the editor draws as
        ^X, two columns each, in the line while the window is resized."""
        t = self.term
        expected = self.resized("1" + "0" * 120 + "\u0085" * 20 + "x", ["3 4"])
        self.assertEqual(t.shown(), expected)
        self.finish()

    def test_a_line_on_the_top_row_resized(self):
        """The prompt on the window's top row (after Ctrl-L), a line over two
        rows, the window made wider and narrower again: each time the line is
        drawn again in place, and shows once, in the window and above it."""
        t = self.term
        t.start()
        t.wait_for(lambda s: t.idle())
        t.keys("C-l")
        t.wait_for(lambda s: t.tmux("capture-pane", "-p").startswith("Enter numerator:"))
        line = "1" + "0" * 150
        t.type(line)
        t.wait_for(lambda s: s.endswith(line) and t.idle())
        typed = ""
        for width, digit in [(130, "5"), (100, "6")]:
            written = t.io("wchar")
            t.tmux("resize-window", "-x", str(width), "-y", "40")
            t.wait_for(lambda s: t.io("wchar") > written and t.idle())  # drawn again
            t.type(digit)
            typed += digit
            shown = t.wait_for(lambda s: s.endswith("Enter numerator: " + line + typed))
            self.assertEqual(shown.count(line), 1, shown)
            self.assertTrue(t.tmux("capture-pane", "-p").startswith("Enter numerator: " + line[:width - 17]))
        t.keys("Enter")
        t.answer(3)
        t.wait_for(lambda s: t.idle())
        t.type("3")
        t.keys("Enter")
        t.answer(4)
        t.wait_for(lambda s: s.endswith("Enter numerator:"))
        self.assertEqual(t.screen().count(line), 1)
        self.assertTrue(t.screen().endswith(on_screen(transcript([line + typed, "3"])[len(BANNER):])), t.screen())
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


# Characters of no width (a combining accent, U+FE0F, U+200D, U+200B, Hangul
# vowel and final jamo): what is typed, the keys pressed then, and the line
# sent. The terminal draws each on the character before it, and one Backspace
# or Delete takes that character with them, as in readline.
NO_WIDTH = [
    ("12\u0301", [], "12\u0301"),
    ("12\u0301", ["BSpace", "5"], "15"),
    ("e\u03013", ["Left", "BSpace"], "3"),
    ("5\u0301\u0302", ["Home", "Right", "7"], "5\u0301\u03027"),
    ("\u2764\ufe0f7", ["Home", "DC"], "7"),
    ("12\u200d", ["BSpace", "8"], "18"),
    ("1\u200b2", ["Left", "BSpace"], "2"),
    ("\u1100\u1161\u11a85", ["Left", "BSpace"], "5"),
]


def laid_out(text, width):
    """The rows a text of one-column characters and Tabs takes at a width,
    as the terminal puts them: a Tab to the next stop or the last column,
    and nowhere from the last column or from a row just filled."""
    rows = [""]
    filled = False
    for c in text:
        if c == "\t":
            column = len(rows[-1])
            if not filled and column < width - 1:
                rows[-1] += " " * (min((column // 8 + 1) * 8, width - 1) - column)
            continue
        if filled:
            rows.append("")
        rows[-1] += c
        filled = len(rows[-1]) == width
    return rows


class Characters(OnTerminal):
    def test_characters_of_no_width(self):
        """In a UTF-8 locale that LANG names and this machine lacks, which
        the editor takes for UTF-8 all the same (as it takes characters'
        widths from C.UTF-8)."""
        t = self.term
        t.start(env={"LC_ALL": "", "LANG": "xx_XX.UTF-8"})
        t.wait_for(lambda s: t.editing())
        for typed, keys, line in NO_WIDTH:
            t.wait_for(lambda s: t.idle())
            t.type(typed)
            for key in keys:
                t.keys(key) if len(key) > 1 else t.type(key)
            t.keys("End")
            t.type(" 7")  # a denominator: each line one fraction
            t.wait_for(lambda s: s.endswith("Enter numerator: " + line + " 7") and t.idle())
            t.keys("Enter")
            t.wait_for(lambda s: s.endswith("Enter numerator:"))
        expected = on_screen(transcript([line + " 7" for _, _, line in NO_WIDTH]))
        t.wait_for(lambda s: t.prompts() == expected.count("Enter ") and t.idle())
        self.assertEqual(t.shown(), expected)
        t.keys("C-d")
        self.assertEqual(t.status(), 0)

    def test_a_tab_at_a_rows_end_resized(self):
        """A Tab in the last columns of a row, at widths that are not a
        multiple of 8: as wide as the terminal makes it, so that the line is
        drawn again in place, rows and all, after the window is resized, and
        nothing above it is erased."""
        t = self.term
        for width, narrower in [(90, 61), (100, 70), (132, 90)]:
            with self.subTest(width=width):
                t.tmux("resize-window", "-x", str(width), "-y", "40")
                t.tmux("clear-history")
                t.start(before="clear; ")
                text = "1" * (width - 1 - len(PROMPTS[0])) + "\t2\t" + "3" * 20 + "\t4"
                t.paste(text.encode())
                for columns in [width, narrower, width]:
                    t.tmux("resize-window", "-x", str(columns), "-y", "40")
                    want = [row.rstrip() for row in laid_out(PROMPTS[0] + text, columns)]

                    def rows():
                        screen = [row.rstrip() for row in t.tmux("capture-pane", "-p").split("\n")]
                        top = max(i for i, row in enumerate(screen) if row.startswith("Enter numerator:"))
                        return screen[top - 1:top + len(want) + 1]
                    t.wait_for(lambda s: rows() == ["", *want, ""] and t.idle())
                    self.assertIn("Released under the MIT License\n\nEnter numerator: 1", t.screen())
                t.keys("Enter")
                t.wait_for(lambda s: s.endswith("Enter numerator:"))
                t.keys("C-d")
                self.assertEqual(t.status(), 0)


# The terminal types and widths a long line is edited at, each with the row
# of its first edit and how many edits of the table it makes: over the first
# three, each edit is made in each row; the others make the first two.
LONG_LINES = [("xterm-256color", 80, 0, 7), ("vt100", 37, 1, 7), ("screen-256color", 90, 2, 7),
              ("linux", 61, 0, 2), ("rxvt-unicode", 100, 1, 2), ("vt220", 45, 2, 2), ("tmux-256color", 132, 0, 2)]


def word_start(line, cursor):
    """Where Ctrl-W erases back to: over what is no word, then over a word
    (letters, digits and *?_-.[]~=, as libedit has them)."""
    def word(c):
        return c.isalnum() or c in "*?_-.[]~="
    p = cursor
    while p > 0 and not word(line[p - 1]):
        p -= 1
    while p > 0 and word(line[p - 1]):
        p -= 1
    return p


class LongLines(OnTerminal):
    """A line of three rows, edited in every row, at several widths and under
    several terminal types: after each edit the rows from the prompt on hold
    exactly the prompt and the line and nothing after them, and the cursor
    is on its character; Enter answers the line as shown."""

    def edits(self, width):
        """Each edit: its keys, and what it makes of the line and the cursor."""
        paste = "".join(str(n % 10) for n in range(width // 2))
        return [
            ("insert", lambda t: t.type("5"), lambda line, c: (line[:c] + "5" + line[c:], c + 1)),
            ("Delete", lambda t: t.keys("DC"), lambda line, c: (line[:c] + line[c + 1:], c)),
            ("Backspace", lambda t: t.keys("BSpace"),
             lambda line, c: (line[:c - 1] + line[c:], c - 1) if c else (line, c)),
            ("a paste", lambda t: t.paste(paste.encode()),
             lambda line, c: (line[:c] + paste + line[c:], c + len(paste))),
            ("Ctrl-W", lambda t: t.keys("C-w"),
             lambda line, c: (line[:word_start(line, c)] + line[c:], word_start(line, c))),
            ("Ctrl-U", lambda t: t.keys("C-u"), lambda line, c: (line[c:], 0)),
            ("Ctrl-K", lambda t: t.keys("C-k"), lambda line, c: (line[:c], c)),
        ]

    def drawn(self, width, line, cursor, what):
        """Waits until the rows from the prompt's on show the prompt and the
        line, wrapped at the width, then nothing, with the cursor on its
        character (or on the next row after a row filled)."""
        t = self.term
        text = PROMPTS[0] + line
        want = [text[i:i + width].rstrip() for i in range(0, len(text), width)]
        position = len(PROMPTS[0]) + cursor
        want_cursor = (position % width, position // width)

        def now():
            rows = [row.rstrip() for row in t.tmux("capture-pane", "-p").split("\n")]
            tops = [i for i, row in enumerate(rows) if row.startswith(PROMPTS[0].rstrip())]
            top = tops[-1] if tops else 0
            x, y = map(int, t.tmux("display-message", "-p", "#{cursor_x},#{cursor_y}").split(","))
            shown = rows[top:]
            while len(shown) > len(want) and shown[-1] == "":
                shown.pop()
            return shown, (x, y - top)
        deadline = time.monotonic() + 20
        while now() != (want, want_cursor) and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(now(), (want, want_cursor), what)

    def test_edits_in_every_row(self):
        t = self.term
        random.seed(28)
        for term, width, first_row, edits in LONG_LINES:
            with self.subTest(term=term, width=width):
                t.tmux("resize-window", "-x", str(width), "-y", "40")
                t.tmux("clear-history")
                t.start(before="clear; ", env={"TERM": term})
                line = ""
                while len(PROMPTS[0]) + len(line) < 2.6 * width:
                    line += str(random.randint(1, 99999)) + " "
                line = line.rstrip()
                t.paste(line.encode())
                cursor = len(line)
                self.drawn(width, line, cursor, "pasted")
                for n, (name, keys, edit) in enumerate(self.edits(width)[:edits]):
                    row = (first_row + n) % 3
                    cursor = max(0, min(len(line), row * width + width // 2 - len(PROMPTS[0])))
                    t.keys("Home")
                    if cursor:
                        t.tmux("send-keys", "-N", str(cursor), "Right")
                    keys(t)
                    line, cursor = edit(line, cursor)
                    self.drawn(width, line, cursor, f"{name} in row {row}")
                t.keys("Enter")
                expected = on_screen(transcript([line])[len(BANNER):]).rstrip()
                t.wait_for(lambda s: s.endswith(expected))
                t.keys("C-d")
                t.wait_for(lambda s: s.endswith("\n$"))
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.stty(), t.settings)

    def test_a_window_one_column_wide(self):
        """In a window of one column each character takes a row of its own
        (libedit takes such a width for 80): edits in earlier rows are drawn
        as they are, and the line is answered as shown."""
        t = self.term
        t.start()
        t.wait_for(lambda s: t.idle())
        t.tmux("resize-window", "-x", "1", "-y", "60")
        t.type("123456")
        t.keys("Left", "Left", "Left")
        t.type("9")
        t.wait_for(lambda s: s.endswith("Enter numerator: 1239456"))
        t.keys("BSpace", "Home", "DC")
        t.wait_for(lambda s: s.endswith("Enter numerator: 23456") and t.idle())
        t.keys("Enter")
        t.enter("7")
        t.wait_for(lambda s: "answer: 23456/7" in s)
        t.keys("C-d")
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.stty(), t.settings)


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
                    # editor shows as its value, in a mark that ends visibly.
                    plain = plain.replace("Enter denominator: 7\n", "Enter denominator: <E9>7\n")
                    plain = plain.replace("Enter numerator:\ndon't", "Enter numerator: <FF>\ndon't")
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



# Keys that are no text, as tmux sends them (xterm's sequences, whatever the
# terminal type): each does its editing job or nothing, and never puts text
# into the line.
KEYS = ["Left", "Right", "Home", "End", "DC", "C-Left", "C-Right", "M-Left", "M-Right", "M-b", "M-f", "C-Home",
        "C-End", "S-Left", "S-Right", "S-Up", "S-Down", "S-Home", "S-End", "PPage", "NPage", "IC",
        *(f"F{n}" for n in range(1, 13)), "S-F5", "C-F12", "M-PPage", "C-IC", "C-DC", "Escape"]

# The same keys as other terminals send them, sequences no key of any of
# them sends, and a terminal's replies to queries that another program left
# unread (a colour, its name and version, a setting); each read whole and, at
# the end of "12 18", changing nothing.
RAW_KEYS = {
    "linux": [b"\x1b[[A", b"\x1b[[E", b"\x1b[1~", b"\x1b[4~", b"\x1b[2~", b"\x1b[3~", b"\x1b[5~", b"\x1b[6~",
              b"\x1b[17~", b"\x1b[D", b"\x1b[C"],
    "vt100": [b"\x1bOD", b"\x1bOC", b"\x1bOA", b"\x1bOB", b"\x1bOP", b"\x1bOS"],
    "rxvt": [b"\x1b[7~", b"\x1b[8~", b"\x1bOd", b"\x1bOc", b"\x1b[d", b"\x1b[c", b"\x1b[a", b"\x1b[b", b"\x1b[7^",
             b"\x1b[8^", b"\x1b[7$", b"\x1b[8$", b"\x1b[2$", b"\x1b[3$", b"\x1b\x1b[D", b"\x1b\x1b[C", b"\x1b[11~",
             b"\x1b[5^"],
    "xterm-256color": [b"\x1b[99;9z", b"\x1b[97;5u", b"\x1b[1;2;3;4;5;6;7;8;9~", b"\x1b[<0;10;10M", b"\x1b[M !!",
                       b"\x1b[I", b"\x1bO5P", b"\x1b[1;5P", b"\x1b[?1;2c", b"\x1b[200;1~", b"\x1b\x1b",
                       b"\x1b]11;rgb:0000/0000/0000\x1b\\", b"\x1b]10;rgb:ffff/ffff/ffff\x07",
                       b"\x1bP>|tmux 3.3a\x1b\\", b"\x1bP1$r0;1m\x1b\\", b"\x1b[12;40R",
                       b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", b"\x1b[?2004;1$y", b"\x1b[2;1$y",
                       b"\x1b]52;c;" + b"QUJD" * 1100 + b"\x07"],
}

# Down as terminals send it: xterm's, in application mode, with Shift, Ctrl
# and Alt; Ctrl-N; rxvt's Shift-Down, Ctrl-Down and Alt-Down.
DOWN_KEYS = [b"\x1b[B", b"\x1bOB", b"\x1b[1;2B", b"\x1b[1;5B", b"\x1b[1;3B", b"\x0e", b"\x1b[b", b"\x1bOb",
             b"\x1b\x1b[B"]

# Keys left unfinished after "12 1": Escape twice (Alt-Escape), Alt-[, Alt-O,
# then "8" when nothing more has come for a while; a bracketed paste's start
# marker and "8" with no end marker; and, for comparison, Escape twice and
# "8" sent together, which is Alt-8 (rxvt's) and does nothing. Each with the
# line that Ctrl-Left and "0" then make.
UNFINISHED = [(b"\x1b\x1b", "12 018"), (b"\x1b[", "12 018"), (b"\x1bO", "12 018"), (b"\x1b\x1b8", "12 01"),
              (b"\x1b[200~8", "12 018")]

# What a key does, seen in the line sent when "0" is typed after it: each
# case types "12 18", the key's bytes, "0" and Enter.
MOVES = [
    (b"\x1b[D", "12 108"),  # Left
    (b"\x1b[1;2D", "12 108"),  # Shift-Left, as Left
    (b"\x1b[1;5D", "12 018"),  # Ctrl-Left: a word
    (b"\x1b[1;3D", "12 018"),  # Alt-Left
    (b"\x1bb", "12 018"),  # Alt-b
    (b"\x1bOd", "12 018"),  # rxvt's Ctrl-Left
    (b"\x1b\x1b[D", "12 018"),  # rxvt's Alt-Left
    (b"\x1b[5D", "12 018"),  # Ctrl-Left as older terminals send it
    (b"\x1b[1;5H", "012 18"),  # Ctrl-Home
    (b"\x1b[7~", "012 18"),  # rxvt's Home
    (b"\x1b[1~", "012 18"),  # Home on the Linux console, screen and tmux
    (b"\x1bOH", "012 18"),  # Home in xterm's application mode
    (b"\x1b[H\x1b[1;5C", "120 18"),  # Home, Ctrl-Right: after the word
    (b"\x1b[H\x1bf", "120 18"),  # Home, Alt-f
    (b"\x1b[H\x1b[1;2C", "102 18"),  # Home, Shift-Right, as Right
    (b"\x1b[H\x1b[1;5F", "12 180"),  # Home, Ctrl-End
    (b"\x1b[H\x1b[3~", "02 18"),  # Home, Delete
    (b"\x1b[H\x1b[3;5~", "0 18"),  # Home, Ctrl-Delete: the word after the cursor
    (b"\x1b[H\x1bd", "0 18"),  # Home, Alt-d
    (b"\x1b\x7f", "12 0"),  # Alt-Backspace: the word before the cursor
    (b"\x1bOu", "12 1850"),  # the keypad's 5 in application mode
    (b"\x1b\r3 4", ["12 18", "3 40"]),  # Escape, then Enter: Enter sends the line
    (b"\x1b]\x1b[D", "12 108"),  # Alt-], which begins a reply's string, then Left
    (b"\x1bP\x1b[1;5D", "12 018"),  # Alt-P, then Ctrl-Left
    # Alt and a key that is text, with no job (as readline has none for
    # them): nothing.
    (b"\x1b5", "12 180"),  # Alt-5
    (b"\x1b.", "12 180"),  # Alt-.
    (b"\x1be", "12 180"),  # Alt-e
    (b"\x1b\x1b7", "12 180"),  # Escape twice, 7: rxvt's Alt-7
    (b"\x18" b"7", "12 1870"),  # Ctrl-X, which does nothing, then 7
    (b"\x00\x1b[D", "12 108"),  # Ctrl-Space, which does nothing, then Left
    (b"\x12\x1b[D", "12 108"),  # Ctrl-R, which does nothing, then Left
]


class Keys(OnTerminal):
    def finish(self):
        t = self.term
        t.keys("C-d")
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.stty(), t.settings)

    def each_after_12_18(self, send, keys, env):
        """Types "12 18", each key and Enter: every pair answers 2/3, with no
        complaint and nothing on the screen but the lines as typed."""
        t = self.term
        t.start(env=env)
        for n, key in enumerate(keys, 1):
            t.type("12 18")
            send(key)
            t.keys("Enter")
            t.answer(2 * n + 1)
        t.wait_for(lambda s: s.endswith("Enter numerator:"))
        self.assertEqual(t.shown(), on_screen(transcript(["12 18"] * len(keys))))
        self.assertNotIn("don't be stupid", t.screen())
        self.finish()

    def test_keys_as_tmux_sends_them(self):
        for n, term in enumerate(["xterm-256color", "screen-256color"]):
            with self.subTest(term=term):
                if n:
                    self.renew()
                self.each_after_12_18(lambda key: self.term.keys(key), KEYS, {"TERM": term})

    def test_keys_as_other_terminals_send_them(self):
        for n, (term, keys) in enumerate(RAW_KEYS.items()):
            with self.subTest(term=term):
                if n:
                    self.renew()
                self.each_after_12_18(self.term.send, keys, {"TERM": term})

    def test_what_each_key_does(self):
        t = self.term
        t.start()
        lines = []
        for key, sent in MOVES:
            t.send(b"12 18" + key + b"0\r")
            lines += sent if isinstance(sent, list) else [sent]
            expected = on_screen(transcript(lines))
            t.wait_for(lambda s: s.endswith("Enter numerator:") and t.prompts() == expected.count("Enter "))
        self.assertEqual(t.shown(), expected)
        self.finish()

    def test_what_a_key_left_unfinished_leaves(self):
        """Escape twice (or Alt-Escape), Alt-[ and Alt-O, with nothing after
        them: within the Escape window (0.3 s), not seconds later, the editor
        waits for a new key with no time limit again, and a digit typed a
        second after them is itself (typed with them, after Escape twice, it
        is Alt and the digit, nothing); and after a bracketed paste's start
        marker whose end marker never comes, the keys are keys again once
        nothing has come for a second."""
        t = self.term
        t.start()
        lines = []
        for key, line in UNFINISHED:
            t.wait_for(lambda s: t.idle())
            t.send(b"12 1")
            t.wait_for(lambda s: s.endswith("12 1") and t.idle())
            read = t.io("rchar")
            sent = time.monotonic()
            t.send(key)
            t.wait_for(lambda s: t.io("rchar") >= read + len(key) and t.idle())
            if not key.endswith(b"8"):
                self.assertLess(time.monotonic() - sent, 1.5, key)
                t.send(b"8")
            t.send(b"\x1b[1;5D0\r")  # Ctrl-Left, 0
            lines.append(line)
            expected = on_screen(transcript(lines))
            t.wait_for(lambda s: t.prompts() == expected.count("Enter "))
        self.assertEqual(t.shown(), expected)
        self.finish()

    def test_tab_is_text(self):
        """Two columns pasted from a spreadsheet, and a Tab typed: white space
        between two numbers."""
        t = self.term
        t.start()
        t.paste(b"12\t18\n1.5\t2.25\n3\t4\n")
        t.answer(7)
        t.type("0.5")
        t.keys("Tab")
        t.type("1")
        t.keys("Enter")
        t.answer(9)
        t.wait_for(lambda s: s.endswith("Enter numerator:"))
        self.assertEqual(t.shown(), on_screen(transcript(["12\t18", "1.5\t2.25", "3\t4", "0.5\t1"])))
        self.assertEqual(t.screen().count("answer: 2/3"), 2)
        self.assertIn("answer: 3/4", t.screen())
        self.assertIn("answer: 1/2", t.screen())
        self.finish()

    def test_control_characters_typed_after_ctrl_v(self):
        """Ctrl-V puts the next character into the line as it is, as the
        terminal's own Ctrl-V does: a NUL (Ctrl-Space), Ctrl-A, Ctrl-C (which
        then interrupts nothing); the reader gets each as its byte, as through
        a pipe. The editor shows a NUL as ^@, as the terminal's own echo does."""
        t = self.term
        t.start()
        for keys in [["12", "C-v", "C-Space", "3 4"], ["5 ", "C-v", "C-a", "6"], ["7 ", "C-v", "C-c", "8"], ["12 18"]]:
            t.wait_for(lambda s: t.editing())
            for key in keys:
                t.keys(key) if key.startswith("C-") else t.type(key)
            t.keys("Enter")
        t.answer(8)
        t.wait_for(lambda s: s.endswith("Enter numerator:"))
        expected = on_screen(transcript(["12\x003 4", "5 \x016", "7 \x038", "12 18"]))
        for byte, shown in [("\x00", "^@"), ("\x01", "^A"), ("\x03", "^C")]:
            expected = expected.replace(byte, shown)
        self.assertEqual(t.shown(), expected)
        self.assertEqual(t.screen().count("don't be stupid"), 3)
        self.finish()


class TypedAhead(OnTerminal):
    """What arrives while the program is busy, or faster than it reads, shows
    once, where its line is read: the screen is the transcript of the same
    lines typed one at a time, as with TERM=dumb."""

    def finish(self):
        t = self.term
        t.keys("C-d")
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.stty(), t.settings)

    def test_a_paste_of_20_kb(self):
        random.seed(7)
        lines = []
        while sum(len(line) + 1 for line in lines) < 20 * 1024:
            numbers = [random.choice([str(random.randint(-99999, 99999)), f"{random.uniform(-100, 100):.3f}"])
                       for _ in range(2)]
            lines.append(random.choice(["\t", " ", "  \t"]).join(numbers))
        size = sum(len(line) + 1 for line in lines)
        self.assertGreaterEqual(size, 20 * 1024)
        t = self.term
        t.start()
        t.paste("".join(line + "\n" for line in lines).encode())
        expected = on_screen(transcript(lines))
        t.wait_for(lambda s: s.endswith("Enter numerator:") and t.prompts() == 2 * len(lines) + 1, timeout=300)
        self.assertEqual(t.shown(), expected)
        self.finish()

    def test_a_long_line_pasted(self):
        """One line of 2,000 characters (27 rows of the window),
        pasted with its line end, then without it and edited: text that
        arrives together goes into the line together, and the keys after it
        keep their meaning."""
        line = "12" + " \t" * 100 + " " * 1800 + "18"
        t = self.term
        t.start()
        t.paste((line + "\n").encode())
        t.wait_for(lambda s: s.endswith("Enter numerator:") and t.prompts() == 3, timeout=120)
        t.paste(line.encode())
        t.send(b"\x1b[H\x1b[3~4\x1b[F\x7f" b"5\r")  # Home, Delete, 4, End, Backspace, 5
        edited = "42" + line[2:-1] + "5"
        t.wait_for(lambda s: s.endswith("Enter numerator:") and t.prompts() == 5, timeout=120)
        # Blank cells the editor moved over rather than wrote are no wrapped
        # row to capture-pane: the screens are compared with each run of
        # white space as one blank.
        self.assertEqual(re.sub(r"\s+", " ", t.shown()),
                         re.sub(r"\s+", " ", on_screen(transcript([line, edited]))))
        self.assertEqual(t.screen().count("answer: 2/3"), 1)
        self.assertIn("answer: 14/5", t.screen())
        self.finish()

    def test_a_line_typed_while_a_long_answer_is_written(self):
        """Ctrl-S holds the terminal's output, so the next line is surely
        typed while the answer (20,001 digits) is still to be written."""
        t = self.term
        t.start("--exact")
        t.type("1e20000 3")
        t.keys("Enter", "C-s")
        t.wait_for(lambda s: t.waiting() == "terminal")  # blocked in write
        t.type("12 18")
        t.keys("Enter")
        t.keys("C-q")
        t.wait_for(lambda s: s.endswith("Enter numerator:") and t.prompts() == 5, timeout=60)
        self.assertEqual(t.shown(), on_screen(transcript(["1e20000 3", "12 18"], ["--exact"])))
        self.finish()

    def test_keys_typed_ahead_keep_their_meaning(self):
        """Keys typed while the program writes (Ctrl-S holds its output)
        arrive together, so no timing tells an Escape pressed alone from an
        Alt key: Escape (once or twice) and a digit are Alt and the digit,
        which does nothing, as in readline; Escape before Enter leaves Enter
        itself, Ctrl-X eats no digit, and Alt-b is still a key."""
        t = self.term
        t.start("--exact")
        t.type("1e20000 3")
        t.keys("Enter", "C-s")
        t.wait_for(lambda s: t.waiting() == "terminal")  # blocked in write
        t.send(b"12 1\x1b8\r" b"12 1\x1b\x1b8\r" b"12 18\x1b\r" b"12 1\x188\r" b"1\x1b52 18\r" b"12 18\x1bb3\r")
        t.keys("C-q")
        lines = ["1e20000 3", "12 1", "12 1", "12 18", "12 18", "12 18", "12 318"]
        expected = on_screen(transcript(lines, ["--exact"]))
        t.wait_for(lambda s: s.endswith("Enter numerator:") and t.prompts() == expected.count("Enter "), timeout=60)
        self.assertEqual(t.shown(), expected)
        self.finish()

    def test_a_bracketed_paste(self):
        """A terminal left with bracketed paste on sends markers around a
        paste: they never reach the line, and what is between them is text,
        a control character too; its line ends still end lines."""
        t = self.term
        t.start(before="printf '\\033[?2004h'; ")
        t.paste(b"12\t18\n1.5 2.25\n", bracketed=True)
        t.answer(5)
        t.send(b"\x1b[200~3\x01\t4\r0.5\t1\r\x1b[201~")
        t.answer(8)
        t.wait_for(lambda s: s.endswith("Enter numerator:"))
        expected = on_screen(transcript(["12\t18", "1.5 2.25", "3\x01\t4", "0.5\t1"]).replace("\x01", "^A"))
        self.assertEqual(t.shown(), expected)
        self.assertNotIn("00~", t.screen())
        self.finish()


class Signals(OnTerminal):
    def state(self, pid):
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def parent(self, pid):
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])

    def ended(self, pid):
        """Whether the process has ended (gone, or ended but not yet reaped)."""
        try:
            return self.state(pid) == "Z"
        except (FileNotFoundError, ProcessLookupError):
            return True

    def under_sh(self, script):
        """Runs the program under sh -c (no job control: one process group
        with the shell), after `script`, and waits until it edits "12"."""
        t = self.term
        settings = " ".join(f"{k}={v}" for k, v in EDITING.items())
        t.type(f"sh -c '{script} env {settings} {' '.join(COMMAND)}; echo program status $?'")
        t.keys("Enter")
        t.wait_for(lambda s: s.rstrip().endswith("Enter numerator:"))
        t.type("12")
        t.wait_for(lambda s: s.endswith("Enter numerator: 12") and t.editing())

    def test_a_stop_sent_to_the_program_stops_it_alone(self):
        """A TSTP to the program under sh -c stops it alone; continued, with
        nothing written in between, it draws the prompt and the line again in
        place, not after them."""
        t = self.term
        self.under_sh("")
        program = t.program()
        shell = self.parent(program)
        os.kill(program, signal.SIGTSTP)
        t.wait_for(lambda s: self.state(program) == "T")
        # The terminal as found, though the shell cannot be asked (it waits).
        self.assertEqual(t.settings_now()[:4], [int(f, 16) for f in t.settings.split(":")[:4]])
        os.kill(program, signal.SIGCONT)
        t.wait_for(lambda s: t.editing())
        t.type(" 18")
        t.keys("Enter")
        t.wait_for(lambda s: "answer: 2/3" in s)
        t.keys("C-d")
        screen = t.wait_for(lambda s: re.search("^program status 0$", s, re.M) is not None)
        self.assertNotEqual(self.state(shell) if os.path.exists(f"/proc/{shell}") else "gone", "T")
        self.assertNotIn("Stopped", screen)
        self.assertIn("\n\nEnter numerator: 12 18\nEnter denominator:", screen)
        self.assertEqual(screen.count("Enter numerator: 12"), 1)
        self.assertEqual(t.stty(), t.settings)

    def test_ctrl_c_ignored_by_the_parent_is_ignored(self):
        t = self.term
        self.under_sh("trap \"\" INT;")
        t.keys("C-c")
        t.type(" 18")
        t.keys("Enter")
        t.wait_for(lambda s: "answer: 2/3" in s)
        t.keys("C-d")
        t.wait_for(lambda s: re.search("^program status 0$", s, re.M) is not None)
        self.assertEqual(t.stty(), t.settings)

    def test_a_signal_key_in_a_paste(self):
        """Ctrl-C, Ctrl-\\ or Ctrl-Z in a bracketed paste: the terminal acts
        on it as it arrives, as on the key, before the program reads the
        paste; the rest of the paste is thrown away, not run by the shell,
        also when the terminal sends it in a second part, after the key."""
        rest = b"echo the-rest-of-the-paste\r"
        cases = [(key, status, parts) for key, status in [
            (b"\x03", 128 + signal.SIGINT), (b"\x1c", 128 + signal.SIGQUIT), (b"\x1a", None)] for parts in (1, 2)]
        for n, (key, status, parts) in enumerate(cases):
            with self.subTest(key=key, parts=parts):
                if n:
                    self.renew()
                t = self.term
                t.start(before="printf '\\033[?2004h'; ")
                t.wait_for(lambda s: t.editing())
                if parts == 1:
                    t.send(b"\x1b[200~12" + key + rest + b"\x1b[201~")
                else:
                    t.send(b"\x1b[200~12" + key)
                    t.send(rest + b"\x1b[201~")
                if status is None:  # stopped: continued, it reads on
                    t.wait_for(lambda s: "Stopped" in s and s.endswith("$"))
                    t.type("fg")
                    t.keys("Enter")
                    t.wait_for(lambda s: t.editing())
                    t.send(b"\x15" b"3 4\r")  # Ctrl-U, then a line
                    t.wait_for(lambda s: "answer: 3/4" in s)
                    t.keys("C-d")
                    status = 0
                self.assertEqual(t.status(), status)
                self.assertNotRegex(t.screen(), re.compile("^the-rest-of-the-paste$", re.M))
                self.assertEqual(t.stty(), t.settings)

    def test_a_signal_with_the_cursor_before_the_end_of_the_line(self):
        """Ctrl-C, Ctrl-\\, TERM or Ctrl-Z with the cursor at the start of a
        line of three rows: what the shell writes then ("Terminated",
        "Stopped", its prompt) comes after the line, which stays whole on the
        screen; continued, the program reads the line on."""
        line = "12" + "0" * 118 + " 18" + "0" * 118
        term = lambda t: os.kill(t.program(), signal.SIGTERM)
        cases = [("C-c", 128 + signal.SIGINT), ("C-\\", 128 + signal.SIGQUIT), (term, 128 + signal.SIGTERM),
                 ("C-z", 0)]
        for n, (key, status) in enumerate(cases):
            with self.subTest(key=key):
                if n:
                    self.renew()
                t = self.term
                t.start()
                t.type(line)
                t.wait_for(lambda s: s.endswith("Enter numerator: " + line) and t.editing())
                t.keys("Home")
                t.wait_for(lambda s: t.tmux("display-message", "-p", "#{cursor_x}").strip() == "17")
                t.keys(key) if isinstance(key, str) else key(t)
                if status == 0:
                    t.wait_for(lambda s: "Stopped" in s and s.endswith("$"))
                    t.type("fg")
                    t.keys("Enter")
                    t.wait_for(lambda s: t.editing())
                    t.keys("Enter")
                    t.wait_for(lambda s: "answer: 2/3" in s and s.endswith("Enter numerator:"))
                    t.keys("C-d")
                self.assertEqual(t.status(), status)
                self.assertIn("\nEnter numerator: " + line, t.screen())
                self.assertEqual(t.stty(), t.settings)

    def stopped_resized_continued(self, stop):
        """Stopped while a long line with C1 control characters is edited,
        the window narrowed, continued with fg: the editor's settings back,
        the line drawn at the new width; Home and typing work on it."""
        t = self.term
        t.start()
        t.send(("1" + "0" * 80 + "\u0085" * 6 + "x").encode())
        drawn = "1" + "0" * 80 + "^\u00c5" * 6 + "x"
        t.wait_for(lambda s: s.endswith("Enter numerator: " + drawn) and t.editing())
        stop(t)
        t.wait_for(lambda s: "Stopped" in s and s.endswith("$"))
        self.assertEqual(t.stty(), t.settings)
        t.tmux("resize-window", "-x", "50", "-y", "40")
        t.type("fg")
        t.keys("Enter")
        t.wait_for(lambda s: s.endswith("Enter numerator: " + drawn) and t.editing())
        t.keys("Home")
        t.type("2")
        t.keys("Enter")
        t.answer(3)
        t.wait_for(lambda s: t.editing())
        t.type("3 4")
        t.keys("Enter")
        t.answer(5)
        t.wait_for(lambda s: s.endswith("Enter numerator:"))
        typed = "21" + "0" * 80 + "\u0085" * 6 + "x"
        self.assertTrue(t.screen().endswith("$ fg\n" + t.command_line + "\n" + on_screen(
            transcript([typed, "3 4"])[len(BANNER):].replace("\u0085", "^\u00c5"))), t.screen())
        t.keys("C-d")
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.stty(), t.settings)

    def test_a_stopped_program_ends_when_told(self):
        """Stopped with Ctrl-Z, then sent TERM, HUP or INT from the shell
        (kill %1, which continues it as well after TERM and HUP; after INT,
        kill -CONT %1): the program ends as soon as it is continued, in the
        background, and does not stop again for the terminal (nothing touches
        the terminal from the background); jobs shows it gone, and the
        terminal's settings are as before."""
        t = self.term
        for name, then in [("TERM", ""), ("HUP", ""), ("INT", "; kill -CONT %1")]:
            with self.subTest(signal=name):
                settings = os.path.join(t.dir, "settings")
                t.command(f"stty -a > {settings}.before")
                t.start()
                t.type("12")
                t.wait_for(lambda s: s.endswith("Enter numerator: 12") and t.editing())
                program = t.program()
                t.keys("C-z")
                t.wait_for(lambda s: "Stopped" in s and s.endswith("$"))
                t.command(f"kill -{name} %1{then}")
                t.wait_for(lambda s: self.ended(program))
                # A program of its own, whose end bash sees: it then reaps
                # the program too, which it may not have (bash 5.2 now and
                # then leaves a killed job unreaped, cat too, until the next
                # child ends).
                t.command("/bin/true")
                jobs = os.path.join(t.dir, "jobs")
                t.command(f"jobs > {jobs}; stty -a > {settings}.after")
                with open(jobs) as f:
                    self.assertEqual(f.read(), "")
                with open(settings + ".before") as before, open(settings + ".after") as after:
                    self.assertEqual(after.read(), before.read())
                self.assertNotIn("Stopped (tty output)", t.screen())

    def test_ctrl_z_resize_fg(self):
        self.stopped_resized_continued(lambda t: t.keys("C-z"))

    def test_sigstop_resize_fg(self):
        self.stopped_resized_continued(lambda t: os.kill(t.program(), signal.SIGSTOP))

    def test_a_write_error_restores_the_terminal(self):
        """Standard output another terminal, which hangs up: the program
        stops with the write error and leaves its own terminal as it was."""
        t = self.term
        master, slave = os.openpty()
        try:
            t.start(redirect=f" >{os.ttyname(slave)}", wait=False)
            shown = b""
            deadline = time.monotonic() + 20
            while not shown.endswith(b"Enter numerator: ") and time.monotonic() < deadline:
                if select.select([master], [], [], 0.1)[0]:
                    shown += os.read(master, 4096)
            self.assertTrue(shown.endswith(b"Enter numerator: "), shown)
            t.wait_for(lambda s: t.editing())
        finally:
            os.close(master)
            os.close(slave)
        t.type("1 2")
        t.keys("Enter")
        screen = t.wait_for(lambda s: s.endswith("\n$"))
        self.assertIn("kelmora: write error: Input/output error", screen)
        self.assertEqual(t.status(), 1)
        self.assertEqual(t.stty(), t.settings)

    def test_dumb_terminal_reads_its_own_lines(self):
        """TERM=dumb in a UTF-8 locale: not the editor, but the line read as
        the terminal's own line discipline reads it (collected and echoed; a
        Left key is the bytes it sends), out of its canonical mode."""
        t = self.term
        t.start(env={"TERM": "dumb", "LC_ALL": "C.UTF-8"})
        t.wait_for(lambda s: t.waiting() is not None)
        self.assertEqual(t.waiting(), "terminal")
        mode = t.settings_now()[3]
        self.assertFalse(mode & termios.ICANON or mode & termios.ECHO)
        t.type("1")
        t.keys("Left")
        t.type("2")
        t.keys("Enter")
        t.answer(3)
        t.wait_for(lambda s: s.endswith("Enter numerator:"))
        self.assertEqual(t.shown(), on_screen(transcript(["1\x1b[D2"]).replace("\x1b", "^[")))
        t.keys("C-d")
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.stty(), t.settings)


class WithoutTheEditor(OnTerminal):
    """Without the line editor (the C locale, TERM=dumb), a line is read as
    the terminal's own line discipline reads it, with its keys, but of any
    length: the kernel's line holds 4,095 bytes."""

    def test_a_line_of_5000_digits_answered_whole(self):
        t = self.term
        for env in [{"LC_ALL": "C"}, {"TERM": "dumb"}]:
            with self.subTest(env=env):
                t.tmux("clear-history")
                t.start("--exact", before="clear; ", env=env)
                t.paste(("2" * 5000 + " 2\n").encode())
                t.wait_for(lambda s: s.endswith("Enter numerator:") and t.prompts() == 3, timeout=60)
                self.assertIn("\n  answer: " + "1" * 5000 + "\n", t.screen())
                self.assertEqual(t.shown(), on_screen(transcript(["2" * 5000 + " 2"], ["--exact"])))
                t.keys("C-d")
                self.assertEqual(t.status(), 0)
                self.assertEqual(t.stty(), t.settings)

    def test_the_terminals_keys(self):
        """Backspace (a character of two bytes at once), Ctrl-W (a word, as
        the terminal takes one), Ctrl-U, Ctrl-V (the next key as it is) and
        Ctrl-R (the line again): the screen shows the lines as read."""
        t = self.term
        t.start(env={"LC_ALL": "C"})
        keys = [
            (["123", "BSpace", "4 5\t6", "BSpace", "BSpace", "7 8", "C-w"], "124 57 "),
            (["99 88", "C-u", "3 \u00bd", "BSpace", "4"], "3 4"),
            (["1.5", "C-w", "25 4.", "C-w", "C-v", "C-a"], "1.25 \x01"),
            (["5 1", "C-r", "0"], "5 10"),
        ]
        lines = []
        for typed, line in keys:
            t.wait_for(lambda s: t.waiting() == "terminal")
            for key in typed:
                t.keys(key) if key.startswith("C-") or key == "BSpace" else t.type(key)
            t.keys("Enter")
            lines.append(line)
            expected = on_screen(transcript(lines).replace("\x01", "^A"))
            t.wait_for(lambda s: t.prompts() == expected.count("Enter ") and s.endswith("Enter numerator:"))
        screen = re.sub(" +\n", "\n", t.shown())  # blanks left where characters were erased
        self.assertEqual(screen.replace("5 1^R\n", ""), expected)
        t.keys("C-d")
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.stty(), t.settings)


# The tests in parts, for ctest to run side by side (tests/CMakeLists.txt has
# a test for each part): every class of tests in one part.
PARTS = {
    "lines": ["LineEditing", "LongLines", "Characters"],
    "keys": ["Keys", "TypedAhead", "WithoutTheEditor"],
    "signals": ["Signals", "EveryByte"],
}


def classes_of_tests():
    return {name for name, value in globals().items() if isinstance(value, type)
            and issubclass(value, unittest.TestCase) and any(n.startswith("test") for n in dir(value))}


if __name__ == "__main__":
    arguments = sys.argv[1:]
    chosen = []  # the tests to run (classes, or Class.test_name), all when none
    while arguments and arguments[0].startswith("--"):
        option = arguments.pop(0)
        if option.startswith("--part="):
            parted = sorted(name for names in PARTS.values() for name in names)
            if parted != sorted(classes_of_tests()):
                sys.exit(f"line_editing.py: PARTS has {parted}, the classes of tests are {sorted(classes_of_tests())}")
            chosen += PARTS[option[len("--part="):]]
        elif option.startswith("--tests="):
            chosen += option[len("--tests="):].split(",")
        else:
            sys.exit(f"line_editing.py: unknown option {option}")
    PROGRAM = os.path.realpath(arguments[-1])
    COMMAND = arguments[:-1] + [PROGRAM]
    del sys.argv[1:]
    sys.argv += chosen
    BANNER = subprocess.run([*COMMAND, "--version"], capture_output=True, check=True, text=True).stdout + "\n"
    unittest.main(verbosity=2)
