// Where each character of a line goes on a terminal's rows, as the terminal
// itself puts it when the line is written to it from the start of a row:
// a character is as wide as wcwidth says; one of two columns that does not
// fit in the rest of a row goes whole to the next row, leaving the last
// column empty; one of no width (a combining accent, U+200D, U+FE0F, a
// Hangul vowel jamo) goes on the cell before it; a Tab moves to the next tab
// stop (every 8 columns) or to the row's last column, and nowhere from there
// or from a row just filled, as tmux moves it. A character that the terminal
// could not show as itself, or would act on, is shown as text of one column a
// character: a control character as ^ and the character 0x40 above it (^A,
// ^? for DEL, ^Å for U+0085), a NUL as ^@, a byte that begins no character as
// <E9>, and any other character the terminal cannot print as <U+0378>.
#pragma once

#include <cstddef>

namespace kelmora {

// A byte that begins no character in the terminal's encoding (a Latin-1 é, a
// lone 0xFF), and a NUL, as the line editor holds them: a code point that no
// character decodes to, a lone low surrogate.
constexpr wchar_t escapeBase = 0xDC00;
constexpr wchar_t escaped(unsigned char byte) { return static_cast<wchar_t>(escapeBase + byte); }
constexpr bool isEscaped(wchar_t c) {
    return c == escapeBase || (c >= escapeBase + 0x80 && c <= escapeBase + 0xFF);
}

// A printable character of no width, drawn on the cell before it.
bool isZeroWidth(wchar_t c);

// The characters, one column each, that c is shown as when it is not shown
// as itself, put in `form`; 0 when it is shown as itself.
constexpr std::size_t longestForm = 10;  // <U+10FFFF>
std::size_t formOf(wchar_t c, wchar_t (&form)[longestForm]);

// Where a character goes: its cells, counted row by row from the first cell
// of the first row.
struct Placement {
    std::size_t start = 0;  // the first cell it takes: the empty one a wide character leaves
    std::size_t cell = 0;   // the first cell it is drawn on
    std::size_t cells = 0;  // how many from `cell` (0: on the cell before it, or a Tab that moves nowhere)
};

// The characters of a text placed one after the other on rows of `width`
// columns.
class Layout {
public:
    // From the first cell, or from the cell after one laid out before.
    explicit Layout(std::size_t width, std::size_t from = 0) : width_(width > 0 ? width : 1), end_(from) {}
    Placement place(wchar_t c);
    std::size_t end() const { return end_; }  // the cell after the last one taken

private:
    std::size_t width_;
    std::size_t end_;
};

}  // namespace kelmora
