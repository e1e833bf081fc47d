#include "line_editor.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>

#include "keys.hpp"

namespace kelmora {
namespace {

// Lines recalled with the up arrow; longer lines are not kept for recall.
constexpr int historySize = 500;
constexpr std::size_t longestRemembered = 1024;  // characters

// How long each further character of a key's escape sequence may take to
// arrive: the terminal sends a key's sequence at once, so an escape that
// nothing follows this soon is the Escape key alone, and a sequence left
// unfinished this long (Alt-[) is dropped; what comes later is a key of its
// own. In a bracketed paste, whose text the terminal may send in parts,
// longer; a paste whose end marker was lost ends when nothing has come for
// as long, so that it cannot change what later keys mean.
constexpr int escapeWait = 300;  // milliseconds
constexpr int pasteWait = 1000;

// What the keys read whole mean, handed to libedit as sequences of its own:
// an escape and a letter, which nothing typed can be (every escape typed is
// read here as the start of a key).
struct Binding {
    keys::Edit edit;
    const wchar_t* key;
    const wchar_t* action;
};
constexpr Binding bindings[] = {
    {keys::Edit::left, L"\033a", L"ed-prev-char"},
    {keys::Edit::right, L"\033b", L"ed-next-char"},
    {keys::Edit::up, L"\033c", L"kelmora-older-line"},
    {keys::Edit::down, L"\033d", L"kelmora-newer-line"},
    {keys::Edit::home, L"\033e", L"ed-move-to-beg"},
    {keys::Edit::end, L"\033f", L"ed-move-to-end"},
    {keys::Edit::deleteNext, L"\033g", L"ed-delete-next-char"},
    {keys::Edit::wordLeft, L"\033h", L"ed-prev-word"},
    {keys::Edit::wordRight, L"\033i", L"em-next-word"},
    {keys::Edit::deleteWordBefore, L"\033j", L"ed-delete-prev-word"},
    {keys::Edit::deleteWordAfter, L"\033k", L"em-delete-next-word"},
};
constexpr const wchar_t* literalKey = L"\033l";  // the next pasted control character, as text
constexpr const wchar_t* runKey = L"\033m";      // text that arrived together, inserted at once

// The most text inserted at once: libedit draws the line again after each
// insertion, so a long line pasted a character at a time would cost time
// that grows with the square of its length.
constexpr std::size_t longestRun = 4096;

// Keys beyond libedit's emacs defaults: Ctrl-U and Ctrl-W erase back to the
// start of the line and of the word, as a terminal's own line does; Tab is
// text; Ctrl-P and Ctrl-N recall lines as Up and Down do. Ctrl-X, which
// would wait for a second key and throw it away unless it is Ctrl-X, does
// nothing; so do Ctrl-Space (a NUL) and Ctrl-R, which would read the next
// keys as they come, a key's sequence as text: as libedit's own quoted
// insert, and as the text to search the history for.
struct Key {
    const wchar_t* keys;
    const wchar_t* action;
};
constexpr Key controlKeys[] = {
    {L"^U", L"vi-kill-line-prev"},  {L"^W", L"ed-delete-prev-word"}, {L"^I", L"ed-insert"},
    {L"^P", L"kelmora-older-line"}, {L"^N", L"kelmora-newer-line"},  {L"^X", L"ed-ignore"},
    {L"^@", L"ed-ignore"},          {L"^R", L"ed-ignore"},
};

// A byte that begins no character in the terminal's encoding (a Latin-1 é, a
// lone 0xFF) goes through the editor as a code point no character decodes
// to, a lone low surrogate, and comes out of it as the byte again; so does a
// NUL, which libedit cannot hold as itself.
constexpr wchar_t escapeBase = 0xDC00;
wchar_t escaped(unsigned char byte) { return static_cast<wchar_t>(escapeBase + byte); }
bool isEscaped(wchar_t c) { return c == escapeBase || (c >= escapeBase + 0x80 && c <= escapeBase + 0xFF); }

bool isControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

// The columns a character takes as libedit draws it: a control character,
// C1 ones included, as ^X; one it cannot print as \U+XXXX.
int visualWidth(wchar_t c) {
    if (c < 0x100 && std::iswcntrl(static_cast<wint_t>(c)) != 0) return 2;
    if (std::iswprint(static_cast<wint_t>(c)) != 0) return std::max(wcwidth(c), 0);
    return c > 0xFFFF ? 8 : 7;
}

// The screen cleared from the start of the cursor's row to its end, the
// cursor left at that start. Not with the cursor in the first column: a
// terminal may keep a screen that is cleared whole, from its top left corner,
// in its scrollback (tmux does), and the cursor is there whenever the prompt
// is on the top row, or above it, in a line taller than the window. So the
// rest of the screen is cleared from the second column, then the row whole.
void clearDown() { std::fputs("\r\033[C\033[J\r\033[K", stdout); }

// Ctrl-D: on an empty line the end of the input, silently, as a terminal's
// own end-of-file key; elsewhere it deletes the character under the cursor.
unsigned char endOrDelete(EditLine* editor, wint_t) {
    const LineInfoW* line = el_wline(editor);
    if (line->buffer == line->lastchar) return CC_EOF;
    if (line->cursor == line->lastchar) return CC_ERROR;
    el_cursor(editor, 1);
    el_wdeletestr(editor, 1);
    return CC_REFRESH;
}

// Signals, from the editor's start to its end. The editor holds the terminal
// in settings of its own; a signal that ends or stops the program gives the
// terminal its settings back first and then takes its usual course, on this
// process alone. A continued program takes the editor's settings back (a
// shell may have put its own in place, or SIGSTOP stopped it without a word)
// and draws the line again; a resized window has the line drawn again at the
// new width.
termios original;  // the terminal's settings as the program found them
termios editing;   // the editor's
volatile std::sig_atomic_t editingKnown = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t keysFd = -1;  // the terminal the keys are read from
// Where the end of the line drawn is from the cursor, while the editor waits
// for a key: the rows below the cursor's, and its column (-1: the cursor is there).
volatile std::sig_atomic_t endRowsBelow = 0;
volatile std::sig_atomic_t endColumn = -1;

void restoreTerminal() { tcsetattr(STDIN_FILENO, TCSANOW, &original); }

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

void onEnd(int signo) {
    const int saved = errno;
    dropTypedAhead(signo);
    toLineEnd();
    restoreTerminal();
    setAction(signo, SIG_DFL);
    // To this process alone; blocked until this handler returns, then it ends
    // the program.
    kill(getpid(), signo);
    errno = saved;
}

void onStop(int signo) {
    const int saved = errno;
    termios before;
    const bool known = tcgetattr(STDIN_FILENO, &before) == 0;
    dropTypedAhead(signo);
    toLineEnd();
    restoreTerminal();
    setAction(signo, SIG_DFL);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signo);
    kill(getpid(), signo);
    sigprocmask(SIG_UNBLOCK, &pending, nullptr);  // the program stops here, until it is continued
    sigprocmask(SIG_BLOCK, &pending, nullptr);
    setAction(signo, &onStop);
    if (known) tcsetattr(STDIN_FILENO, TCSANOW, &before);
    continued = 1;
    errno = saved;
}

// In the foreground again, and the terminal echoing and collecting lines
// again: someone else (a shell) had it while the program was stopped.
void onContinue(int) {
    const int saved = errno;
    termios now;
    if (editingKnown != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp() && tcgetattr(STDIN_FILENO, &now) == 0 &&
        (now.c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &editing);
        continued = 1;
    }
    errno = saved;
}

void onResize(int) { resized = 1; }

struct Handled {
    int signo;
    void (*handler)(int);
};
constexpr Handled handled[] = {
    {SIGINT, &onEnd},   {SIGQUIT, &onEnd},      {SIGHUP, &onEnd},      {SIGTERM, &onEnd},
    {SIGTSTP, &onStop}, {SIGCONT, &onContinue}, {SIGWINCH, &onResize},
};
struct sigaction found[std::size(handled)];  // the dispositions found, put back at the end
bool installed[std::size(handled)] = {};

sigset_t handledSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const Handled& h : handled)
        sigaddset(&set, h.signo);
    return set;
}

