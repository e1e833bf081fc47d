#include "keys.hpp"

#include <algorithm>
#include <cstddef>

namespace kelmora::keys {
namespace {

// The parts of a control sequence (ESC [ or ESC O, then parameters,
// intermediates and one final character), as ECMA-48 has them.
bool isParameter(wchar_t c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(wchar_t c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(wchar_t c) { return c >= 0x40 && c <= 0x7E; }

// Longer than any key, or any reply of a terminal's that is a control
// sequence (a list of its features, ESC [ ? 64 ; 1 ; 2 ; ... c): the rest is
// read as a key with no meaning.
constexpr std::size_t longest = 256;

// A string a terminal sends in reply to a program's query (ESC ] for an
// operating system command, such as a colour asked for; ESC P for a device
// control string; ESC _ for an application's), ended by BEL or by ESC \.
// No key sends one; one left by a program that asked and then ended is read
// whole and means nothing, however long (a clipboard's contents). Its text
// is printable; a control character that no reply holds (Enter) breaks it
// off. An escape breaks it off too, and begins the next key: the string's
// end, ESC \ (a key of no meaning), or the key typed after Alt-] or Alt-P.
constexpr wchar_t bell = 0x07;

bool isStringIntroducer(wchar_t c) { return c == L']' || c == L'P' || c == L'_'; }

// After ESC and the string's introducer: the characters read so far.
Progress terminalString(std::wstring_view body) {
    if (body.empty()) return Progress::more;
    const wchar_t last = body.back();
    if (last == bell) return Progress::complete;
    return last < 0x20 || last == 0x7F ? Progress::broken : Progress::more;
}

// After ESC [ (csi) or ESC O: the characters read so far.
Progress controlSequence(std::wstring_view body, bool csi) {
    if (body.empty()) return Progress::more;
    if (csi && body[0] == L'[') {  // the Linux console's F1-F5: ESC [ [ A to E
        if (body.size() == 1) return Progress::more;
        return isFinal(body[1]) ? Progress::complete : Progress::broken;
    }
    if (csi && body[0] == L'M')  // a mouse report: ESC [ M and three characters
        return body.size() < 4 ? Progress::more : Progress::complete;
    bool intermediates = false;
    // rxvt ends its shifted keys with "$" after one number (ESC [ 7 $ for
    // Shift-Home); after more, or private ones, "$" is an intermediate, as in
    // a terminal's report of a mode (ESC [ ? 2004 ; 1 $ y).
    const bool rxvtShift = body.find_first_of(L";:<=>?") == std::wstring_view::npos;
    for (const wchar_t c : body) {
        if (isParameter(c) && !intermediates) continue;
        if (csi && c == L'$' && rxvtShift && !intermediates) return Progress::complete;
        if (isIntermediate(c)) {
            intermediates = true;
            continue;
        }
        return isFinal(c) ? Progress::complete : Progress::broken;
    }
    return body.size() > longest ? Progress::complete : Progress::more;
}

// The first two numbers of a sequence's parameters ("1;5" in ESC [ 1 ; 5 D),
// 0 where missing; private parameters (beginning with <, =, > or ?) are no
// key's.
struct Parameters {
    int first = 0;
    int second = 0;
    int count = 0;
    bool plain = true;
};

Parameters parametersOf(std::wstring_view text) {
    Parameters p;
    if (text.empty()) return p;
    p.plain = !(text[0] >= L'<' && text[0] <= L'?');
    p.count = 1;
    bool sub = false;  // after ":", a sub-parameter, not looked at
    for (const wchar_t c : text) {
        if (c == L';') {
            ++p.count;
            sub = false;
        } else if (c == L':') {
            sub = true;
        } else if (c >= L'0' && c <= L'9') {
            int* n = p.count == 1 ? &p.first : p.count == 2 ? &p.second : nullptr;
            if (n != nullptr && !sub) *n = std::min(*n * 10 + static_cast<int>(c - L'0'), 100000);
        } else {
            p.plain = false;
        }
    }
    return p;
}

// Whether a modifier (xterm's second parameter: 1 + Shift 1, Alt 2, Ctrl 4,
// Meta 8) makes Left and Right move by words: any of them but Shift.
bool byWords(int modifier) { return modifier >= 2 && ((modifier - 1) & (2 | 4 | 8)) != 0; }

Meaning edit(Edit e) { return Meaning{e, 0}; }

Meaning arrow(wchar_t final, bool words) {
    switch (final) {
        case L'A':
            return edit(Edit::up);
        case L'B':
            return edit(Edit::down);
        case L'C':
            return edit(words ? Edit::wordRight : Edit::right);
        default:
            return edit(words ? Edit::wordLeft : Edit::left);
    }
}

// The keys of the editing block, numbered as VT220s and xterm number them
// (ESC [ 3 ~ for Delete): rxvt ends them with ^ when Ctrl is held, $ with
// Shift, @ with both.
Meaning numbered(int number, bool words) {
    switch (number) {
        case 1:  // Home (Find on a VT220)
        case 7:  // rxvt's Home
            return edit(Edit::home);
        case 4:  // End (Select)
        case 8:  // rxvt's End
            return edit(Edit::end);
        case 3:
            return edit(words ? Edit::deleteWordAfter : Edit::deleteNext);
        default:  // Insert, PageUp, PageDown, the function keys
            return {};
    }
}

Meaning afterBracket(std::wstring_view body, bool alt) {
    if (body.empty() || body[0] == L'[' || body[0] == L'M') return {};  // Linux F1-F5, mouse
    const wchar_t final = body.back();
    if (body.size() > longest) return {};
    const Parameters p = parametersOf(body.substr(0, body.size() - 1));
    if (!p.plain || p.count > 2) return {};  // no key has more than a number and a modifier
    // The modifier: the second parameter (ESC [ 1 ; 5 D, ESC [ 3 ; 5 ~), or
    // for a letter the only one (ESC [ 5 D, as some terminals send it).
    const bool letter = final >= L'A' && final <= L'Z';
    const int modifier = p.count >= 2 ? p.second : letter ? p.first : 1;
    const bool words = alt || byWords(modifier);
    switch (final) {
        case L'A':
        case L'B':
        case L'C':
        case L'D':
            return arrow(final, words);
        case L'a':  // rxvt's Shift-arrows
        case L'b':
        case L'c':
        case L'd':
            return arrow(static_cast<wchar_t>(final - L'a' + L'A'), alt);
        case L'H':
            return edit(Edit::home);
        case L'F':
            return edit(Edit::end);
        case L'~':
            if (p.count == 1 && p.first == 200) return edit(Edit::pasteStart);  // bracketed paste's markers
            if (p.count == 1 && p.first == 201) return edit(Edit::pasteEnd);
            return numbered(p.first, words);
        case L'$':
            return numbered(p.first, words);
        case L'^':
        case L'@':
            return numbered(p.first, true);
        default:
            return {};
    }
}

// ESC O: vt100's cursor keys and keypad in application mode, F1-F4, rxvt's
// Ctrl-arrows.
Meaning afterO(std::wstring_view body, bool alt) {
    if (body.empty() || body.size() > longest) return {};
    const wchar_t final = body.back();
    const Parameters p = parametersOf(body.substr(0, body.size() - 1));
    if (!p.plain || p.count > 2) return {};
    const bool words = alt || byWords(p.count >= 2 ? p.second : p.first);
    constexpr std::wstring_view keypad = L"*+,-./0123456789";  // ESC O j to ESC O y
    switch (final) {
        case L'A':
        case L'B':
        case L'C':
        case L'D':
            return arrow(final, words);
        case L'a':
        case L'b':
        case L'c':
        case L'd':
            return arrow(static_cast<wchar_t>(final - L'a' + L'A'), true);
        case L'H':
            return edit(Edit::home);
        case L'F':
            return edit(Edit::end);
        case L'M':
            return edit(Edit::enter);
        case L'X':
            return Meaning{Edit::text, L'='};
        default:
            if (final >= L'j' && final <= L'y')
                return Meaning{Edit::text, keypad[static_cast<std::size_t>(final - L'j')]};
            return {};  // F1-F4 and the rest
    }
}

bool isText(wchar_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F); }

// ESC and a character: that key with Alt (or Meta) held.
Meaning withAlt(wchar_t c) {
    switch (c) {
        case L'b':
            return edit(Edit::wordLeft);
        case L'f':
            return edit(Edit::wordRight);
        case L'd':
            return edit(Edit::deleteWordAfter);
        case 0x7F:  // Alt-Backspace
        case 0x08:
            return edit(Edit::deleteWordBefore);
        default:
            return {};
    }
}

Meaning meaningOf(std::wstring_view sequence, bool alt) {
    if (sequence.size() < 2) return {};
    const std::wstring_view body = sequence.substr(2);
    switch (sequence[1]) {
        case L'[':
            return afterBracket(body, alt);
        case L'O':
            return sequence.size() > 2 ? afterO(body, alt) : Meaning{};  // Alt-O alone: nothing
        case escape:
            // rxvt's Alt: an escape before the key's own sequence; before
            // anything else, the Escape key, which does nothing, and then
            // the key that follows it.
            if (sequence.size() > 2 && (sequence[2] == L'[' || sequence[2] == L'O'))
                return alt ? Meaning{} : meaningOf(sequence.substr(1), true);
            return meaningOf(sequence.substr(1), alt);
        default:
            return alt || sequence.size() > 2 ? Meaning{} : withAlt(sequence[1]);
    }
}

// Where a terminal's string begins in `sequence` (after ESC and its
// introducer, or ESC ESC and its introducer: rxvt's Alt), or 0.
std::size_t stringStart(std::wstring_view sequence) {
    const std::size_t altEscape = sequence.size() >= 2 && sequence[1] == escape ? 1 : 0;
    if (sequence.size() >= 2 + altEscape && isStringIntroducer(sequence[1 + altEscape])) return 2 + altEscape;
    return 0;
}

}  // namespace

bool isString(std::wstring_view sequence) { return stringStart(sequence) != 0; }

Progress progress(std::wstring_view sequence) {
    if (const std::size_t start = stringStart(sequence); start != 0)
        return terminalString(sequence.substr(start));
    if (sequence.size() > longest) return Progress::complete;
    if (sequence.size() < 2) return Progress::more;
    switch (sequence[1]) {
        case L'[':
            return controlSequence(sequence.substr(2), true);
        case L'O':
            return controlSequence(sequence.substr(2), false);
        case escape:
            return progress(sequence.substr(1));
        default:
            // An escape before a character that is text (a letter, a digit,
            // a point, a blank) makes it an Alt key, whole, which does
            // nothing unless it has a job (Alt-b, Alt-f, Alt-d). Before a
            // control character (Enter, Tab) it was the Escape key, which does
            // nothing: that key is read again as itself, however soon it
            // came. ESC \ ends a terminal's string.
            if (isText(sequence[1]) || withAlt(sequence[1]).edit != Edit::none) return Progress::complete;
            return Progress::broken;
    }
}

Meaning meaning(std::wstring_view sequence) { return meaningOf(sequence, false); }

}  // namespace kelmora::keys
