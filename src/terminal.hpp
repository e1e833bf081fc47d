// The terminal on standard input, held in settings of the program's own while
// it reads from it (the line editor's, or those of a line read without the
// editor), and given its own settings back whenever a signal ends or stops
// the program; the signal then acts on this process alone, as it would have
// without them. A continued program in the foreground takes its settings
// back. Nothing touches the terminal while the program is in the background:
// a signal that ends a stopped program (kill %1) ends it as soon as it is
// continued, and stops it no more.
#pragma once

#include <signal.h>
#include <termios.h>

namespace kelmora::terminal {

// Takes hold of the terminal: its settings as found are remembered, and the
// handlers of the signals installed (a signal that was ignored stays
// ignored). `keys` is where keys are read, whose rest a key that interrupts
// or stops the program throws away. False when standard input is no terminal.
bool hold(int keys);

// The settings as found, and the signals' handlers as found, put back.
void release();

// The settings as found put back (when the program stops with an error).
void restore();

const termios& found();

// The settings in place now are the program's own, for a continued program
// to put back.
void noteOwn();

// Whether the program was continued (in the foreground, its own settings
// put back) since last asked; whether the window was resized.
bool takeContinued();
bool takeResized();

// While the program waits for a key: where the end of the line drawn is from
// the cursor (rows below it, and its column), for a signal that ends or stops
// the program to move the cursor there first; forgotten when the wait ends.
void noteLineEnd(int rowsBelow, int column);
void forgetLineEnd();

// Whether the program may touch the terminal: it is in the foreground (or
// the terminal is not its controlling terminal).
bool inForeground();

// The signals handled, kept out while the state they change changes.
sigset_t handled();
class Blocked {
public:
    explicit Blocked(const sigset_t& set) { sigprocmask(SIG_BLOCK, &set, &previous_); }
    ~Blocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;
    const sigset_t& previous() const { return previous_; }

private:
    sigset_t previous_;
};

}  // namespace kelmora::terminal
