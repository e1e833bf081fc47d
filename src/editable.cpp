#include "editable.hpp"

#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kelmora {
namespace {

// A terminfo string without its padding ($<50>), which a terminal emulator
// does not need.
std::string withoutPadding(const char* text) {
    std::string s = text;
    for (std::size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
        const std::size_t close = s.find('>', at);
        if (close == std::string::npos) break;
        s.erase(at, close + 1 - at);
    }
    return s;
}

bool hasString(const char* name, std::string_view value) {
    const char* s = tigetstr(name);
    return s != nullptr && s != reinterpret_cast<const char*>(-1) && withoutPadding(s) == value;  // NOLINT
}

// Whether terminfo knows the terminal type (asked quietly: libedit, started
// on an unknown one, would say so on standard error and fall back on settings
// of its own), and describes it as the editor draws on it: with automatic
// margins, and ECMA-48's moves of the cursor and erases (xterm and its likes,
// screen, tmux, the Linux console, vt100, vt220, rxvt).
bool drawableTerminal(const char* term) {
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != 0) return false;  // 0 is OK, -1 ERR
    const bool drawable = tigetflag("am") == 1 && hasString("cuu", "\033[%p1%dA") &&
                          hasString("cud", "\033[%p1%dB") && hasString("cuf", "\033[%p1%dC") &&
                          hasString("el", "\033[K") && hasString("ed", "\033[J");
    del_curterm(cur_term);
    return drawable;
}

// The locale the environment names for the character encoding: LC_ALL,
// LC_CTYPE or LANG, the first that is set and not empty.
std::string_view localeNamed() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
    return "";
}

// Whether a locale's name says UTF-8 (de_DE.UTF-8, fr_FR.utf8@euro).
bool namesUtf8(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string codeset;
    for (const char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1))
        if (c != '-' && c != '_') codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf8";
}

bool inUtf8() { return std::string_view(nl_langinfo(CODESET)) == "UTF-8"; }

// In UTF-8 the editor hands on every byte: each character as its bytes, and
// each byte that begins no character as that byte alone. In another encoding
// (the C locale's is ASCII) it could not show or keep the bytes above 127.
// A UTF-8 locale that is named but not installed (LANG=fr_FR.UTF-8 on a
// machine without it) still says the terminal's encoding: the editor then
// takes its characters' classes and widths from C.UTF-8.
bool utf8Locale() {
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        if (inUtf8()) return true;
    } else if (namesUtf8(localeNamed()) && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && inUtf8()) {
        return true;
    }
    std::setlocale(LC_CTYPE, "C");
    return false;
}

}  // namespace

bool editableConsole() {
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
           std::string_view(term) != "dumb" && drawableTerminal(term) && utf8Locale();
}

}  // namespace kelmora
