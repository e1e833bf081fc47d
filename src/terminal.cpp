#include "terminal.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <iterator>

namespace kelmora::terminal {
namespace {

termios original;  // the terminal's settings as the program found them
termios own;       // the program's
volatile std::sig_atomic_t holding = 0;
volatile std::sig_atomic_t ownKnown = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t keysFd = -1;  // the terminal the keys are read from
volatile std::sig_atomic_t endRowsBelow = 0;
volatile std::sig_atomic_t endColumn = -1;  // -1: the cursor is at the end

void putBack() { tcsetattr(STDIN_FILENO, TCSANOW, &original); }

// After a key that interrupts or stops the program (Ctrl-C, Ctrl-\, Ctrl-Z),
// or the signal it sends: what came after it is thrown away, as the terminal
// threw away what came before it. Such a key in a paste acts when it
// arrives, before the program reads anything; the rest of the paste, which
// the terminal may send in parts, is thrown away as it comes, until nothing
// has come for a moment, so that it is no command for a shell.
constexpr int quietMs = 150;
constexpr long longestDrainMs = 2000;

long msSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

void dropTypedAhead(int signo) {
    if (signo != SIGINT && signo != SIGQUIT && signo != SIGTSTP) return;
    tcflush(STDIN_FILENO, TCIFLUSH);
    if (keysFd < 0) return;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pollfd keys{static_cast<int>(keysFd), POLLIN, 0};
    while (msSince(start) < longestDrainMs) {
        const int n = poll(&keys, 1, quietMs);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || (keys.revents & POLLIN) == 0) return;  // quiet, or the terminal gone
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}

// A control sequence ESC [ n `final`, for n > 0, put at text[size]: a signal
// handler's own formatting, with no library call that may allocate.
std::size_t putMove(char* text, std::size_t size, int n, char final) {
    if (n <= 0) return size;
    char digits[8];
    std::size_t count = 0;
    for (; n > 0 && count < sizeof digits; n /= 10)
        digits[count++] = static_cast<char>('0' + n % 10);
    text[size++] = '\033';
    text[size++] = '[';
    while (count > 0)
        text[size++] = digits[--count];
    text[size++] = final;
    return size;
}

// The cursor moved to the end of the line, so that what a shell writes next
// (its prompt, "Stopped", "Terminated") comes after the line, not over it.
void toLineEnd() {
    const int column = endColumn;
    if (column < 0) return;
    char text[32];
    std::size_t size = putMove(text, 0, endRowsBelow, 'B');  // down
    text[size++] = '\r';
    size = putMove(text, size, column, 'C');  // right
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, text, size);
}

void setAction(int signo, void (*handler)(int));

// In the foreground: the rest of what was typed thrown away, the cursor to
// the line's end, the settings put back. In the background none of that,
// which would stop the program for the terminal: the settings were put back
// when it stopped.
void leave(int signo) {
    if (!inForeground()) return;
    dropTypedAhead(signo);
    toLineEnd();
    putBack();
}

void onEnd(int signo) {
    const int saved = errno;
    leave(signo);
    setAction(signo, SIG_DFL);
    // To this process alone; blocked until this handler returns, then it ends
    // the program.
    kill(getpid(), signo);
    errno = saved;
}

void onStop(int signo) {
    const int saved = errno;
    termios before;
    const bool known = inForeground() && tcgetattr(STDIN_FILENO, &before) == 0;
    leave(signo);
    setAction(signo, SIG_DFL);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signo);
    kill(getpid(), signo);
    sigprocmask(SIG_UNBLOCK, &pending, nullptr);  // the program stops here, until it is continued
    sigprocmask(SIG_BLOCK, &pending, nullptr);
    setAction(signo, &onStop);
    // Continued in the background (bg, or kill %1, whose signal then ends the
    // program), the settings wait for the foreground (onContinue).
    if (known && inForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &before);
    continued = 1;
    errno = saved;
}

// In the foreground again, and the terminal echoing and collecting lines
// again: someone else (a shell) had it while the program was stopped.
void onContinue(int) {
    const int saved = errno;
    termios now;
    if (ownKnown != 0 && inForeground() && tcgetattr(STDIN_FILENO, &now) == 0 &&
        (now.c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &own);
        continued = 1;
    }
    errno = saved;
}

void onResize(int) { resized = 1; }

struct Handled {
    int signo;
    void (*handler)(int);
};
constexpr Handled handlers[] = {
    {SIGINT, &onEnd},   {SIGQUIT, &onEnd},      {SIGHUP, &onEnd},      {SIGTERM, &onEnd},
    {SIGTSTP, &onStop}, {SIGCONT, &onContinue}, {SIGWINCH, &onResize},
};
struct sigaction dispositions[std::size(handlers)];  // the dispositions found, put back at the end
bool installed[std::size(handlers)] = {};

// Every handler restarts what it interrupts (a write, a change of the
// terminal's settings); a wait for a key is woken all the same (pselect).
void setAction(int signo, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled();
    action.sa_flags = SA_RESTART;
    sigaction(signo, &action, nullptr);
}

}  // namespace

sigset_t handled() {
    sigset_t set;
    sigemptyset(&set);
    for (const Handled& h : handlers)
        sigaddset(&set, h.signo);
    return set;
}

bool inForeground() {
    const pid_t group = tcgetpgrp(STDIN_FILENO);
    return group < 0 || group == getpgrp();
}

bool hold(int keys) {
    if (tcgetattr(STDIN_FILENO, &original) != 0) return false;
    keysFd = keys;
    for (std::size_t i = 0; i < std::size(handlers); ++i) {
        sigaction(handlers[i].signo, nullptr, &dispositions[i]);
        installed[i] =
            dispositions[i].sa_handler != SIG_IGN;  // NOLINT(cppcoreguidelines-pro-type-union-access)
        if (installed[i]) setAction(handlers[i].signo, handlers[i].handler);
    }
    holding = 1;
    return true;
}

void release() {
    if (holding == 0) return;
    const Blocked blocked(handled());
    putBack();  // at once, not after output held back (Ctrl-S)
    for (std::size_t i = 0; i < std::size(handlers); ++i)
        if (installed[i]) sigaction(handlers[i].signo, &dispositions[i], nullptr);
    holding = 0;
    ownKnown = 0;
    keysFd = -1;
    endColumn = -1;
}

void restore() {
    if (holding != 0) putBack();
}

const termios& found() { return original; }

void noteOwn() {
    const Blocked blocked(handled());
    ownKnown = tcgetattr(STDIN_FILENO, &own) == 0 ? 1 : 0;
}

// (Looked at before each read of a key: cleared with the signals kept out
// only when set.)
bool takeContinued() {
    if (continued == 0) return false;
    const Blocked blocked(handled());
    continued = 0;
    return true;
}

bool takeResized() {
    if (resized == 0) return false;
    const Blocked blocked(handled());
    resized = 0;
    return true;
}

void noteLineEnd(int rowsBelow, int column) {
    endColumn = -1;  // not to be used half changed
    endRowsBelow = rowsBelow;
    endColumn = column;
}

void forgetLineEnd() { endColumn = -1; }

}  // namespace kelmora::terminal
