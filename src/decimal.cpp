#include "decimal.hpp"

#include <charconv>
#include <cstring>

namespace kelmora {
std::size_t textOf(const DecimalText& t, char (&out)[maxTextSize]) {
    char* p = out;
    if (t.negative) *p++ = '-';
    std::memcpy(p, t.digits, t.count);
    p += t.count;
    std::size_t digits = t.count;
    if (t.dropped) {
        *p++ = '1';
        ++digits;
    }
    if (digits == 0) *p++ = '0';
    *p++ = 'e';
    p = std::to_chars(p, out + maxTextSize - 1, t.exponent - static_cast<std::int64_t>(digits)).ptr;
    *p = '\0';
    return static_cast<std::size_t>(p - out);
}

bool shortForm(const DecimalText& t, Decimal& out) {
    const std::int64_t exponent = t.exponent - static_cast<std::int64_t>(t.count);
    if (t.count > 19 || t.dropped || exponent < -exactPowers || exponent > exactPowers) return false;
    Decimal d{t.negative, 0, static_cast<int>(exponent)};
    for (std::size_t i = 0; i < t.count; ++i)
        d.digits = d.digits * 10 + static_cast<std::uint64_t>(t.digits[i] - '0');
    out = d;
    return true;
}

}  // namespace kelmora