// Every handler restarts what it interrupts (a write, a change of the
// terminal's settings); the wait for a key is woken all the same (pselect).
void setAction(int signo, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handledSet();
    action.sa_flags = SA_RESTART;
    sigaction(signo, &action, nullptr);
}

// A signal that was ignored stays ignored.
void installHandlers() {
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        sigaction(handled[i].signo, nullptr, &found[i]);
        installed[i] = found[i].sa_handler != SIG_IGN;  // NOLINT(cppcoreguidelines-pro-type-union-access)
        if (installed[i]) setAction(handled[i].signo, handled[i].handler);
    }
}

void restoreHandlers() {
    for (std::size_t i = 0; i < std::size(handled); ++i)
        if (installed[i]) sigaction(handled[i].signo, &found[i], nullptr);
}

// The handlers kept out while the editor's state changes under them.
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

// The terminal opened anew, for reading without waiting in the read itself;
// standard input where that cannot be. A key that stops the program (Ctrl-Z)
// makes the terminal throw away what it holds: a read that began just before
// would go on waiting once the program is continued, and the line would not
// be drawn again before the next key.
int openInput() {
    char name[256];
    if (ttyname_r(STDIN_FILENO, name, sizeof name) != 0) return STDIN_FILENO;
    const int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && fd < FD_SETSIZE) return fd;
    if (fd >= 0) close(fd);
    return STDIN_FILENO;
}

