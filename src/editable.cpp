#include "editable.hpp"

#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

namespace kelmora {
namespace {

// Whether terminfo knows the terminal type, asked quietly: libedit, started on
// an unknown one, would say so on standard error and fall back on settings of
// its own.
bool knownTerminal(const char* term) {
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != 0) return false;  // 0 is OK, -1 ERR
    del_curterm(cur_term);
    return true;
}

// In UTF-8 the editor hands on every byte: each character as its bytes, and
// each byte that begins no character as that byte alone. In another encoding
// (the C locale's is ASCII) it could not show or keep the bytes above 127.
bool utf8Locale() {
    if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
    if (std::string_view(nl_langinfo(CODESET)) == "UTF-8") return true;
    std::setlocale(LC_CTYPE, "C");
    return false;
}

}  // namespace

bool editableConsole() {
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
           std::string_view(term) != "dumb" && knownTerminal(term) && utf8Locale();
}

}  // namespace kelmora
