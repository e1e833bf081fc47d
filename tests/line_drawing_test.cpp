// The line editor's drawing, played on a model of an ECMA-48 terminal (a
// grid of cells with automatic margins, the cursor waiting at the right
// margin after the last column, or not): after every change, at every
// width, the rows hold exactly the prompt and the line as laid out, nothing
// after them, and the cursor is on its character; after the line is sent the
// next text starts on the row after it. Where each character goes is checked
// on its own, case by case, against the terminal's rules (line_layout.hpp),
// and on tmux itself by tests/line_editing.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "line_drawing.hpp"
#include "line_layout.hpp"

namespace {

using kelmora::Layout;
using kelmora::LineDrawing;
using kelmora::Placement;
using kelmora::TerminalSize;

class Locale : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// A terminal's screen: rows of cells, each holding what was written there (a
// character and the characters of no width after it; a wide character's
// second cell holds nothing), the rows scrolled off the top kept above them.
// Each row knows whether it wraps into the next, as tmux keeps it for its
// rewrapping when resized (and capture-pane -J): a row wraps when writing
// went on past its end, and no more when it is erased to its end, or when the
// next row is erased from its first column.
class Screen {
public:
    Screen(std::size_t columns, std::size_t rows, bool marginWait)
        : columns_(columns),
          rows_(rows),
          marginWait_(marginWait),
          grid_(rows, Row(columns, L" ")),
          wraps_(rows, false) {}

    // Plays what was written: text in UTF-8 and the sequences the drawing uses.
    void play(const std::string& bytes) {
        std::mbstate_t state{};
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\033') {
                i = sequence(bytes, i + 1);
                continue;
            }
            wchar_t c = 0;
            const std::size_t n = std::mbrtowc(&c, bytes.data() + i, bytes.size() - i, &state);
            ASSERT_GT(n, 0U);
            ASSERT_LE(n, bytes.size() - i) << "not UTF-8 at " << i;
            i += n;
            character(c);
        }
    }

    // The rows from `first` (counted from the top of all rows, those scrolled off too).
    std::vector<std::wstring> rows(std::size_t first, std::size_t count) const {
        std::vector<std::wstring> out;
        for (std::size_t r = first; r < first + count && r < all(); ++r) {
            std::wstring text;
            for (const std::wstring& cell : row(r))
                text += cell.empty() ? L"\u00B7" : cell;  // a cell left empty, visible
            out.push_back(text);
        }
        return out;
    }
    std::size_t all() const { return scrolled_.size() + grid_.size(); }
    std::size_t cursorRow() const { return scrolled_.size() + y_; }
    std::size_t cursorColumn() const { return x_; }
    bool waiting() const { return wait_; }
    std::size_t top() const { return scrolled_.size(); }
    bool wraps(std::size_t row) const { return wraps_[row]; }