// Whether a byte can be read from fd within waitMs milliseconds (-1: no
// limit), with these signals blocked meanwhile: pselect's result.
int readable(int fd, int waitMs, const sigset_t& during) {
    fd_set input;
    FD_ZERO(&input);
    FD_SET(fd, &input);
    timespec limit{waitMs / 1000, static_cast<long>(waitMs % 1000) * 1000000L};
    return pselect(fd + 1, &input, nullptr, nullptr, waitMs < 0 ? nullptr : &limit, &during);
}

}  // namespace

LineEditor::LineEditor(OutBuf& out) : out_(out) {
    if (tcgetattr(STDIN_FILENO, &original) != 0) return;
    input_ = openInput();
    keysFd = input_;
    installHandlers();
    atStop(&restoreTerminal);
    holding_ = true;
    editor_ = el_init("kelmora", stdin, stdout, stderr);
    if (editor_ == nullptr) return;
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &LineEditor::prompt);
    el_set(editor_, EL_EDITOR, "emacs");
    el_wset(editor_, EL_GETCFN, &LineEditor::readChar);
    // The settings libedit puts back after each line are its editing ones too:
    // between lines the terminal neither echoes what arrives nor collects it
    // into lines, and the editor shows it when it reads it.
    el_wset(editor_, EL_SETTY, L"-x", L"-icanon", L"-echo", L"-echok", L"-echonl", L"-iexten", L"+inlcr",
            nullptr);
    // Given in wide characters, libedit keeps these names as they are; given
    // in narrow ones, it would copy them and never free the copies.
    el_wset(editor_, EL_ADDFN, L"kelmora-older-line", L"The line entered before the one shown",
            &LineEditor::olderLine);
    el_wset(editor_, EL_ADDFN, L"kelmora-newer-line",
            L"The line entered after the one shown, or the one typed", &LineEditor::newerLine);
    for (const Key& k : controlKeys)
        el_wset(editor_, EL_BIND, k.keys, k.action, nullptr);
    // A digit is always text, never part of a count for the next key; emacs
    // mode's Meta and a digit (such a count) are gone, though no escape
    // reaches libedit but in the sequences bound below.
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
        const wchar_t key[] = {digit, L'\0'};
        el_wset(editor_, EL_BIND, key, L"ed-insert", nullptr);
        const wchar_t meta[] = {keys::escape, digit, L'\0'};
        el_wset(editor_, EL_BIND, L"-r", meta, nullptr);
    }
    // Every character from 0x80 to 0xFF is text: emacs mode would take those
    // below 0xA0 (and any the locale does not call printable) as Meta keys.
    for (wchar_t c = 0x80; c <= 0xFF; ++c) {
        const wchar_t key[] = {c, L'\0'};
        el_wset(editor_, EL_BIND, key, L"ed-insert", nullptr);
    }
    el_wset(editor_, EL_ADDFN, L"kelmora-end-or-delete", L"End of input on an empty line, else delete",
            &endOrDelete);
    el_wset(editor_, EL_BIND, L"^D", L"kelmora-end-or-delete", nullptr);
    el_wset(editor_, EL_ADDFN, L"kelmora-quoted-insert", L"The next character typed, as text",
            &LineEditor::quotedInsert);
    el_wset(editor_, EL_BIND, L"^V", L"kelmora-quoted-insert", nullptr);
    el_wset(editor_, EL_ADDFN, L"kelmora-insert-literal", L"A pasted control character, as text",
            &LineEditor::insertLiteral);
    el_wset(editor_, EL_BIND, literalKey, L"kelmora-insert-literal", nullptr);
    el_wset(editor_, EL_ADDFN, L"kelmora-insert-run", L"Text that arrived together, at once",
            &LineEditor::insertRun);
    el_wset(editor_, EL_BIND, runKey, L"kelmora-insert-run", nullptr);
    for (const Binding& b : bindings)
        el_wset(editor_, EL_BIND, b.key, b.action, nullptr);
    history_ = history_winit();
    if (history_ != nullptr) {
        HistEventW event;
        history_w(history_, &event, H_SETSIZE, historySize);
        history_w(history_, &event, H_SETUNIQUE, 1);
        el_wset(editor_, EL_HIST, history_w, history_);
    }
}

