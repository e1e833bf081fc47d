// The command line: what the program is asked to do.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "dialogue.hpp"

namespace kelmora {

enum class Action {
    converse,  // the dialogue
    help,      // say what the program is and how to call it
    version,   // say which program this is
    refuse,    // a wrong command line
};

struct Options {
    Action action = Action::converse;
    Mode mode = Mode::extended;
    std::string_view wrong;  // what was refused: an option or an argument
    bool wrongIsOption = false;
};

// Reads the words after the program's name, GNU style: --help and --version
// act at once (the first one given counts), "--" ends the options, and
// anything not understood is refused.
Options parseOptions(std::span<const char* const> words);

// The text for --help.
void writeHelp(std::ostream& out);

// The complaint about a wrong command line, for standard error.
void writeRefusal(std::ostream& err, const Options& o);

}  // namespace kelmora
