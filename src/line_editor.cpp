#include "line_editor.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string_view>

namespace kelmora {
namespace {

// Lines recalled with the up arrow; longer lines are not kept for recall.
constexpr int historySize = 500;
constexpr std::size_t longestRemembered = 1024;

// The keys beyond libedit's emacs defaults that a person expects of a
// terminal line: Ctrl-U and Ctrl-W erase back to the start of the line and
// of the word, and Home, End and Delete as the usual terminals send them.
struct Key {
    const char* keys;
    const char* action;
};
constexpr Key keys[] = {
    {"^U", "vi-kill-line-prev"},   {"^W", "ed-delete-prev-word"},      {"\033[1~", "ed-move-to-beg"},
    {"\033[7~", "ed-move-to-beg"}, {"\033[H", "ed-move-to-beg"},       {"\033OH", "ed-move-to-beg"},
    {"\033[4~", "ed-move-to-end"}, {"\033[8~", "ed-move-to-end"},      {"\033[F", "ed-move-to-end"},
    {"\033OF", "ed-move-to-end"},  {"\033[3~", "ed-delete-next-char"},
};

// Ctrl-D: on an empty line the end of the input, silently, as a terminal's
// own end-of-file key; elsewhere it deletes the character under the cursor.
unsigned char endOrDelete(EditLine* editor, wint_t) {
    const LineInfo* line = el_line(editor);
    if (line->buffer == line->lastchar) return CC_EOF;
    if (line->cursor == line->lastchar) return CC_ERROR;
    el_cursor(editor, 1);
    el_deletestr(editor, 1);
    return CC_REFRESH;
}

}  // namespace

bool editableConsole() {
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
           std::string_view(term) != "dumb";
}

LineEditor::LineEditor(OutBuf& out) : out_(out) {
    editor_ = el_init("kelmora", stdin, stdout, stderr);
    if (editor_ == nullptr) return;
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &LineEditor::prompt);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_SIGNAL, 1);  // the terminal restored on a signal, redrawn after Ctrl-Z and fg
    for (const Key& k : keys)
        el_set(editor_, EL_BIND, k.keys, k.action, nullptr);
    // Given in wide characters, libedit keeps these names as they are; given
    // in narrow ones, it would copy them and never free the copies.
    el_wset(editor_, EL_ADDFN, L"kelmora-end-or-delete", L"End of input on an empty line, else delete",
            &endOrDelete);
    el_set(editor_, EL_BIND, "^D", "kelmora-end-or-delete", nullptr);
    history_ = history_init();
    if (history_ != nullptr) {
        HistEvent event;
        history(history_, &event, H_SETSIZE, historySize);
        history(history_, &event, H_SETUNIQUE, 1);
        el_set(editor_, EL_HIST, history, history_);
    }
}

LineEditor::~LineEditor() {
    if (history_ != nullptr) history_end(history_);
    if (editor_ != nullptr) el_end(editor_);
}

char* LineEditor::prompt(EditLine* editor) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return static_cast<LineEditor*>(self)->prompt_.data();
}

void LineEditor::remember(const char* line, std::size_t size) {
    std::string_view text(line, size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (history_ == nullptr || text.size() > longestRemembered ||
        text.find_first_not_of(" \t") == std::string_view::npos)
        return;
    const std::string entry(text);
    HistEvent event;
    history(history_, &event, H_ENTER, entry.c_str());
}

LineEditor::int_type LineEditor::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // The prompt leaves the output for the editor; whatever came before
    // it goes out first.
    out_.takeLine(prompt_);
    if (out_.pubsync() != 0) return traits_type::eof();
    int count = 0;
    const char* line = el_gets(editor_, &count);
    if (count < 0) {
        const int error = errno;
        el_end(editor_);
        editor_ = nullptr;
        stop("read", error);
    }
    if (line == nullptr || count == 0) return traits_type::eof();
    remember(line, static_cast<std::size_t>(count));
    // The stream reads the line where libedit keeps it, until the next
    // call; it never writes into it.
    char* start = const_cast<char*>(line);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    setg(start, start, start + count);
    return traits_type::to_int_type(*gptr());
}

}  // namespace kelmora
