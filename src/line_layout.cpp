#include "line_layout.hpp"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>

namespace kelmora {
namespace {

constexpr std::size_t tabStop = 8;

bool printable(wchar_t c) { return !isEscaped(c) && std::iswprint(static_cast<wint_t>(c)) != 0; }

wchar_t hexDigit(unsigned n) { return static_cast<wchar_t>(n < 10 ? L'0' + n : L'A' + (n - 10)); }

}  // namespace

bool isZeroWidth(wchar_t c) { return printable(c) && wcwidth(c) == 0; }

std::size_t formOf(wchar_t c, wchar_t (&form)[longestForm]) {
    const std::uint32_t code = std::char_traits<wchar_t>::to_int_type(c);
    if (c == escapeBase || code < 0x20 || code == 0x7F) {  // ^@ for a NUL, ^A, ^?
        form[0] = L'^';
        form[1] = static_cast<wchar_t>((code & 0xFF) ^ 0x40);
        return 2;
    }
    if (code >= 0x80 && code <= 0x9F) {  // C1: ^Å for U+0085
        form[0] = L'^';
        form[1] = static_cast<wchar_t>(code + 0x40);
        return 2;
    }
    if (isEscaped(c)) {  // <E9>
        const auto byte = static_cast<unsigned>(code - escapeBase);
        form[0] = L'<';
        form[1] = hexDigit(byte >> 4);
        form[2] = hexDigit(byte & 0xF);
        form[3] = L'>';
        return 4;
    }
    if (printable(c) && wcwidth(c) >= 0) return 0;
    // <U+0378>: four hexadecimal digits at least, as many as it takes.
    std::size_t digits = 4;
    while (digits < 6 && (code >> (4 * digits)) != 0)
        ++digits;
    std::size_t n = 0;
    form[n++] = L'<';
    form[n++] = L'U';
    form[n++] = L'+';
    for (std::size_t d = digits; d-- > 0;)
        form[n++] = hexDigit(static_cast<unsigned>((code >> (4 * d)) & 0xF));
    form[n++] = L'>';
    return n;
}

Placement Layout::place(wchar_t c) {
    const std::size_t column = end_ % width_;
    Placement p{end_, end_, 0};
    if (c == L'\t') {
        // Nowhere from the last column, nor from a row just filled, where
        // the cursor waits at the margin for the next character.
        if (column == width_ - 1 || (end_ > 0 && column == 0)) return p;
        p.cells = std::min((column / tabStop + 1) * tabStop, width_ - 1) - column;
    } else if (wchar_t form[longestForm]; const std::size_t n = formOf(c, form)) {
        p.cells = n;
    } else {
        p.cells = static_cast<std::size_t>(wcwidth(c));
        if (p.cells > 1 && column + p.cells > width_ && p.cells <= width_) p.cell += width_ - column;
    }
    end_ = p.cell + p.cells;
    return p;
}

}  // namespace kelmora
