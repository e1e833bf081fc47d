// The first four lines the program writes, as the tests expect them.
#pragma once

#include <string>

#include "version.hpp"

// The version is a string literal of its own, which the formatter cannot tell.
// clang-format off
inline const std::string banner =
    "Kelmora [version " KELMORA_VERSION "]\n"
    "Written by the Kelmora developers\n"
    "Released under the MIT License\n"
    "\n";
// clang-format on