LineEditor::~LineEditor() {
    if (!holding_) return;
    const Blocked blocked(handledSet());
    if (history_ != nullptr) history_wend(history_);
    if (editor_ != nullptr) {
        // The terminal's settings are put back below, without libedit's
        // flush of what was typed ahead: that stays for whoever reads next.
        el_set(editor_, EL_EDITMODE, 0);
        el_end(editor_);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &original);  // at once, not after output held back (Ctrl-S)
    if (input_ != STDIN_FILENO) close(input_);
    atStop(nullptr);
    restoreHandlers();
    editingKnown = 0;
    keysFd = -1;
    endColumn = -1;
}

LineEditor& LineEditor::of(EditLine* editor) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return *static_cast<LineEditor*>(self);
}

char* LineEditor::prompt(EditLine* editor) { return of(editor).prompt_.data(); }

int LineEditor::readChar(EditLine* editor, wchar_t* c) { return of(editor).nextKey(*c); }

// Ctrl-V: the next character typed goes into the line as it is, as with the
// terminal's own Ctrl-V: Ctrl-C, Ctrl-S, Enter and NUL included.
unsigned char LineEditor::quotedInsert(EditLine* editor, wint_t) {
    LineEditor& self = of(editor);
    termios quoting = editing;
    quoting.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    quoting.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | INLCR | ICRNL);
    const bool known = self.editingKnown_;
    if (known) tcsetattr(STDIN_FILENO, TCSANOW, &quoting);
    wchar_t c = 0;
    const int read = self.nextChar(c, -1);
    if (known) tcsetattr(STDIN_FILENO, TCSANOW, &editing);
    if (read != 1) return CC_EOF;
    self.insert(c);
    return CC_REFRESH;
}

// Up and Down (Ctrl-P, Ctrl-N): the lines entered earlier, newest first, and
// back down to the line being typed, as it was left; Down on that line does
// nothing, and Up on the oldest.
unsigned char LineEditor::olderLine(EditLine* editor, wint_t) {
    LineEditor& self = of(editor);
    return self.recall(self.recalled_ + 1);
}

unsigned char LineEditor::newerLine(EditLine* editor, wint_t) {
    LineEditor& self = of(editor);
    return self.recalled_ == 0 ? CC_NORM : self.recall(self.recalled_ - 1);
}

// The line shown replaced by the nth line back (0: the line being typed).
unsigned char LineEditor::recall(std::size_t n) {
    const wchar_t* text = typing_.c_str();
    if (n > 0) {
        HistEventW event;
        if (history_ == nullptr || history_w(history_, &event, H_FIRST) != 0) return CC_NORM;
        for (std::size_t i = 1; i < n; ++i)
            if (history_w(history_, &event, H_NEXT) != 0) return CC_NORM;  // no line that far back
        text = event.str;
    }
    const LineInfoW* line = el_wline(editor_);
    if (recalled_ == 0) typing_.assign(line->buffer, line->lastchar);
    const auto length = static_cast<int>(line->lastchar - line->buffer);
    el_cursor(editor_, static_cast<int>(line->lastchar - line->cursor));
    el_wdeletestr(editor_, length);
    recalled_ = n;
    if (*text != L'\0' && el_winsertstr(editor_, text) != 0) return CC_ERROR;
    return CC_REFRESH;
}

unsigned char LineEditor::insertLiteral(EditLine* editor, wint_t) {
    LineEditor& self = of(editor);
    if (self.literals_.empty()) return CC_ERROR;
    self.insert(self.literals_.front());
    self.literals_.erase(0, 1);
    return CC_REFRESH;
}

