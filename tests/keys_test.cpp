// The escape sequences of terminals' keys, as terminals send them (their
// terminfo entries and their documentation): each read whole, never a part of
// one left over as text, and each meaning its key's editing job or nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "keys.hpp"

namespace {

using kelmora::keys::Edit;
using kelmora::keys::Progress;

struct KeyCase {
    const char* name;
    std::wstring sequence;  // complete
    Edit edit;
    wchar_t text = 0;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase keyCases[] = {
    // xterm and its likes; tmux sends these whatever the terminal type.
    {"xterm Left", L"\033[D", Edit::left},
    {"xterm Right", L"\033[C", Edit::right},
    {"xterm Up", L"\033[A", Edit::up},
    {"xterm Down", L"\033[B", Edit::down},
    {"xterm Left, application mode", L"\033OD", Edit::left},
    {"xterm Home", L"\033[H", Edit::home},
    {"xterm End", L"\033[F", Edit::end},
    {"xterm Home, application mode", L"\033OH", Edit::home},
    {"xterm End, application mode", L"\033OF", Edit::end},
    {"xterm Delete", L"\033[3~", Edit::deleteNext},
    {"xterm Ctrl-Left", L"\033[1;5D", Edit::wordLeft},
    {"xterm Ctrl-Right", L"\033[1;5C", Edit::wordRight},
    {"xterm Alt-Left", L"\033[1;3D", Edit::wordLeft},
    {"xterm Alt-Right", L"\033[1;3C", Edit::wordRight},
    {"xterm Meta-Left", L"\033[1;9D", Edit::wordLeft},
    {"xterm Ctrl-Shift-Left", L"\033[1;6D", Edit::wordLeft},
    {"xterm Shift-Left", L"\033[1;2D", Edit::left},
    {"xterm Shift-Right", L"\033[1;2C", Edit::right},
    {"xterm Shift-Up", L"\033[1;2A", Edit::up},
    {"xterm Shift-Down", L"\033[1;2B", Edit::down},
    {"xterm Ctrl-Home", L"\033[1;5H", Edit::home},
    {"xterm Ctrl-End", L"\033[1;5F", Edit::end},
    {"xterm Shift-Home", L"\033[1;2H", Edit::home},
    {"xterm Ctrl-Delete", L"\033[3;5~", Edit::deleteWordAfter},
    {"xterm Shift-Delete", L"\033[3;2~", Edit::deleteNext},
    {"xterm Insert", L"\033[2~", Edit::none},
    {"xterm PageUp", L"\033[5~", Edit::none},
    {"xterm PageDown", L"\033[6~", Edit::none},
    {"xterm Ctrl-PageUp", L"\033[5;5~", Edit::none},
    {"xterm F1", L"\033OP", Edit::none},
    {"xterm F4", L"\033OS", Edit::none},
    {"xterm Shift-F1", L"\033[1;2P", Edit::none},
    {"xterm F5", L"\033[15~", Edit::none},
    {"xterm F12", L"\033[24~", Edit::none},
    {"xterm Ctrl-F12", L"\033[24;5~", Edit::none},
    {"older terminals' Ctrl-Left", L"\033[5D", Edit::wordLeft},
    {"older xterm's Ctrl-F1", L"\033O5P", Edit::none},
    {"Alt-b", L"\033b", Edit::wordLeft},
    {"Alt-f", L"\033f", Edit::wordRight},
    {"Alt-d", L"\033d", Edit::deleteWordAfter},
    {"Alt-Backspace", L"\033\x7F", Edit::deleteWordBefore},
    {"Alt-Ctrl-H", L"\033\x08", Edit::deleteWordBefore},
    // screen and tmux as terminal types, the Linux console.
    {"screen Home", L"\033[1~", Edit::home},
    {"screen End", L"\033[4~", Edit::end},
    {"vt220 Find", L"\033[1~", Edit::home},
    {"linux F1", L"\033[[A", Edit::none},
    {"linux F5", L"\033[[E", Edit::none},
    {"linux F6", L"\033[17~", Edit::none},
    // vt100's keypad in application mode.
    {"vt100 PF1", L"\033OP", Edit::none},
    {"keypad 0", L"\033Op", Edit::text, L'0'},
    {"keypad 5", L"\033Ou", Edit::text, L'5'},
    {"keypad 9", L"\033Oy", Edit::text, L'9'},
    {"keypad point", L"\033On", Edit::text, L'.'},
    {"keypad minus", L"\033Om", Edit::text, L'-'},
    {"keypad plus", L"\033Ok", Edit::text, L'+'},
    {"keypad Enter", L"\033OM", Edit::enter},
    // rxvt.
    {"rxvt Home", L"\033[7~", Edit::home},
    {"rxvt End", L"\033[8~", Edit::end},
    {"rxvt Ctrl-Home", L"\033[7^", Edit::home},
    {"rxvt Shift-End", L"\033[8$", Edit::end},
    {"rxvt Shift-Insert", L"\033[2$", Edit::none},
    {"rxvt Ctrl-Delete", L"\033[3^", Edit::deleteWordAfter},
    {"rxvt Shift-Delete", L"\033[3$", Edit::deleteNext},
    {"rxvt Ctrl-Shift-Delete", L"\033[3@", Edit::deleteWordAfter},
    {"rxvt Ctrl-Left", L"\033Od", Edit::wordLeft},
    {"rxvt Ctrl-Right", L"\033Oc", Edit::wordRight},
    {"rxvt Ctrl-Up", L"\033Oa", Edit::up},
    {"rxvt Shift-Left", L"\033[d", Edit::left},
    {"rxvt Shift-Right", L"\033[c", Edit::right},
    {"rxvt Shift-Up", L"\033[a", Edit::up},
    {"rxvt Alt-Left", L"\033\033[D", Edit::wordLeft},
    {"rxvt Alt-Right", L"\033\033[C", Edit::wordRight},
    {"rxvt Alt-Up", L"\033\033[A", Edit::up},
    {"Escape, then Alt-b", L"\033\033b", Edit::wordLeft},
    // Alt and a key that is text, with no job: whole, and nothing, as in
    // readline, however soon the key followed the escape.
    {"Alt-e", L"\033e", Edit::none},
    {"Alt-point", L"\033.", Edit::none},
    {"Alt-5", L"\0335", Edit::none},
    {"Alt-Shift-B", L"\033B", Edit::none},
    {"Alt-x, a Meta key of Emacs", L"\033x", Edit::none},
    {"Alt-Space", L"\033 ", Edit::none},
    {"Alt-e acute", L"\033\u00e9", Edit::none},
    {"Alt and a byte that begins no character", L"\033\xdce9", Edit::none},
    {"rxvt's Alt-5", L"\033\0335", Edit::none},
    {"Escape three times, then a digit", L"\033\033\0338", Edit::none},
    {"Escape, then rxvt's Alt-Left", L"\033\033\033[D", Edit::wordLeft},
    {"rxvt F1", L"\033[11~", Edit::none},
    {"rxvt Ctrl-PageUp", L"\033[5^", Edit::none},
    // Bracketed paste's markers, exactly.
    {"paste start", L"\033[200~", Edit::pasteStart},
    {"paste end", L"\033[201~", Edit::pasteEnd},
    {"200 with a modifier", L"\033[200;1~", Edit::none},
    {"201 ended otherwise", L"\033[201$", Edit::none},
    // What no key of these sends: whole, and nothing.
    {"unknown final", L"\033[99;9z", Edit::none},
    {"kitty's Ctrl-a", L"\033[97;5u", Edit::none},
    {"many parameters", L"\033[1;2;3;4;5;6;7;8;9~", Edit::none},
    {"private parameters", L"\033[?1;2c", Edit::none},
    {"private Left", L"\033[>1;5D", Edit::none},
    {"SGR mouse", L"\033[<0;10;10M", Edit::none},
    {"X10 mouse", L"\033[M !!", Edit::none},
    {"focus in", L"\033[I", Edit::none},
    {"intermediate", L"\033[1 q", Edit::none},
    {"sub-parameters", L"\033[1;5:1D", Edit::wordLeft},
    // Replies to a program's queries, left unread when it ended: a string
    // ended by BEL, or by ESC \ (the string broken off at its escape, below,
    // then ESC \ a key of its own); control sequences of any length.
    {"a colour, ended by BEL", L"\033]11;rgb:0000/0000/0000\a", Edit::none},
    {"rxvt's Alt before a string", L"\033\033]11;rgb:0/0/0\a", Edit::none},
    {"a string's end", L"\033\\", Edit::none},
    {"the terminal's features", L"\033[?64;1;2;6;9;15;16;17;18;21;22;28c", Edit::none},
    {"a private mode's setting", L"\033[?2004;1$y", Edit::none},
    {"a mode's setting", L"\033[2;1$y", Edit::none},
    {"Alt-[ alone", L"\033[", Edit::none},
    {"Alt-O alone", L"\033O", Edit::none},
    {"Escape alone", L"\033", Edit::none},
    {"Escape twice", L"\033\033", Edit::none},
};

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, ReadWholeWithItsMeaning) {
    const KeyCase& c = GetParam();
    // Each part of a sequence asks for more; the whole is complete (an
    // escape, or an escape and "[" or "O", is complete when nothing follows in
    // time, which the editor decides).
    const bool waitsForTime = c.sequence == L"\033" || c.sequence == L"\033\033" || c.sequence == L"\033[" ||
                              c.sequence == L"\033O";
    // No part of it is a key yet, nor means one: a sequence cut a character
    // early does nothing.
    for (std::size_t n = 1; n < c.sequence.size(); ++n) {
        const std::wstring_view part = std::wstring_view(c.sequence).substr(0, n);
        EXPECT_EQ(kelmora::keys::progress(part), Progress::more) << n;
        if (c.edit != Edit::none) EXPECT_NE(kelmora::keys::meaning(part).edit, c.edit) << n;
    }
    EXPECT_EQ(kelmora::keys::progress(c.sequence), waitsForTime ? Progress::more : Progress::complete);
    const kelmora::keys::Meaning meaning = kelmora::keys::meaning(c.sequence);
    EXPECT_EQ(meaning.edit, c.edit);
    if (c.edit == Edit::text) EXPECT_EQ(meaning.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Keys, testing::ValuesIn(keyCases));

// A character that cannot continue a sequence breaks it off: the character is
// read again as the next key, and what came before it means nothing.
struct BrokenCase {
    const char* name;
    std::wstring sequence;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

const BrokenCase brokenCases[] = {
    {"Escape, then Enter", L"\033\r"},
    {"Escape, then Tab", L"\033\t"},
    {"a control character in the parameters", L"\033[1;\x03"},
    {"a line end in the parameters", L"\033[1\r"},
    {"a letter beyond ASCII", L"\033[1\u00e9"},
    {"a parameter after an intermediate", L"\033[1 2"},
    {"the Linux console's F-key cut off", L"\033[[\r"},
    {"application mode cut off", L"\033O\x7F"},
    {"rxvt's Alt, then Enter", L"\033\033\r"},
    // Escape before a control character that makes no Alt key with a job:
    // the control character is itself, however soon it follows.
    {"Escape, then Ctrl-A", L"\033\x01"},
    {"Escape, then a C1 control character", L"\033\u0085"},
    // A reply's string, cut off by a key no reply holds, or at the escape
    // that ends it or begins the next key.
    {"a colour cut off by Enter", L"\033]11;rgb:00\r"},
    {"a device control string cut off by Tab", L"\033P1$r\t"},
    {"a colour at its end", L"\033]10;rgb:ffff/ffff/ffff\033"},
    {"a device control string at its end", L"\033P1$r0;1m\033"},
    {"a terminal's name and version at its end", L"\033P>|tmux 3.3a\033"},
    {"an application's string at its end", L"\033_Gi=1;OK\033"},
    {"Alt-], then a key's sequence", L"\033]\033"},
};

class Broken : public testing::TestWithParam<BrokenCase> {};

TEST_P(Broken, ByItsLastCharacter) {
    EXPECT_EQ(kelmora::keys::progress(GetParam().sequence), Progress::broken);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Broken, testing::ValuesIn(brokenCases));

TEST(Keys, ASequenceLongerThanAnyKeyEndsAsNothing) {
    std::wstring sequence = L"\033[";
    while (kelmora::keys::progress(sequence) == Progress::more && sequence.size() < 1000)
        sequence += L'1';
    EXPECT_GT(sequence.size(), 200U);
    EXPECT_LT(sequence.size(), 300U);
    EXPECT_EQ(kelmora::keys::progress(sequence), Progress::complete);
    EXPECT_EQ(kelmora::keys::meaning(sequence).edit, Edit::none);
}

TEST(Keys, AStringOfAnyLengthIsReadWholeByItsLastCharacter) {
    // A clipboard's contents: only the string's last character decides.
    const std::wstring start = L"\033]52;c;";
    EXPECT_TRUE(kelmora::keys::isString(start));
    EXPECT_TRUE(kelmora::keys::isString(L"\033\033P"));
    EXPECT_FALSE(kelmora::keys::isString(L"\033[1;5D"));
    const std::wstring text(100000, L'A');
    EXPECT_EQ(kelmora::keys::progress(start + text), Progress::more);
    EXPECT_EQ(kelmora::keys::progress(start + text + L'\a'), Progress::complete);
    EXPECT_EQ(kelmora::keys::meaning(start + text + L'\a').edit, Edit::none);
    EXPECT_EQ(kelmora::keys::progress(start + text + L'\033'), Progress::broken);
}

}  // namespace