private:
    using Row = std::vector<std::wstring>;
    const Row& row(std::size_t r) const {
        return r < scrolled_.size() ? scrolled_[r] : grid_[r - scrolled_.size()];
    }

    void lineFeed() {
        if (y_ + 1 < rows_) {
            ++y_;
            return;
        }
        scrolled_.push_back(grid_.front());
        if (lastY_ > 0) --lastY_;
        grid_.erase(grid_.begin());
        grid_.emplace_back(columns_, L" ");
        wraps_.push_back(false);
    }

    void character(wchar_t c) {
        if (c == L'\r') {
            x_ = 0;
            wait_ = false;
            return;
        }
        if (c == L'\n') {
            lineFeed();
            wait_ = false;
            return;
        }
        if (c == L'\b') {
            ASSERT_FALSE(wait_) << "a backspace at the margin, where terminals differ";
            if (x_ > 0) --x_;
            return;
        }
        ASSERT_GE(c, 0x20) << "a control character written";
        const int width = wcwidth(c);
        ASSERT_GE(width, 0) << std::hex << static_cast<unsigned long>(c);
        if (width == 0) {  // on the cell written last
            ASSERT_TRUE(written_) << "a character of no width with no cell before it";
            grid_[lastY_][lastX_] += c;
            return;
        }
        const auto w = static_cast<std::size_t>(width);
        if (wait_ || x_ + w > columns_) {
            ASSERT_TRUE(wait_ || w == 2) << "written past the margin";
            wraps_[cursorRow()] = true;
            x_ = 0;
            lineFeed();
            wait_ = false;
        }
        grid_[y_][x_] = std::wstring(1, c);
        if (w == 2) grid_[y_][x_ + 1].clear();
        written_ = true;
        lastY_ = y_;
        lastX_ = x_;
        if (x_ + w < columns_) {
            x_ += w;
        } else if (marginWait_) {
            x_ = columns_ - 1;
            wait_ = true;
        } else {
            wraps_[cursorRow()] = true;
            x_ = 0;
            lineFeed();
        }
    }

    // Erased to its end: the cursor's row wraps no more, nor the row above
    // when erased from the first column.
    void unwrap() {
        wraps_[cursorRow()] = false;
        if (x_ == 0 && cursorRow() > 0) wraps_[cursorRow() - 1] = false;
    }

    std::size_t sequence(const std::string& bytes, std::size_t i) {
        EXPECT_LT(i, bytes.size());
        EXPECT_EQ(bytes[i], '[');
        std::size_t n = 0;
        bool given = false;
        for (++i; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
            n = n * 10 + static_cast<std::size_t>(bytes[i] - '0');
            given = true;
        }
        if (!given) n = 1;
        const char final = bytes[i];
        wait_ = false;
        switch (final) {
            case 'A':
                y_ -= std::min(n, y_);
                break;
            case 'B':
                y_ = std::min(y_ + n, rows_ - 1);
                break;
            case 'C':
                x_ = std::min(x_ + n, columns_ - 1);
                break;
            case 'K':
                for (std::size_t x = x_; x < columns_; ++x)
                    grid_[y_][x] = L" ";
                unwrap();
                break;
            case 'J':
                for (std::size_t x = x_; x < columns_; ++x)
                    grid_[y_][x] = L" ";
                for (std::size_t y = y_ + 1; y < rows_; ++y)
                    grid_[y] = Row(columns_, L" ");
                unwrap();
                for (std::size_t r = cursorRow() + 1; r < wraps_.size(); ++r)
                    wraps_[r] = false;
                break;
            default:
                ADD_FAILURE() << "unknown sequence ending in " << final;
        }
        return i + 1;
    }

    std::size_t columns_;
    std::size_t rows_;
    bool marginWait_;
    std::vector<Row> grid_;
    std::vector<Row> scrolled_;
    std::vector<bool> wraps_;  // for every row, those scrolled off first
    std::size_t x_ = 0;
    std::size_t y_ = 0;
    bool wait_ = false;  // at the right margin, waiting for the next character
    bool written_ = false;
    std::size_t lastY_ = 0;  // the cell written last
    std::size_t lastX_ = 0;
};

// The rows a text takes as the layout places it, with the screen's marks.
std::vector<std::wstring> expectedRows(const std::wstring& text, std::size_t columns, std::size_t* cursorCell,
                                       std::size_t cursor) {
    Layout layout(columns);
    std::vector<std::wstring> cells;
    auto at = [&](std::size_t cell) -> std::wstring& {
        if (cells.size() <= cell) cells.resize(cell + 1, L" ");
        return cells[cell];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Placement p = layout.place(text[i]);
        if (i == cursor) *cursorCell = p.cell;
        if (p.start < p.cell) at(p.start) = L" ";
        wchar_t form[kelmora::longestForm];
        const std::size_t n = kelmora::formOf(text[i], form);
        if (p.cells == 0 && text[i] != L'\t') {
            std::size_t cell = p.cell - 1;
            while (cell > 0 && at(cell).empty())
                --cell;
            at(cell) += text[i];
        } else if (text[i] == L'\t') {
            for (std::size_t k = 0; k < p.cells; ++k)
                at(p.cell + k) = L" ";
        } else if (n > 0) {
            for (std::size_t k = 0; k < n; ++k)
                at(p.cell + k) = std::wstring(1, form[k]);
        } else {
            at(p.cell) = std::wstring(1, text[i]);
            if (p.cells == 2) at(p.cell + 1).clear();
        }
    }
    if (cursor >= text.size()) *cursorCell = layout.end();
    at(layout.end());  // the row of the end exists
    cells.resize((layout.end() / columns + 1) * columns, L" ");
    std::vector<std::wstring> rows;
    for (std::size_t r = 0; r * columns < cells.size(); ++r) {
        std::wstring row;
        for (std::size_t c = 0; c < columns; ++c)
            row += cells[r * columns + c].empty() ? L"\u00B7" : cells[r * columns + c];
        rows.push_back(row);
    }
    return rows;
}

