// An independent reference for the shortest decimal of an extended value,
// worked out on the text std::to_chars writes, with string operations only.
#pragma once

#include <algorithm>
#include <charconv>
#include <string>

#include "decimal.hpp"

namespace reference {

// What the decimal should be, worked out on to_chars's text alone: its digits
// with the trailing zeros moved into the exponent, and whether the whole
// number it stands for (with no places) is at most 2^63.
struct Expected {
    bool fits = false;
    kelmora::Decimal decimal;
};

inline Expected fromText(long double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string text(buf, res.ptr);
    Expected e;
    if (text.find_first_of("in") != std::string::npos) return e;  // inf, nan
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        text.erase(0, 1);
    }
    int exponent = 0;
    if (const auto mark = text.find('e'); mark != std::string::npos) {
        exponent = std::stoi(text.substr(mark + 1));
        text.resize(mark);
    }
    if (const auto point = text.find('.'); point != std::string::npos) {
        exponent -= static_cast<int>(text.size() - point - 1);
        text.erase(point, 1);
    }
    text.erase(0, std::min(text.find_first_not_of('0'), text.size()));
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
        ++exponent;
    }
    if (text.empty()) {  // zero
        e.fits = true;
        e.decimal = {negative, 0, 0};
        return e;
    }
    const std::string whole =
        exponent > 0 ? text + std::string(static_cast<std::size_t>(exponent), '0') : text;
    const std::string limit = "9223372036854775808";
    e.fits = whole.size() < limit.size() || (whole.size() == limit.size() && whole <= limit);
    if (e.fits) e.decimal = {negative, std::stoull(text), exponent};
    return e;
}

}  // namespace reference
