#include "line_editor.hpp"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>

namespace kelmora {
namespace {

// Lines recalled with the up arrow; longer lines are not kept for recall.
constexpr int historySize = 500;
constexpr std::size_t longestRemembered = 1024;  // characters

// The keys beyond libedit's emacs defaults that a person expects of a
// terminal line: Ctrl-U and Ctrl-W erase back to the start of the line and
// of the word, and Home, End and Delete as the usual terminals send them.
struct Key {
    const wchar_t* keys;
    const wchar_t* action;
};
constexpr Key keys[] = {
    {L"^U", L"vi-kill-line-prev"},   {L"^W", L"ed-delete-prev-word"},      {L"\033[1~", L"ed-move-to-beg"},
    {L"\033[7~", L"ed-move-to-beg"}, {L"\033[H", L"ed-move-to-beg"},       {L"\033OH", L"ed-move-to-beg"},
    {L"\033[4~", L"ed-move-to-end"}, {L"\033[8~", L"ed-move-to-end"},      {L"\033[F", L"ed-move-to-end"},
    {L"\033OF", L"ed-move-to-end"},  {L"\033[3~", L"ed-delete-next-char"},
};

// A byte that begins no character in the terminal's encoding (a Latin-1 é, a
// lone 0xFF) goes through the editor as a code point no character decodes
// to, a lone low surrogate, and comes out of it as the byte again.
constexpr wchar_t escapeBase = 0xDC00;
wchar_t escaped(unsigned char byte) { return static_cast<wchar_t>(escapeBase + byte); }
bool isEscaped(wchar_t c) { return c >= escapeBase + 0x80 && c <= escapeBase + 0xFF; }

// The columns a character takes on the screen as the editor shows it: a
// control character as ^X, one it cannot print as \U+XXXX.
int columnsOf(wchar_t c) {
    if (c < 0x20 || c == 0x7F) return 2;
    if (std::iswprint(static_cast<wint_t>(c)) == 0) return c > 0xFFFF ? 8 : 7;
    return std::max(wcwidth(c), 0);
}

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

// Signals while a line is edited. The editor holds the terminal in settings
// of its own (no echo, a key at a time); a signal that ends or stops the
// program gives the terminal its settings back first and then takes its
// usual course, on this process alone. A signal that continues the program
// or resizes its window makes the editor draw the line again.
termios original;  // the terminal's settings as the program found them
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;

void setAction(int signo, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
}

void onEnd(int signo) {
    const int saved = errno;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &original);
    setAction(signo, SIG_DFL);
    // To this process alone; blocked until this handler returns, then it ends
    // the program.
    kill(getpid(), signo);
    errno = saved;
}

void onStop(int signo) {
    const int saved = errno;
    termios editing;
    const bool known = tcgetattr(STDIN_FILENO, &editing) == 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &original);
    setAction(signo, SIG_DFL);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signo);
    kill(getpid(), signo);
    sigprocmask(SIG_UNBLOCK, &pending, nullptr);  // the program stops here, until it is continued
    sigprocmask(SIG_BLOCK, &pending, nullptr);
    setAction(signo, &onStop);
    if (known) tcsetattr(STDIN_FILENO, TCSADRAIN, &editing);
    continued = 1;
    errno = saved;
}

void onContinue(int) { continued = 1; }
void onResize(int) { resized = 1; }

struct Handled {
    int signo;
    void (*handler)(int);
};
constexpr Handled handled[] = {
    {SIGINT, &onEnd},   {SIGQUIT, &onEnd},      {SIGHUP, &onEnd},      {SIGTERM, &onEnd},
    {SIGTSTP, &onStop}, {SIGCONT, &onContinue}, {SIGWINCH, &onResize},
};

// The handlers above, in place while one line is edited; the dispositions
// found are put back afterwards. A signal that was ignored stays ignored. No
// handler restarts a read, so a signal wakes the editor's wait for a key.
class EditingSignals {
public:
    EditingSignals() {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        for (const Handled& h : handled)
            sigaddset(&action.sa_mask, h.signo);
        for (std::size_t i = 0; i < std::size(handled); ++i) {
            sigaction(handled[i].signo, nullptr, &saved_[i]);
            installed_[i] =
                saved_[i].sa_handler != SIG_IGN;  // NOLINT(cppcoreguidelines-pro-type-union-access)
            action.sa_handler = handled[i].handler;
            if (installed_[i]) sigaction(handled[i].signo, &action, nullptr);
        }
    }
    ~EditingSignals() {
        for (std::size_t i = 0; i < std::size(handled); ++i)
            if (installed_[i]) sigaction(handled[i].signo, &saved_[i], nullptr);
    }
    EditingSignals(const EditingSignals&) = delete;
    EditingSignals& operator=(const EditingSignals&) = delete;

private:
    struct sigaction saved_[std::size(handled)]{};
    bool installed_[std::size(handled)] = {};
};

}  // namespace

