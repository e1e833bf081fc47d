// Standard input on a terminal, read a line at a time through libedit: the
// line can be edited before it is sent, and earlier lines recalled.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

#include <histedit.h>

#include "console.hpp"

namespace kelmora {

// Whether standard input and output are a terminal that can be edited on:
// both terminals, and TERM set and not "dumb".
bool editableConsole();

// A line-edited standard input. The prompt is the text written to `out` since
// its last line end, which the editor draws (and redraws) in front of the
// line instead of `out`. The terminal's settings are its own again between
// lines and whenever the program ends or stops, by a signal too.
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
    void remember(const char* line, std::size_t size);

    OutBuf& out_;
    EditLine* editor_ = nullptr;
    History* history_ = nullptr;
    std::string prompt_;
};

}  // namespace kelmora
