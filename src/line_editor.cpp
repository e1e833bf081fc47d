#include "line_editor.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>

#include "keys.hpp"
#include "line_layout.hpp"
#include "terminal.hpp"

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
    {keys::Edit::left, L"\033a", L"kelmora-prev-char"},
    {keys::Edit::right, L"\033b", L"kelmora-next-char"},
    {keys::Edit::up, L"\033c", L"kelmora-older-line"},
    {keys::Edit::down, L"\033d", L"kelmora-newer-line"},
    {keys::Edit::home, L"\033e", L"ed-move-to-beg"},
    {keys::Edit::end, L"\033f", L"ed-move-to-end"},
    {keys::Edit::deleteNext, L"\033g", L"kelmora-delete-next-char"},
    {keys::Edit::wordLeft, L"\033h", L"ed-prev-word"},
    {keys::Edit::wordRight, L"\033i", L"em-next-word"},
    {keys::Edit::deleteWordBefore, L"\033j", L"ed-delete-prev-word"},
    {keys::Edit::deleteWordAfter, L"\033k", L"em-delete-next-word"},
};
constexpr const wchar_t* literalKey = L"\033l";  // the next pasted control character, as text
constexpr const wchar_t* runKey = L"\033m";      // text that arrived together, inserted at once

// The most text inserted at once: libedit works on the line after each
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
    {L"^U", L"vi-kill-line-prev"},
    {L"^W", L"ed-delete-prev-word"},
    {L"^I", L"ed-insert"},
    {L"^P", L"kelmora-older-line"},
    {L"^N", L"kelmora-newer-line"},
    {L"^X", L"ed-ignore"},
    {L"^@", L"ed-ignore"},
    {L"^R", L"ed-ignore"},
    {L"^B", L"kelmora-prev-char"},
    {L"^F", L"kelmora-next-char"},
    {L"^H", L"kelmora-delete-prev-char"},
    {L"^?", L"kelmora-delete-prev-char"},
    {L"^L", L"kelmora-clear-screen"},
};

bool isControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

// A character and the characters of no width after it (a combining accent,
// U+200D, U+FE0F, a Hangul vowel), which the terminal draws on it, are one to
// the cursor, Backspace and Delete, as to readline's: where the one before
// the cursor begins, and where the one after it ends.
std::size_t before(const LineInfoW* line) {
    const wchar_t* p = line->cursor;
    if (p == line->buffer) return 0;
    --p;
    while (p > line->buffer && isZeroWidth(*p))
        --p;
    return static_cast<std::size_t>(line->cursor - p);
}

std::size_t after(const LineInfoW* line) {
    const wchar_t* p = line->cursor;
    if (p == line->lastchar) return 0;
    ++p;
    while (p < line->lastchar && isZeroWidth(*p))
        ++p;
    return static_cast<std::size_t>(p - line->cursor);
}

unsigned char previousCharacter(EditLine* editor, wint_t) {
    const std::size_t n = before(el_wline(editor));
    if (n == 0) return CC_ERROR;
    el_cursor(editor, -static_cast<int>(n));
    return CC_CURSOR;
}

unsigned char nextCharacter(EditLine* editor, wint_t) {
    const std::size_t n = after(el_wline(editor));
    if (n == 0) return CC_ERROR;
    el_cursor(editor, static_cast<int>(n));
    return CC_CURSOR;
}

unsigned char deletePrevious(EditLine* editor, wint_t) {
    const std::size_t n = before(el_wline(editor));
    if (n == 0) return CC_ERROR;
    el_wdeletestr(editor, static_cast<int>(n));
    return CC_REFRESH;
}

unsigned char deleteNext(EditLine* editor, wint_t) {
    const std::size_t n = after(el_wline(editor));
    if (n == 0) return CC_ERROR;
    el_cursor(editor, static_cast<int>(n));
    el_wdeletestr(editor, static_cast<int>(n));
    return CC_REFRESH;
}

// Ctrl-D: on an empty line the end of the input, silently, as a terminal's
// own end-of-file key; elsewhere it deletes the character under the cursor.
unsigned char endOrDelete(EditLine* editor, wint_t c) {
    const LineInfoW* line = el_wline(editor);
    if (line->buffer == line->lastchar) return CC_EOF;
    return deleteNext(editor, c);
}