LineEditor::LineEditor(OutBuf& out) : out_(out) {
    if (tcgetattr(STDIN_FILENO, &original) != 0) return;
    editor_ = el_init("kelmora", stdin, stdout, stderr);
    if (editor_ == nullptr) return;
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &LineEditor::prompt);
    el_set(editor_, EL_EDITOR, "emacs");
    el_wset(editor_, EL_GETCFN, &LineEditor::readChar);
    for (const Key& k : keys)
        el_wset(editor_, EL_BIND, k.keys, k.action, nullptr);
    // Every character from 0x80 to 0xFF is text: emacs mode would take those
    // below 0xA0 (and any the locale does not call printable) as Meta keys.
    for (wchar_t c = 0x80; c <= 0xFF; ++c) {
        const wchar_t key[] = {c, L'\0'};
        el_wset(editor_, EL_BIND, key, L"ed-insert", nullptr);
    }
    // Given in wide characters, libedit keeps these names as they are; given
    // in narrow ones, it would copy them and never free the copies.
    el_wset(editor_, EL_ADDFN, L"kelmora-end-or-delete", L"End of input on an empty line, else delete",
            &endOrDelete);
    el_wset(editor_, EL_BIND, L"^D", L"kelmora-end-or-delete", nullptr);
    history_ = history_winit();
    if (history_ != nullptr) {
        HistEventW event;
        history_w(history_, &event, H_SETSIZE, historySize);
        history_w(history_, &event, H_SETUNIQUE, 1);
        el_wset(editor_, EL_HIST, history_w, history_);
    }
}

LineEditor::~LineEditor() {
    if (history_ != nullptr) history_wend(history_);
    if (editor_ != nullptr) el_end(editor_);
}

char* LineEditor::prompt(EditLine* editor) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return static_cast<LineEditor*>(self)->prompt_.data();
}

int LineEditor::readChar(EditLine* editor, wchar_t* c) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return static_cast<LineEditor*>(self)->nextChar(*c);
}

// The next character typed, a byte at a time from the terminal: the bytes of
// a character in the locale's encoding, or one byte that begins none,
// escaped. 1 for a character, 0 at the end of the input, -1 on an error.
int LineEditor::nextChar(wchar_t& c) {
    for (;;) {
        if (pendingCount_ > 0) {
            std::mbstate_t state{};
            wchar_t decoded = 0;
            const std::size_t n =
                std::mbrtowc(&decoded, reinterpret_cast<const char*>(pending_),  // NOLINT: bytes as chars
                             pendingCount_, &state);
            const bool incomplete = n == static_cast<std::size_t>(-2);
            if (!incomplete || inputEnded_ || pendingCount_ == sizeof pending_) {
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
                return 1;
            }
        }
        if (inputEnded_) return 0;
        const ssize_t n = ::read(STDIN_FILENO, pending_ + pendingCount_, 1);
        if (n == 1) {
            ++pendingCount_;
        } else if (n == 0) {
            inputEnded_ = true;
        } else if (errno == EINTR) {
            catchUp();
        } else {
            return -1;
        }
    }
}

// After the window's width changed: the cursor back at the start of the
// prompt, and the screen cleared from there. The terminal has rewrapped the
// rows the prompt and the line take to the new width, as terminals do (tmux,
// VTE, kitty, konsole): the cursor's row among them follows from the new
// width and the columns before it.
void LineEditor::toLineStart() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return;
    const LineInfoW* line = el_wline(editor_);
    std::size_t before = prompt_.size();
    for (const wchar_t* c = line->buffer; c < line->cursor; ++c)
        before += static_cast<std::size_t>(columnsOf(*c));
    const std::size_t rows = before / size.ws_col;
    std::fputc('\r', stdout);
    if (rows > 0) std::fprintf(stdout, "\033[%zuA", rows);
    std::fputs("\033[J", stdout);
}

// After a signal woke the wait for a key: the window's new size taken, and
// the prompt and the line drawn again after a resize or a stop.
void LineEditor::catchUp() {
    bool redraw = false;
    if (resized != 0) {
        resized = 0;
        el_resize(editor_);
        toLineStart();
        redraw = true;
    }
    if (continued != 0) {
        continued = 0;
        redraw = true;
    }
    if (redraw) el_wset(editor_, EL_REFRESH);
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
    // The prompt leaves the output for the editor; whatever came before
    // it goes out first.
    out_.takeLine(prompt_);
    if (out_.pubsync() != 0) return traits_type::eof();
    int count = 0;
    const wchar_t* line = nullptr;
    {
        continued = 0;
        resized = 0;
        const EditingSignals signals;
        line = el_wgets(editor_, &count);
    }
    if (count < 0) {
        const int error = errno;
        el_end(editor_);
        editor_ = nullptr;
        stop("read", error);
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
