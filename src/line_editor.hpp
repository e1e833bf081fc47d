// Standard input on a terminal, read a line at a time through libedit: the
// line can be edited before it is sent, and earlier lines recalled. Every
// byte typed reaches the reader as it would through a pipe.
#pragma once

#include <climits>
#include <cstddef>
#include <streambuf>
#include <string>

#include <histedit.h>

#include "console.hpp"

namespace kelmora {

// A line-edited standard input, for a terminal that editableConsole() accepts
// (its encoding UTF-8). The prompt is the text written to `out` since its last
// line end, which the editor draws (and redraws) in front of the line instead
// of `out`. The terminal's settings are its own again between lines and
// whenever a signal ends or stops the program while it edits; the signal then
// acts on this process alone, as it would have without the editor.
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
    static char* prompt(EditLine* editor);
    static int readChar(EditLine* editor, wchar_t* c);
    int nextChar(wchar_t& c);
    void catchUp();
    void toLineStart();
    void remember(const wchar_t* line, std::size_t size);

    OutBuf& out_;
    EditLine* editor_ = nullptr;
    HistoryW* history_ = nullptr;
    std::string prompt_;
    std::string line_;                   // the line edited, as the bytes typed
    unsigned char pending_[MB_LEN_MAX];  // bytes read, not yet a character
    std::size_t pendingCount_ = 0;
    bool inputEnded_ = false;
};

}  // namespace kelmora