unsigned char LineEditor::insertRun(EditLine* editor, wint_t) {
    LineEditor& self = of(editor);
    if (self.run_.empty()) return CC_ERROR;
    const int failed = el_winsertstr(editor, self.run_.c_str());
    self.run_.clear();
    return failed != 0 ? CC_ERROR : CC_REFRESH;
}

// The character c and the text that has arrived right after it, up to the
// next character that is no text (read again next), gathered to be inserted
// at once; false when nothing came with it.
bool LineEditor::gatherRun(wchar_t c) {
    run_.assign(1, c);
    wchar_t next = 0;
    while (run_.size() < longestRun && nextChar(next, 0) == 1) {  // what has come, without waiting
        if (isControl(next)) {                                    // an escape too
            again_ = next;
            hasAgain_ = true;
            break;
        }
        run_ += next;
    }
    if (run_.size() > 1) return true;
    run_.clear();
    return false;
}

void LineEditor::insert(wchar_t c) {
    const wchar_t text[] = {c == L'\0' ? escaped(0) : c, L'\0'};
    el_winsertstr(editor_, text);
}

void LineEditor::literal(wchar_t c) {
    if (isControl(c)) {
        literals_ += c;
        queue_ += literalKey;
    } else {
        queue_ += c;
    }
}

// The next key, as libedit is to read it: a character typed; for a key sent
// as an escape sequence, read whole, the editor's own sequence for what it
// does, or nothing; in a bracketed paste, every character as text (a line end
// still ends the line), until its end marker or until nothing comes for a
// while. 1 for a character, 0 at the end of the input, -1 on an error.
int LineEditor::nextKey(wchar_t& c) {
    for (;;) {
        if (!queue_.empty()) {
            c = queue_.front();
            queue_.erase(0, 1);
            return 1;
        }
        const int read = nextChar(c, pasting_ ? pasteWait : -1);
        if (read == -2) {  // a paste whose end marker never came
            pasting_ = false;
            continue;
        }
        if (read != 1) return read;
        if (c == keys::escape) {
            std::wstring sequence(1, c);
            keys::Meaning meaning;
            if (readSequence(sequence, meaning) < 0) return -1;
            take(sequence, meaning);
        } else if (pasting_ && isControl(c) && c != L'\r' && c != L'\n' && c != L'\t') {
            literal(c);
        } else if (!isControl(c) && gatherRun(c)) {
            queue_ += runKey;
        } else {
            return 1;
        }
    }
}

// The rest of a key's escape sequence, after its escape: read until it is
// whole, or until nothing more comes in time (then it means nothing); a
// character that cannot continue it is read again as the next key. 1, or -1
// on an error.
int LineEditor::readSequence(std::wstring& sequence, keys::Meaning& meaning) {
    keys::Progress progress = keys::Progress::more;
    while (progress == keys::Progress::more) {
        wchar_t next = 0;
        const int read = nextChar(next, pasting_ ? pasteWait : escapeWait);
        if (read == -1) return -1;
        if (read != 1) break;  // nothing more in time, or the end of the input: the key is what came
        sequence += next;
        // A terminal's string, however long, is kept as its start and its
        // last character, all that decides its progress and meaning.
        if (sequence.size() > 8 && keys::isString(sequence)) sequence.erase(4, sequence.size() - 5);
        progress = keys::progress(sequence);
        if (progress == keys::Progress::broken) {
            sequence.pop_back();
            again_ = next;
            hasAgain_ = true;
        }
    }
    meaning = progress == keys::Progress::complete ? keys::meaning(sequence) : keys::Meaning{};
    return 1;
}

// What a key read whole does: in a paste, its characters are text (but for
// the paste's end marker); otherwise its editing job, handed to libedit.
void LineEditor::take(const std::wstring& sequence, const keys::Meaning& meaning) {
    if (pasting_) {
        if (meaning.edit == keys::Edit::pasteEnd) {
            pasting_ = false;
            return;
        }
        for (const wchar_t s : sequence)
            literal(s);
        return;
    }
    switch (meaning.edit) {
        case keys::Edit::none:
        case keys::Edit::pasteEnd:
            return;
        case keys::Edit::pasteStart:
            pasting_ = true;
            return;
        case keys::Edit::enter:
            queue_ += L'\r';
            return;
        case keys::Edit::text:
            queue_ += meaning.text;
            return;
        default:
            for (const Binding& b : bindings)
                if (b.edit == meaning.edit) queue_ += b.key;
            return;
    }
}

