// Whether standard input is read through the line editor: only where the
// editor can show what is typed and hand on every byte of it unchanged.
#pragma once

namespace kelmora {

// True when standard input and output are a terminal, TERM names a terminal
// type that terminfo describes as the editor draws on it (automatic margins,
// ECMA-48's cursor moves and erases; not "dumb"), and the locale's character
// encoding, taken from the environment (LC_ALL, LC_CTYPE, LANG), is UTF-8 (a
// UTF-8 locale named there that is not installed counts, with C.UTF-8's
// characters). It then leaves that encoding in force for the editor;
// otherwise the C locale's stays. Numbers are never read in any locale but the
// classic one.
bool editableConsole();

}  // namespace kelmora
