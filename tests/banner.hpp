// The first four lines the program writes, as the tests expect them.
#pragma once

#include <string>

inline const std::string banner =
    "Kelmora [version 2.0]\n"
    "Written by the Kelmora developers\n"
    "Released under the MIT License\n"
    "\n";
