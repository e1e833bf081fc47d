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
    out = {t.negative, valueOfDigits(t.digits, t.count), static_cast<int>(exponent)};
    return true;
}

namespace {

// Eight digits at once, as one 64-bit word: the first digit in its lowest
// byte, whatever the processor's byte order, then pairs, fours and eights
// of digits combined by multiplication.
std::uint64_t valueOfEight(const char* digits) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(digits[i]);
    v -= 0x3030303030303030;
    v = v * 10 + (v >> 8);  // each 16-bit lane: a pair of digits, in its low byte
    const std::uint64_t pairs = ((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
                                 ((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
                                32;
    return pairs;
}

}  // namespace

std::uint64_t valueOfDigits(const char* digits, std::size_t n) {
    std::uint64_t v = 0;
    for (; n >= 8; n -= 8, digits += 8)
        v = v * 100'000'000 + valueOfEight(digits);
    for (; n > 0; --n, ++digits)
        v = v * 10 + static_cast<std::uint64_t>(*digits - '0');
    return v;
}

}  // namespace kelmora