// The line's own functions, bound to keys above and below.
struct Function {
    const wchar_t* name;
    const wchar_t* help;
    unsigned char (*function)(EditLine*, wint_t);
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
    input_ = openInput();
    if (!terminal::hold(input_)) {
        if (input_ != STDIN_FILENO) close(input_);
        input_ = -1;
        return;
    }
    atStop(&terminal::restore);
    holding_ = true;
    // libedit edits the line; what it would draw goes nowhere (the line is
    // drawn here), so that its refresh, which misdraws a line of several
    // rows changed before its last, never reaches the terminal.
    nowhere_ = std::fopen("/dev/null", "we");
    if (nowhere_ == nullptr) return;
    editor_ = el_init_fd("kelmora", stdin, nowhere_, stderr, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
    if (editor_ == nullptr) return;
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &LineEditor::prompt);
    el_set(editor_, EL_EDITOR, "emacs");
    el_wset(editor_, EL_GETCFN, &LineEditor::readChar);
    const char* flag = nullptr;  // "yes" or "no"
    if (el_get(editor_, EL_GETTC, "xn", &flag) == 0 && flag != nullptr)
        marginWait_ = std::string_view(flag) == "yes";
    // The settings libedit puts back after each line are its editing ones too:
    // between lines the terminal neither echoes what arrives nor collects it
    // into lines, and the editor shows it when it reads it.
    el_wset(editor_, EL_SETTY, L"-x", L"-icanon", L"-echo", L"-echok", L"-echonl", L"-iexten", L"+inlcr",
            nullptr);
    // Given in wide characters, libedit keeps these names as they are; given
    // in narrow ones, it would copy them and never free the copies.
    const Function functions[] = {
        {L"kelmora-older-line", L"The line entered before the one shown", &LineEditor::olderLine},
        {L"kelmora-newer-line", L"The line entered after the one shown, or the one typed",
         &LineEditor::newerLine},
        {L"kelmora-prev-char", L"The cursor over the character before it", &previousCharacter},
        {L"kelmora-next-char", L"The cursor over the character after it", &nextCharacter},
        {L"kelmora-delete-prev-char", L"The character before the cursor erased", &deletePrevious},
        {L"kelmora-delete-next-char", L"The character under the cursor erased", &deleteNext},
        {L"kelmora-clear-screen", L"The screen cleared, the line drawn at its top", &LineEditor::clearScreen},
    };
    for (const Function& f : functions)
        el_wset(editor_, EL_ADDFN, f.name, f.help, f.function);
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
    {
        const terminal::Blocked blocked(terminal::handled());
        if (history_ != nullptr) history_wend(history_);
        if (editor_ != nullptr) {
            // The terminal's settings are put back below, without libedit's
            // flush of what was typed ahead: that stays for whoever reads next.
            el_set(editor_, EL_EDITMODE, 0);
            el_end(editor_);
        }
        if (nowhere_ != nullptr) std::fclose(nowhere_);
    }
    terminal::release();
    if (input_ != STDIN_FILENO) close(input_);
    atStop(nullptr);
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
    termios quoting = self.editing_;
    quoting.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    quoting.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | INLCR | ICRNL);
    const bool known = self.editingKnown_;
    if (known) tcsetattr(STDIN_FILENO, TCSANOW, &quoting);
    wchar_t c = 0;
    const int read = self.nextChar(c, -1);
    if (known) tcsetattr(STDIN_FILENO, TCSANOW, &self.editing_);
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

// Ctrl-L: the screen cleared (the cursor to its top left corner, and all
// erased, as xterm clears), and the prompt and the line drawn again at its
// top when the editor next waits for a key.
unsigned char LineEditor::clearScreen(EditLine* editor, wint_t) {
    LineEditor& self = of(editor);
    self.send("\033[H\033[2J");
    self.drawing_.restart();
    return CC_NORM;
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
// and the wait. Before a wait (not a look at what has come already) the line
// is drawn as it is.
int LineEditor::awaitInput(int waitMs) {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, SIGWINCH);
    sigaddset(&wake, SIGCONT);
    const terminal::Blocked blocked(wake);
    sigset_t during = blocked.previous();
    sigdelset(&during, SIGWINCH);
    sigdelset(&during, SIGCONT);
    if (!editingKnown_) noteEditing();
    for (;;) {
        catchUp();
        if (waitMs != 0) drawLine();
        const int n = readable(input_, waitMs, during);
        terminal::forgetLineEnd();
        if (n >= 0) return n > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
    }
}

// The settings libedit has just put in place for reading, for a continued
// program to put back.
void LineEditor::noteEditing() {
    const terminal::Blocked all(terminal::handled());
    editingKnown_ = tcgetattr(STDIN_FILENO, &editing_) == 0;
    if (editingKnown_) terminal::noteOwn();
}

