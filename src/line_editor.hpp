// Standard input on a terminal, read a line at a time through libedit: the
// line can be edited before it is sent, and earlier lines recalled. Every
// byte typed or pasted reaches the reader as it would through a pipe, and
// every key that is not text does its editing job or nothing.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdio>
#include <streambuf>
#include <string>

#include <histedit.h>
#include <termios.h>

#include "console.hpp"
#include "keys.hpp"
#include "line_drawing.hpp"

namespace kelmora {

// A line-edited standard input, for a terminal that editableConsole() accepts
// (its encoding UTF-8). The prompt is the text written to `out` since its last
// line end, which the editor draws (and redraws) in front of the line instead
// of `out`. libedit edits the line; what it would draw goes nowhere, and the
// line is drawn by LineDrawing, through `out`, each time the editor waits for
// a key and when the line is sent. From its start to its end the editor keeps
// the terminal in its own settings (no echo, a key at a time), so that what
// is typed ahead or pasted shows once, when its line is read. The terminal
// gets its settings back when the editor ends, when the program stops with a
// read or write error, and whenever a signal ends or stops the program
// (terminal.hpp).
class LineEditor : public std::streambuf {
public:
    explicit LineEditor(OutBuf& out);
    ~LineEditor() override;
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // False when libedit could not start on this terminal.
    bool ready() const { return editor_ != nullptr; }

protected:
    int_type underflow() override;

private:
    static LineEditor& of(EditLine* editor);
    static char* prompt(EditLine* editor);
    static int readChar(EditLine* editor, wchar_t* c);
    static unsigned char quotedInsert(EditLine* editor, wint_t);
    static unsigned char insertLiteral(EditLine* editor, wint_t);
    static unsigned char insertRun(EditLine* editor, wint_t);
    static unsigned char olderLine(EditLine* editor, wint_t);
    static unsigned char newerLine(EditLine* editor, wint_t);
    static unsigned char clearScreen(EditLine* editor, wint_t);
    unsigned char recall(std::size_t n);
    int nextKey(wchar_t& c);
    int readSequence(std::wstring& sequence, keys::Meaning& meaning);
    void take(const std::wstring& sequence, const keys::Meaning& meaning);
    int nextChar(wchar_t& c, int waitMs);
    bool decoded(wchar_t& c);
    int awaitInput(int waitMs);
    void noteEditing();
    void insert(wchar_t c);
    void literal(wchar_t c);
    bool gatherRun(wchar_t c);
    void catchUp();
    TerminalSize windowSize() const;
    void draw(const wchar_t* begin, const wchar_t* end, std::size_t cursor);
    void drawLine();
    void send(const std::string& text);
    void remember(const wchar_t* line, std::size_t size);

    OutBuf& out_;
    int input_ = -1;                // where keys are read: the terminal, without waiting in a read
    bool holding_ = false;          // the terminal is in the editor's settings
    std::FILE* nowhere_ = nullptr;  // what libedit would draw
    EditLine* editor_ = nullptr;
    HistoryW* history_ = nullptr;
    bool marginWait_ = true;  // the terminal's cursor waits at the margin after the last column
    LineDrawing drawing_;
    std::wstring text_;  // the prompt and the line, as drawn
    std::string drawn_;  // what draws it
    std::string prompt_;
    std::wstring promptText_;            // the prompt, in characters
    std::string line_;                   // the line edited, as the bytes typed
    std::size_t recalled_ = 0;           // the line shown: 0 the one typed, n the nth one entered before it
    std::wstring typing_;                // the line typed, while an earlier one is shown
    unsigned char pending_[MB_LEN_MAX];  // bytes read, not yet a character
    std::size_t pendingCount_ = 0;
    wchar_t again_ = 0;  // a character read past the end of a key, to be read again
    bool hasAgain_ = false;
    std::wstring queue_;     // what a key means, for the editor to read
    std::wstring literals_;  // control characters pasted, to be inserted as text
    std::wstring run_;       // text that arrived together, to be inserted at once
    bool pasting_ = false;   // between the markers of a bracketed paste
    termios editing_{};      // the settings libedit reads keys in
    bool editingKnown_ = false;
    int readError_ = 0;
    bool inputEnded_ = false;
};

}  // namespace kelmora