// The next character typed, a byte at a time from the terminal: the bytes of
// a character in the locale's encoding, or one byte that begins none,
// escaped. 1 for a character, 0 at the end of the input, -1 on an error, -2
// when nothing came within waitMs milliseconds (-1 to wait as long as it
// takes).
int LineEditor::nextChar(wchar_t& c, int waitMs) {
    if (hasAgain_) {
        hasAgain_ = false;
        c = again_;
        return 1;
    }
    for (;;) {
        if (decoded(c)) return 1;
        if (inputEnded_) return 0;
        const int waited = awaitInput(waitMs);
        if (waited < 0) {
            readError_ = errno;
            return -1;
        }
        if (waited == 0) return -2;
        const ssize_t n = ::read(input_, pending_ + pendingCount_, 1);
        if (n == 1) {
            ++pendingCount_;
        } else if (n == 0) {
            inputEnded_ = true;
        } else if (errno != EINTR && errno != EAGAIN) {
            readError_ = errno;
            return -1;
        }
    }
}

// The bytes read so far as a character, taken from them, if they make one:
// a character of the locale's encoding, or an escaped byte that begins none
// (or an incomplete one at the end of the input).
bool LineEditor::decoded(wchar_t& c) {
    if (pendingCount_ == 0) return false;
    std::mbstate_t state{};
    wchar_t decoded = 0;
    const std::size_t n =
        std::mbrtowc(&decoded, reinterpret_cast<const char*>(pending_),  // NOLINT: bytes as chars
                     pendingCount_, &state);
    const bool incomplete = n == static_cast<std::size_t>(-2);
    if (incomplete && !inputEnded_ && pendingCount_ < sizeof pending_) return false;
    std::size_t used = 1;
    if (incomplete || n == static_cast<std::size_t>(-1)) {
        decoded = escaped(pending_[0]);
    } else if (n > 0) {
        used = n;
    }
    pendingCount_ -= used;
    for (std::size_t i = 0; i < pendingCount_; ++i)
        pending_[i] = pending_[i + used];
    c = decoded;
    return true;
}

// Waits until a byte can be read: 1 then, 0 when waitMs milliseconds passed
// first (-1: no limit), -1 on an error. A resize or a continue that came
// before, or comes during the wait, is acted on first: the signals are let
// in only within the wait itself (pselect), so none comes between the look
// and the wait.
int LineEditor::awaitInput(int waitMs) {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, SIGWINCH);
    sigaddset(&wake, SIGCONT);
    const Blocked blocked(wake);
    sigset_t during = blocked.previous();
    sigdelset(&during, SIGWINCH);
    sigdelset(&during, SIGCONT);
    if (!editingKnown_) noteEditing();
    for (;;) {
        catchUp();
        if (waitMs != 0) noteLineEnd();  // not for a look at what has come already
        const int n = readable(input_, waitMs, during);
        endColumn = -1;
        if (n >= 0) return n > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
    }
}

// The settings libedit has just put in place for reading, for a continued
// program to put back.
void LineEditor::noteEditing() {
    const Blocked all(handledSet());
    editingKnown_ = tcgetattr(STDIN_FILENO, &editing) == 0;
    editingKnown = editingKnown_ ? 1 : 0;
}

// Where the prompt and the line up to `end` leave the cursor, as libedit lays
// them out on a terminal `width` columns wide: its row (0 is the prompt's)
// and column.
struct Place {
    std::size_t row = 0;
    std::size_t column = 0;
};

Place placeOf(const std::string& prompt, const wchar_t* begin, const wchar_t* end, std::size_t width) {
    Place p;
    const auto advance = [&](std::size_t columns) {
        p.column += columns;
        if (p.column >= width) {
            p.column -= width;
            ++p.row;
        }
    };
    for (std::size_t i = 0; i < prompt.size(); ++i)
        advance(1);
    for (const wchar_t* c = begin; c < end; ++c) {
        if (*c == L'\t') {
            advance((p.column | 7U) + 1 - p.column);  // to the next tab stop
        } else if (*c == L'\n') {
            p.column = 0;
            ++p.row;
        } else {
            if (wcwidth(*c) > 1 && p.column + static_cast<std::size_t>(wcwidth(*c)) > width) {
                p.column = 0;  // a wide character that did not fit, moved to the next row
                ++p.row;
            }
            advance(static_cast<std::size_t>(visualWidth(*c)));
        }
    }
    return p;
}

