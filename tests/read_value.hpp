// Reads text the way the program reads a typed value.
#pragma once

#include <locale>
#include <sstream>
#include <string>

#include "extended.hpp"
#include "reader.hpp"

inline kelmora::Extended readValue(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    kelmora::Extended v;
    kelmora::readValue(in, v);
    return v;
}