std::string narrow(const std::wstring& w) {
    std::string s;
    for (const wchar_t c : w) {
        char bytes[8];
        std::mbstate_t state{};
        const std::size_t n = std::wcrtomb(bytes, c, &state);
        if (n != static_cast<std::size_t>(-1)) s.append(bytes, n);
    }
    return s;
}

// A drawing on a screen: draws text after text and checks the screen after each.
class Drawn {
public:
    explicit Drawn(TerminalSize size) : size_(size), screen_(size.columns, size.rows, size.marginWait) {}

    void draw(const std::wstring& text, std::size_t cursor) {
        std::string out;
        drawing_.draw(text, cursor, size_, out);
        screen_.play(out);
        if (testing::Test::HasFatalFailure()) return;
        std::size_t cursorCell = 0;
        const std::vector<std::wstring> want = expectedRows(text, size_.columns, &cursorCell, cursor);
        // The rows of the text still in the window, and nothing below them.
        const std::size_t first = std::max(start_, screen_.top());
        const std::size_t from = first - start_;
        std::vector<std::wstring> wanted(
            want.begin() + static_cast<std::ptrdiff_t>(std::min(from, want.size())), want.end());
        const std::size_t below = screen_.all() - first;
        std::vector<std::wstring> blank(below > wanted.size() ? below - wanted.size() : 0,
                                        std::wstring(size_.columns, L' '));
        wanted.insert(wanted.end(), blank.begin(), blank.end());
        ASSERT_EQ(narrow(concat(screen_.rows(first, below))), narrow(concat(wanted)))
            << "text \"" << narrow(text) << "\", cursor " << cursor;
        ASSERT_FALSE(screen_.waiting());
        const std::size_t row = std::max(start_ + cursorCell / size_.columns, screen_.top());
        ASSERT_EQ(screen_.cursorRow(), row) << narrow(text) << " cursor " << cursor;
        ASSERT_EQ(screen_.cursorColumn(), cursorCell % size_.columns) << narrow(text) << " cursor " << cursor;
        // Every row of the text wraps into the next, as if it was written at once.
        Layout layout(size_.columns);
        for (const wchar_t c : text)
            layout.place(c);
        for (std::size_t r = first; r + 1 < start_ + (layout.end() + size_.columns - 1) / size_.columns; ++r)
            ASSERT_TRUE(screen_.wraps(r)) << "row " << r - start_ << " of \"" << narrow(text) << "\"";
        EXPECT_EQ(drawing_.cursorRow(), screen_.cursorRow() - start_);
        EXPECT_EQ(drawing_.cursorColumn(), screen_.cursorColumn());
        text_ = text;
    }

    // The line sent: the next text ("+") goes on the row right after its last.
    void finish() {
        std::string out;
        const std::size_t top = screen_.top();
        drawing_.finish(out);
        out += "+";
        screen_.play(out);
        if (testing::Test::HasFatalFailure()) return;
        Layout layout(size_.columns);
        for (const wchar_t c : text_)
            layout.place(c);
        const std::size_t lastRow =
            start_ + (layout.end() - (layout.end() % size_.columns == 0 ? 1 : 0)) / size_.columns;
        const std::size_t next = std::max(lastRow + 1, top);  // a text above the window: its first row
        ASSERT_EQ(narrow(concat(screen_.rows(next, 1))), "+" + std::string(size_.columns - 1, ' ') + "|\n")
            << narrow(text_);
        ASSERT_EQ(screen_.cursorRow(), next);
        ASSERT_EQ(screen_.cursorColumn(), 1U);
        // The text's last row, when in reach, does not wrap into the next text.
        if (size_.marginWait && lastRow >= top) ASSERT_FALSE(screen_.wraps(lastRow)) << narrow(text_);
        start_ = next + 1;  // "+" and a line end below
        screen_.play("\r\n");
    }

private:
    static std::wstring concat(const std::vector<std::wstring>& rows) {
        std::wstring s;
        for (const std::wstring& r : rows)
            s += r + L"|\n";
        return s;
    }

    TerminalSize size_;
    Screen screen_;
    LineDrawing drawing_;
    std::size_t start_ = 0;  // the row of the prompt
    std::wstring text_;
};