// After a resize: the cursor back at the start of the prompt, and the screen
// cleared from there. The terminal has rewrapped the rows the prompt and the
// line take to the new width, as terminals do (tmux, VTE, kitty, konsole):
// the cursor's row among them follows from the cells before it, counted as
// libedit laid them out at the old width.
void LineEditor::toLineStart(int oldWidth) {
    int newWidth = 0;
    el_get(editor_, EL_GETTC, "co", &newWidth);
    if (oldWidth <= 0 || newWidth <= 0) return;
    const auto width = static_cast<std::size_t>(oldWidth);
    const LineInfoW* line = el_wline(editor_);
    const Place cursor = placeOf(prompt_, line->buffer, line->cursor, width);
    const std::size_t rows = (cursor.row * width + cursor.column) / static_cast<std::size_t>(newWidth);
    std::fputc('\r', stdout);
    if (rows > 0) std::fprintf(stdout, "\033[%zuA", rows);
    clearDown();
}

// Where the end of the line drawn is from the cursor, for a signal that ends
// or stops the program to move there first.
void LineEditor::noteLineEnd() {
    int width = 0;
    el_get(editor_, EL_GETTC, "co", &width);
    const LineInfoW* line = el_wline(editor_);
    if (width <= 0 || line->cursor == line->lastchar) return;
    const auto columns = static_cast<std::size_t>(width);
    const Place end = placeOf(prompt_, line->buffer, line->lastchar, columns);
    const Place cursor = placeOf(prompt_, line->buffer, line->cursor, columns);
    endRowsBelow = static_cast<std::sig_atomic_t>(std::min<std::size_t>(end.row - cursor.row, 9999));
    endColumn = static_cast<std::sig_atomic_t>(end.column);
}

// Before each wait for a key: after a continue, the size read again and the
// prompt and the line drawn again from the start of the cursor's row (a
// shell may have written its lines, and the cursor is then at the start of a
// new one; or nothing has, and the cursor is still in the line); after a
// resize, the line drawn again in place at the new width.
void LineEditor::catchUp() {
    if (continued != 0) {
        continued = 0;
        resized = 0;
        el_resize(editor_);
        clearDown();
        el_wset(editor_, EL_REFRESH);
    } else if (resized != 0) {
        resized = 0;
        int oldWidth = 0;
        el_get(editor_, EL_GETTC, "co", &oldWidth);
        el_resize(editor_);
        toLineStart(oldWidth);
        el_wset(editor_, EL_REFRESH);
    }
}

void LineEditor::remember(const wchar_t* line, std::size_t size) {
    std::wstring entry(line, size);
    while (!entry.empty() && (entry.back() == L'\n' || entry.back() == L'\r'))
        entry.pop_back();
    if (history_ == nullptr || entry.size() > longestRemembered ||
        entry.find_first_not_of(L" \t") == std::wstring::npos)
        return;
    HistEventW event;
    history_w(history_, &event, H_ENTER, entry.c_str());
}

LineEditor::int_type LineEditor::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (editor_ == nullptr) return traits_type::eof();
    // The prompt leaves the output for the editor; whatever came before
    // it goes out first.
    out_.takeLine(prompt_);
    if (out_.pubsync() != 0) return traits_type::eof();
    int count = 0;
    {
        const Blocked blocked(handledSet());
        continued = 0;  // libedit reads the size and draws the prompt anew
        resized = 0;
    }
    editingKnown_ = false;
    recalled_ = 0;
    typing_.clear();
    const wchar_t* line = el_wgets(editor_, &count);
    if (count < 0 || readError_ != 0) {
        const int error = readError_ != 0 ? readError_ : errno;
        stop("read", error);  // the terminal's settings are put back first
    }
    if (line == nullptr || count == 0) return traits_type::eof();
    remember(line, static_cast<std::size_t>(count));
    // The line as the bytes typed: each character in the locale's encoding,
    // each escaped byte as itself.
    line_.clear();
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (int i = 0; i < count; ++i) {
        if (isEscaped(line[i])) {
            line_ += static_cast<char>(line[i] - escapeBase);
        } else if (const std::size_t n = std::wcrtomb(bytes, line[i], &state);
                   n != static_cast<std::size_t>(-1)) {
            line_.append(bytes, n);  // always: every character came from the same encoding
        }
    }
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
}

}  // namespace kelmora
