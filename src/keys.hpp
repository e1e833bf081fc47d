// The keys a terminal sends as escape sequences, and what each means to the
// line editor: the sequences of xterm and its likes (VTE, kitty, konsole),
// screen and tmux, the Linux console, vt100 and rxvt. A sequence is read
// whole, whatever it is, so that no part of one ever becomes text.
#pragma once

#include <string_view>

namespace kelmora::keys {

constexpr wchar_t escape = 0x1B;

// What a key does in the line.
enum class Edit {
    none,  // nothing: a key with no editing job (PageUp, Insert, F1-F12, Alt-e, unknown)
    left,
    right,
    up,  // the line entered before
    down,
    home,
    end,
    deleteNext,
    wordLeft,
    wordRight,
    deleteWordBefore,
    deleteWordAfter,
    enter,       // the keypad's Enter
    text,        // a keypad key in application mode: its character
    pasteStart,  // bracketed paste: what follows up to pasteEnd was pasted
    pasteEnd,
};

struct Meaning {
    Edit edit = Edit::none;
    wchar_t text = 0;  // for Edit::text
};

// Whether `sequence` (an escape and the characters read after it) is a whole
// key yet: `more` to wait for, `complete`, or `broken`, when its last
// character cannot continue it (that character is then read again as the
// start of the next key, and the rest is a key with no meaning). An escape
// and a character that is text (a letter, a digit, a point) is that key with
// Alt, whole, which does nothing unless it has a job (Alt-b, Alt-f, Alt-d),
// as in readline. A control character after an escape that makes no Alt key
// with a job (Alt-Backspace has one) breaks it off: the escape was the Escape
// key, and the character (Enter, Tab) is itself, however soon it came.
enum class Progress { more, complete, broken };
Progress progress(std::wstring_view sequence);

// Whether `sequence` is a terminal's string (ESC ] and the like, above): its
// progress depends on its last character alone, so that the text between
// its first three characters and its last may be dropped as it comes.
bool isString(std::wstring_view sequence);

// What a complete sequence means; an escape alone (nothing followed it in
// time) means nothing.
Meaning meaning(std::wstring_view sequence);

}  // namespace kelmora::keys
