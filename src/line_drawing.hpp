// The prompt and the line being edited, drawn on a terminal's rows and drawn
// again after every change, so that the rows always hold exactly the text as
// line_layout.hpp lays it out, however many rows it takes: from the first
// character that changed to the end every cell is written again, and what
// is left of the old text after the end is erased. Cursor moves, erasing,
// and the terminal's automatic margins are those of ECMA-48 terminals (xterm
// and its likes, screen, tmux, the Linux console, vt100, vt220, rxvt); the
// terminal's own insertion and deletion of characters are never used. The
// cursor is never left waiting at the right margin for the next character,
// where terminals differ in what a move does, but on the next row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "line_layout.hpp"

namespace kelmora {

struct TerminalSize {
    std::size_t columns = 80;
    std::size_t rows = 24;
    bool marginWait = true;  // after the last column the cursor waits there (terminfo's xenl)
};

class LineDrawing {
public:
    // Appends to `out` what brings the rows from the text drawn before to
    // `text` (the prompt and the line, in the locale's encoding when written),
    // with the cursor on the character text[cursor] (or after the text). The
    // first drawing after restart() starts where the cursor is, at the start
    // of a row with nothing after it.
    void draw(std::wstring_view text, std::size_t cursor, const TerminalSize& size, std::string& out);

    // After the text was drawn with the cursor at its end, and it was sent:
    // the cursor to the start of the row after it, as after a line end
    // written at the end of the text, and the next drawing a new one.
    void finish(std::string& out);

    // The next drawing starts anew from the cursor, at the start of a row
    // with nothing after it (the screen cleared).
    void restart();

    // The next drawing starts anew from the start of the cursor's row, which
    // is erased with all after it (after a continue: a shell may have written
    // lines, and the cursor is then at the start of a new one).
    void restartOnRow(std::string& out);

    // After the window was resized to `columns`: the terminal has rewrapped
    // the rows of the text to the new width, as terminals do (tmux, VTE,
    // kitty, konsole), so the cursor's row among them follows from the cells
    // before it. The cursor back to the start of the text (as far as it can
    // go: not above the window), all after it erased, and the next drawing
    // started anew there.
    void restartAfterResize(std::size_t columns, std::string& out);

    // Where the cursor is: its row among the text's rows (0 for the first),
    // its column; and where the end of the text is.
    std::size_t cursorRow() const { return row_; }
    std::size_t cursorColumn() const { return column_; }
    std::size_t endRow() const { return end_ / columns_; }
    std::size_t endColumn() const { return end_ % columns_; }
    std::size_t columns() const { return columns_; }

private:
    void moveTo(std::size_t cell, std::string& out);
    Placement placed(std::wstring_view text, std::size_t i) const;

    std::wstring shown_;             // the text the rows hold
    std::vector<std::size_t> ends_;  // for each of its characters, the cell after it
    std::size_t columns_ = 1;        // the width it was laid out for
    std::size_t end_ = 0;            // the cell after its last
    std::size_t row_ = 0;            // the cursor
    std::size_t column_ = 0;
    std::size_t hidden_ = 0;  // rows of it scrolled above the window, out of reach
    bool marginWait_ = true;
};

}  // namespace kelmora