// The window's size as the terminal has it: libedit's own, but for a width
// under 2, which libedit takes for 80 (a window one column wide is drawn in
// one column all the same).
TerminalSize LineEditor::windowSize() const {
    TerminalSize size;
    int columns = 0;
    int rows = 0;
    el_get(editor_, EL_GETTC, "co", &columns);
    el_get(editor_, EL_GETTC, "li", &rows);
    if (winsize window{}; ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col == 1) columns = 1;
    if (columns > 0) size.columns = static_cast<std::size_t>(columns);
    if (rows > 0) size.rows = static_cast<std::size_t>(rows);
    return size;
}

// The prompt and the characters from begin to end drawn, the cursor on the
// one `cursor` characters from begin.
void LineEditor::draw(const wchar_t* begin, const wchar_t* end, std::size_t cursor) {
    TerminalSize size = windowSize();
    size.marginWait = marginWait_;
    text_.assign(promptText_);
    text_.append(begin, end);
    drawn_.clear();
    drawing_.draw(text_, promptText_.size() + cursor, size, drawn_);
    send(drawn_);
}

// The line as it is, before a wait for a key: the cursor never rests between
// a character and the characters of no width on it (as after a move by a
// word); and where the end of the line is from the cursor, for a signal that
// ends or stops the program to move there first.
void LineEditor::drawLine() {
    const LineInfoW* line = el_wline(editor_);
    const std::size_t past =
        line->cursor > line->buffer && line->cursor < line->lastchar && isZeroWidth(*line->cursor)
            ? after(line)
            : 0;
    if (past > 0) el_cursor(editor_, static_cast<int>(past));
    line = el_wline(editor_);
    draw(line->buffer, line->lastchar, static_cast<std::size_t>(line->cursor - line->buffer));
    if (line->cursor != line->lastchar) {
        const std::size_t below = drawing_.endRow() - std::min(drawing_.endRow(), drawing_.cursorRow());
        terminal::noteLineEnd(static_cast<int>(std::min<std::size_t>(below, 9999)),
                              static_cast<int>(drawing_.endColumn()));
    }
}

void LineEditor::send(const std::string& text) {
    if (!text.empty()) out_.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    out_.pubsync();
}

// Before each wait for a key: after a continue, the size read again and the
// prompt and the line drawn again from the start of the cursor's row (a
// shell may have written its lines, and the cursor is then at the start of a
// new one; or nothing has, and the cursor is still in the line); after a
// resize, the line drawn again in place at the new width.
void LineEditor::catchUp() {
    if (terminal::takeContinued()) {
        terminal::takeResized();
        el_resize(editor_);
        drawn_.clear();
        drawing_.restartOnRow(drawn_);
        send(drawn_);
    } else if (terminal::takeResized()) {
        el_resize(editor_);
        drawn_.clear();
        drawing_.restartAfterResize(windowSize().columns, drawn_);
        send(drawn_);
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
    promptText_.clear();
    std::mbstate_t promptState{};
    for (std::size_t i = 0; i < prompt_.size();) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, prompt_.data() + i, prompt_.size() - i, &promptState);
        if (n == 0 || n > prompt_.size() - i) {  // no character: as a byte (the program writes none)
            promptText_ += escaped(static_cast<unsigned char>(prompt_[i]));
            promptState = {};
            ++i;
        } else {
            promptText_ += c;
            i += n;
        }
    }
    terminal::takeContinued();  // the line is drawn anew from here, at the size read now
    terminal::takeResized();
    drawing_.restart();
    editingKnown_ = false;
    recalled_ = 0;
    typing_.clear();
    int count = 0;
    const wchar_t* line = el_wgets(editor_, &count);
    if (count < 0 || readError_ != 0) {
        const int error = readError_ != 0 ? readError_ : errno;
        stop("read", error);  // the terminal's settings are put back first
    }
    // The line drawn as sent, and the cursor after it; at the end of the
    // input, the prompt alone.
    const auto sent = static_cast<std::size_t>(line != nullptr && count > 0 ? count : 0);
    const std::size_t shown = sent > 0 && line[sent - 1] == L'\n' ? sent - 1 : sent;
    const wchar_t* text = line != nullptr ? line : L"";
    draw(text, text + shown, shown);
    if (sent == 0) return traits_type::eof();
    drawn_.clear();
    drawing_.finish(drawn_);
    send(drawn_);
    remember(line, sent);
    // The line as the bytes typed: each character in the locale's encoding,
    // each escaped byte as itself.
    line_.clear();
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (std::size_t i = 0; i < sent; ++i) {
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
