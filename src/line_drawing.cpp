#include "line_drawing.hpp"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <limits>

#include "line_layout.hpp"

namespace kelmora {
namespace {

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

// ESC [ n final: n rows up (A) or down (B), n columns right (C).
void move(std::string& out, std::size_t n, char final) {
    out += "\033[";
    if (n != 1) out += std::to_string(n);
    out += final;
}

// The screen erased from the cursor on, the cursor staying. Never from a
// row's first column: a terminal may take a row erased from there for one
// that the row above does not wrap into (tmux does, and then rewraps them
// apart when the window is resized), or keep a screen erased whole, from its
// top left corner, in its scrollback (tmux does). So a blank is written in
// the first column, and the rest erased from the second. After a row filled
// to its last column, that blank takes the cursor on to the next row too,
// whether the terminal keeps it waiting at the margin or not.
void eraseDown(std::string& out, std::size_t column) { out += column == 0 ? " \033[J\b" : "\033[J"; }

void put(std::string& out, wchar_t c) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes, c, &state);
    if (n != static_cast<std::size_t>(-1)) out.append(bytes, n);
}

// What the character c, placed at p, shows on the cells from `from` on,
// written with the cursor on the first of them.
void write(std::string& out, wchar_t c, const Placement& p, std::size_t from) {
    if (p.start < p.cell && p.start >= from) out += "\033[K";  // the cell a wide character leaves empty
    if (c == L'\t') {
        for (std::size_t cell = p.cell; cell < p.cell + p.cells; ++cell)
            if (cell >= from) out += ' ';
        return;
    }
    wchar_t form[longestForm];
    if (const std::size_t n = formOf(c, form); n > 0) {
        for (std::size_t i = 0; i < n; ++i)
            if (p.cell + i >= from) put(out, form[i]);
        return;
    }
    // A character of no width goes with the cell before it, when that was written.
    if (p.cells > 0 ? p.cell >= from : p.cell > from || p.cell == 0) put(out, c);
}

// Whether a change at text[i] changes the cells before it: a character of
// no width goes on the cell before it, and a Tab's cells after a row just
// filled are none, so a character of no width after it goes there too.
bool drawnBefore(std::wstring_view text, std::size_t i) {
    return i < text.size() && (isZeroWidth(text[i]) || text[i] == L'\t');
}

}  // namespace

// Where text[i] is, of the text laid out last.
Placement LineDrawing::placed(std::wstring_view text, std::size_t i) const {
    Layout layout(columns_, i > 0 ? ends_[i - 1] : 0);
    return layout.place(text[i]);
}

void LineDrawing::restart() {
    shown_.clear();
    ends_.clear();
    end_ = 0;
    row_ = 0;
    column_ = 0;
    hidden_ = 0;
}

void LineDrawing::restartOnRow(std::string& out) {
    out += '\r';
    eraseDown(out, 0);
    restart();
}

void LineDrawing::restartAfterResize(std::size_t columns, std::string& out) {
    const std::size_t rows = (row_ * columns_ + column_) / std::max<std::size_t>(columns, 1);
    out += '\r';
    if (rows > 0) move(out, rows, 'A');
    eraseDown(out, 0);
    restart();
}

void LineDrawing::moveTo(std::size_t cell, std::string& out) {
    const std::size_t row = cell / columns_;
    const std::size_t column = cell % columns_;
    if (row < row_) move(out, row_ - row, 'A');
    if (row > row_) move(out, row - row_, 'B');
    if (column != column_) {
        if (column < column_) out += '\r';
        if (column > 0) move(out, column - (column < column_ ? 0 : column_), 'C');
    }
    row_ = row;
    column_ = column;
}

void LineDrawing::draw(std::wstring_view text, std::size_t cursor, const TerminalSize& size,
                       std::string& out) {
    if (const std::size_t width = std::max<std::size_t>(size.columns, 1); width != columns_) {
        restart();
        columns_ = width;
    }
    marginWait_ = size.marginWait;
    // Rows scrolled above the window are out of reach of the cursor.
    const std::size_t firstCell = hidden_ * columns_;
    std::size_t same = static_cast<std::size_t>(
        std::mismatch(text.begin(), text.end(), shown_.begin(), shown_.end()).first - text.begin());
    while (same > 0 && (drawnBefore(text, same) || drawnBefore(shown_, same)))
        --same;

    // The characters before `same` are where they were: laid out from there.
    Layout layout(columns_, same > 0 ? ends_[same - 1] : 0);
    ends_.resize(text.size());
    std::size_t cursorCell = none;
    std::size_t from = none;
    for (std::size_t i = same; i < text.size(); ++i) {
        const Placement p = layout.place(text[i]);
        if (i == cursor) cursorCell = p.cell;
        if (i == same) {
            from = std::max(p.start, firstCell);
            moveTo(from, out);
        }
        write(out, text[i], p, from);
        ends_[i] = layout.end();
    }
    const std::size_t end = layout.end();
    if (cursor < same) cursorCell = placed(text, cursor).cell;
    if (cursorCell == none) cursorCell = end;

    bool clear = end_ > end;
    if (from != none && from < end) {
        // Written to the end; the cursor after it, or after a row filled, at
        // the start of the next row, where the blank of eraseDown() takes it.
        row_ = end / columns_;
        column_ = end % columns_;
        clear = clear || column_ == 0;
    }
    if (clear) {
        moveTo(std::max(end, firstCell), out);
        eraseDown(out, column_);
    }
    shown_.assign(text);
    end_ = end;
    if (const std::size_t rows = end / columns_ + 1; rows > size.rows)
        hidden_ = std::max(hidden_, rows - size.rows);
    const std::size_t row = std::max(cursorCell / columns_, hidden_);
    moveTo(row * columns_ + cursorCell % columns_, out);
}

void LineDrawing::finish(std::string& out) {
    const bool full = end_ > 0 && end_ % columns_ == 0;  // the last row filled to its last column
    if ((end_ - (full ? 1 : 0)) / columns_ < hidden_) {
        // All of it above the window: the next text from the window's first row, which the drawing cleared.
        moveTo(hidden_ * columns_, out);
    } else if (full && marginWait_) {
        // The drawing took the cursor on to the next row: the last character
        // is written again, so that the cursor waits at the margin as after
        // the line typed at the terminal, and a line end takes it to the next
        // row with nothing wrapped into it.
        std::size_t last = shown_.size() - 1;
        while (last > 0 && placed(shown_, last).cells == 0)
            --last;
        const Placement lastPlace = placed(shown_, last);
        const std::size_t from = std::max(lastPlace.cell, end_ - 1);
        moveTo(from, out);
        out += "\033[K";
        write(out, shown_[last], lastPlace, from);
        for (std::size_t i = last + 1; i < shown_.size(); ++i)  // the characters of no width on it
            if (isZeroWidth(shown_[i])) put(out, shown_[i]);
        out += "\r\n";
    } else {
        moveTo(end_, out);
        if (!full) out += "\r\n";  // else on the next row already
    }
    restart();
}

}  // namespace kelmora
