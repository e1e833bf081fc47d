// The command line: what the program is asked to do.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "answer.hpp"

namespace kelmora {

enum class Action {
    converse,  // the dialogue, or the answers alone, or the pairs given as numbers
    help,      // say what the program is and how to call it
    version,   // say which program this is
    refuse,    // a wrong command line
};

// What is wrong with a refused command line.
enum class Wrong {
    option,           // an option not known
    missingValue,     // an option that takes a value, given none
    unexpectedValue,  // an option that takes no value, given one
    badValue,         // a value that is not a whole number from 1 to the option's largest
    badTolerance,     // a value for --within that is not a number from 0 up
    noLines,          // --first-line where no lines are read: not --answers, or fractions given
};

struct Options {
    Action action = Action::converse;
    Run run;                                 // how pairs are scaled and answers written
    std::vector<std::string_view> operands;  // the fractions given on the command line, if any
    std::optional<std::uint64_t> firstLine;  // the number of the first line read, if given
    Wrong wrong = Wrong::option;             // when refused: what is wrong ...
    std::string_view what;                   // ... with which word
    std::string_view option;                 // ... and, for a value, of which option
};

// Separates the options from the operands in the words after the program's
// name, GNU style: --help and --version act at once (the first one given
// counts), "--" ends the options, and anything else not understood is
// refused. A word that begins with "-" and then a digit, a point or a
// character beyond ASCII is an operand ("-3", "-.5", "-3/4", "-½"), as is "-"
// alone.
Options parseOptions(std::span<const char* const> words);

// The text for --help.
void writeHelp(std::ostream& out);

// The complaint about a wrong command line, for standard error, in one write.
void writeRefusal(std::ostream& err, const Options& o);

}  // namespace kelmora
