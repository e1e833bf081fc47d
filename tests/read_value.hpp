// Reads text the way the program reads a typed value: the formatted read of a
// long double in the classic locale.
#pragma once

#include <locale>
#include <sstream>
#include <string>

inline long double readValue(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    long double v = 0;
    in >> v;
    return v;
}