// Characters of every kind: digits and blanks, Tab, a wide character, ones
// of no width (a combining accent, ZWJ, a variation selector, a Hangul vowel),
// control characters, a byte that begins no character, a NUL, a character
// the terminal cannot print.
const wchar_t kinds[] = {L'1',
                         L'2',
                         L'3',
                         L' ',
                         L'\t',
                         L'\u4E00',
                         L'\U0001F469',
                         L'\u0301',
                         L'\u200D',
                         L'\uFE0F',
                         L'\u1160',
                         L'\x01',
                         L'\u0085',
                         kelmora::escaped(0xE9),
                         kelmora::escaped(0),
                         L'\u0378'};

TEST_F(Locale, EveryEditOfALongLineAtEveryWidthLeavesTheRowsAsLaidOut) {
    const std::wstring prompt = L"Enter numerator: ";
    std::mt19937 random(28);
    for (const bool marginWait : {true, false}) {
        for (std::size_t columns = 2; columns <= 41; ++columns) {
            Drawn drawn(TerminalSize{columns, 12, marginWait});
            for (int line = 0; line < 3; ++line) {
                std::wstring text = prompt;
                std::size_t cursor = text.size();
                for (int step = 0; step < 60; ++step) {
                    const auto pick = [&](std::size_t n) {
                        return std::uniform_int_distribution<std::size_t>(0, n)(random);
                    };
                    switch (pick(5)) {
                        case 0:  // a character typed
                        case 1:
                            text.insert(cursor, 1, kinds[pick(std::size(kinds) - 1)]);
                            ++cursor;
                            break;
                        case 2:  // Backspace or Delete
                            if (cursor > prompt.size() && pick(1) == 0) {
                                text.erase(--cursor, 1);
                            } else if (cursor < text.size()) {
                                text.erase(cursor, 1);
                            }
                            break;
                        case 3:  // a paste
                            text.insert(cursor, std::wstring(pick(2 * columns), L'7'));
                            break;
                        case 4:  // Ctrl-K, Ctrl-U
                            if (pick(1) == 0) {
                                text.erase(cursor);
                            } else {
                                text.erase(prompt.size(), cursor - prompt.size());
                                cursor = prompt.size();
                            }
                            break;
                        default:  // a move
                            cursor = prompt.size() + pick(text.size() - prompt.size());
                            break;
                    }
                    drawn.draw(text, cursor);
                    if (HasFatalFailure()) return;
                }
                drawn.draw(text, text.size());
                if (HasFatalFailure()) return;
                drawn.finish();
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST_F(Locale, ALineTallerThanTheWindowKeepsItsVisibleRowsRight) {
    for (const bool marginWait : {true, false}) {
        Drawn drawn(TerminalSize{10, 4, marginWait});
        std::wstring text = L"> ";
        for (int n = 0; n < 60; ++n) {
            text += static_cast<wchar_t>(L'a' + n % 26);
            drawn.draw(text, text.size());
        }
        drawn.draw(text, 2);  // Home: out of reach, the cursor on the top row
        drawn.draw(text.substr(0, 2) + L"X" + text.substr(2), 3);
        drawn.draw(text.substr(0, 30), 30);  // Ctrl-K
        drawn.draw(text.substr(0, 30), 30);
        drawn.finish();
    }
}

struct PlaceCase {
    const char* name;
    std::size_t columns;
    std::wstring before;  // placed first
    wchar_t c;
    Placement expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class Places : public testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// As tmux places each character written at the end of what is before it.
const PlaceCase placeCases[] = {
    {"a digit", 10, L"ab", L'1', {2, 2, 1}},
    {"a Tab to the next stop", 20, L"abc", L'\t', {3, 3, 5}},
    {"a Tab on a stop", 20, L"abcdefgh", L'\t', {8, 8, 8}},
    {"a Tab in the second row", 10, L"0123456789ab", L'\t', {12, 12, 6}},
    {"a Tab stopped by the last column", 10, L"01234567x", L'\t', {9, 9, 0}},
    {"a Tab before the last stop of a row of 90", 90, std::wstring(82, L'x'), L'\t', {82, 82, 6}},
    {"a Tab past the last stop of a row of 90", 90, std::wstring(88, L'x'), L'\t', {88, 88, 1}},
    {"a Tab in the last column", 90, std::wstring(89, L'x'), L'\t', {89, 89, 0}},
    {"a Tab after a row just filled", 90, std::wstring(90, L'x'), L'\t', {90, 90, 0}},
    {"a wide character", 10, L"ab", L'\u4E00', {2, 2, 2}},
    {"a wide character that fits in the last two columns", 10, L"01234567", L'\u4E00', {8, 8, 2}},
    {"a wide character moved to the next row", 10, L"012345678", L'\u4E00', {9, 10, 2}},
    {"an emoji moved to the next row", 7, L"012345", L'\U0001F469', {6, 7, 2}},
    {"a combining accent", 10, L"e", L'\u0301', {1, 1, 0}},
    {"a combining accent after a row just filled", 4, L"abcd", L'\u0301', {4, 4, 0}},
    {"a zero-width joiner", 10, L"\U0001F469", L'\u200D', {2, 2, 0}},
    {"a variation selector", 10, L"\u2764", L'\uFE0F', {1, 1, 0}},
    {"a Hangul vowel", 10, L"\u1100", L'\u1161', {2, 2, 0}},
    {"a control character", 10, L"1", L'\x01', {1, 1, 2}},
    {"a control character across the margin", 4, L"123", L'\x01', {3, 3, 2}},
    {"DEL", 10, L"", L'\x7F', {0, 0, 2}},
    {"a C1 control character", 10, L"", L'\u0085', {0, 0, 2}},
    {"a byte that begins no character", 10, L"1", kelmora::escaped(0xE9), {1, 1, 4}},
    {"a NUL", 10, L"1", kelmora::escaped(0), {1, 1, 2}},
    {"a character the terminal cannot print", 10, L"", L'\u0378', {0, 0, 8}},
    {"a non-character beyond the BMP", 20, L"", L'\U0010FFFF', {0, 0, 10}},
};

TEST_P(Places, AsTheTerminalPlacesIt) {
    const PlaceCase& c = GetParam();
    Layout layout(c.columns);
    for (const wchar_t b : c.before)
        layout.place(b);
    const Placement p = layout.place(c.c);
    EXPECT_EQ(p.start, c.expected.start);
    EXPECT_EQ(p.cell, c.expected.cell);
    EXPECT_EQ(p.cells, c.expected.cells);
}

INSTANTIATE_TEST_SUITE_P(Characters, Places, testing::ValuesIn(placeCases));

struct FormCase {
    wchar_t c;
    std::wstring form;  // empty: shown as itself
};

TEST_F(Locale, EachCharacterShownAsTextThatEndsVisibly) {
    const FormCase cases[] = {
        {L'1', L""},
        {L'\u00BD', L""},
        {L'\u4E00', L""},
        {L'\u0301', L""},
        {L'\x01', L"^A"},
        {L'\x1B', L"^["},
        {L'\x7F', L"^?"},
        {L'\u0085', L"^\u00C5"},
        {L'\u009F', L"^\u00DF"},
        {kelmora::escaped(0), L"^@"},
        {kelmora::escaped(0xE9), L"<E9>"},
        {kelmora::escaped(0xFF), L"<FF>"},
        {kelmora::escaped(0x80), L"<80>"},
        {L'\u0378', L"<U+0378>"},
        {L'\u2028', L"<U+2028>"},
        {L'\U000E0080', L"<U+E0080>"},
    };
    for (const FormCase& c : cases) {
        wchar_t form[kelmora::longestForm];
        const std::size_t n = kelmora::formOf(c.c, form);
        EXPECT_EQ(narrow(std::wstring(form, n)), narrow(c.form))
            << std::hex << static_cast<unsigned long>(c.c);
    }
}

TEST_F(Locale, CharactersOfNoWidthAreThoseWcwidthSays) {
    for (const wchar_t c : {L'\u0301', L'\u200D', L'\uFE0F', L'\u1160', L'\u11A8', L'\u200B'})
        EXPECT_TRUE(kelmora::isZeroWidth(c)) << std::hex << static_cast<unsigned long>(c);
    for (const wchar_t c :
         {L'a', L'\u1100', L'\x01', L'\t', kelmora::escaped(0), kelmora::escaped(0xE9), L'\u0378'})
        EXPECT_FALSE(kelmora::isZeroWidth(c)) << std::hex << static_cast<unsigned long>(c);
}

}  // namespace
