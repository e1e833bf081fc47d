#include "decimal.hpp"

#include <charconv>
#include <cstring>
#include <limits>

namespace kelmora {
namespace {

constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t twoTo63 = maxPositive + 1;  // the magnitude of -2^63

// digits * 10^power, when that is a whole number of at most 2^63.
bool magnitude(std::uint64_t digits, int power, std::uint64_t& out) {
    if (power < 0 && digits != 0) return false;
    for (int i = 0; i < power && digits != 0; ++i) {
        if (digits > twoTo63 / 10) return false;
        digits *= 10;
    }
    if (digits > twoTo63) return false;
    out = digits;
    return true;
}

}  // namespace

std::size_t textOf(const DecimalText& t, char (&out)[maxTextSize]) {
    char* p = out;
    if (t.negative) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    std::memcpy(p, t.digits, t.count);
    p += t.count;
    if (t.dropped) *p++ = '1';
    if (t.count == 0) *p++ = '0';
    *p++ = 'e';
    p = std::to_chars(p, out + maxTextSize - 1, t.exponent).ptr;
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

void dropTrailingZeros(Decimal& d) {
    if (d.digits == 0) {
        d.exponent = 0;
        return;
    }
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
}

bool fitsWhole(const Decimal& d) {
    std::uint64_t whole = 0;
    return magnitude(d.digits, d.exponent < 0 ? 0 : d.exponent, whole);
}

bool wholeOf(const Decimal& d, int places, std::int64_t& out) {
    std::uint64_t m = 0;
    if (!magnitude(d.digits, d.exponent + places, m)) return false;
    if (!d.negative && m > maxPositive) return false;
    // 0 - m is computed in unsigned arithmetic; the conversion of its bit
    // pattern back to int64 is exact (two's complement since C++20).
    out = d.negative ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
    return true;
}

}  // namespace kelmora
