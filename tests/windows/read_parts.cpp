// Reads numbers, one a line, as the program reads them, and writes for each
// the value read and that value times ten, as the extended format stores them
// (sign, biased exponent, significand, in hexadecimal), or "refused". Built
// for Windows and for this machine, the two must write the same lines.
#include <cstdio>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>

#include "extended.hpp"
#include "floating_point.hpp"
#include "reader.hpp"

namespace {

void print(const kelmora::Parts& p) {
    std::printf(" %c%04x:%016llx", p.negative ? '-' : '+', static_cast<unsigned>(p.exponent),
                static_cast<unsigned long long>(p.significand));
}

}  // namespace

int main() {
    if (!kelmora::setUpFloatingPoint()) {
        std::fputs("the floating-point unit cannot be set to 64-bit precision\n", stderr);
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        in.imbue(std::locale::classic());
        kelmora::Extended v;
        if (kelmora::readValue(in, v).fail()) {
            std::puts("refused");
            continue;
        }
        print(kelmora::partsOf(v));
        print(kelmora::partsOf(kelmora::times10(v)));
        std::putchar('\n');
    }
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
