#include "expansions.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "quotients.hpp"
#include "views.hpp"

namespace kelmora {
namespace {

std::uint64_t to64(const mpz_class& z) {
    std::uint64_t v = 0;
    mpz_export(&v, nullptr, -1, sizeof v, 0, 0, z.get_mpz_t());
    return v;
}

mpz_class powerOfTen(std::uint64_t power) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(power));
    return p;
}

// Appends n, below 10^width, in exactly `width` digits.
void appendPadded(std::string& out, const mpz_class& n, std::uint64_t width) {
    const std::size_t start = out.size();
    appendNumber(out, n);
    const std::size_t written = out.size() - start;
    if (n == 0) out.resize(start);
    const std::size_t digits = n == 0 ? 0 : written;
    out.insert(start, static_cast<std::size_t>(width) - digits, '0');
}

// The period of r/d, r < d, d below 2^60 and with a factor other than 2 and 5,
// by long division: its digits appended and whether it ended within
// maxPeriod digits.
bool periodBySteps(std::string& out, std::uint64_t r, std::uint64_t d) {
    const std::uint64_t start = r;
    for (std::uint64_t count = 0; count < maxPeriod; ++count) {
        r *= 10;  // below 10 * 2^60: no overflow
        out += static_cast<char>('0' + r / d);
        r %= d;
        if (r == start) return true;
    }
    return false;
}

// The shortest period of the text, from its prefix function.
std::uint64_t shortestPeriod(const std::string& text) {
    std::vector<std::uint32_t> border(text.size(), 0);
    for (std::size_t i = 1; i < text.size(); ++i) {
        std::uint32_t k = border[i - 1];
        while (k > 0 && text[i] != text[k])
            k = border[k - 1];
        if (text[i] == text[k]) ++k;
        border[i] = k;
    }
    return text.size() - border.back();
}

// The same for any d: the first 2w digits of r/d at once, for w from 32 up
// to maxPeriod. A period of the fraction within w digits is the shortest
// period of 2w of its digits (two periods that fit in them together make
// one of their greatest common divisor), and the remainders tell whether
// that shortest period is the fraction's.
bool periodAtOnce(std::string& out, const mpz_class& r, const mpz_class& d) {
    std::string text;
    for (std::uint64_t w = 32;; w = std::min(w * 8, maxPeriod)) {
        text.clear();
        appendPadded(text, r * powerOfTen(2 * w) / d, 2 * w);
        const std::uint64_t period = shortestPeriod(text);
        if (period <= w) {
            mpz_class turn;
            const mpz_class ten = 10;
            mpz_powm_ui(turn.get_mpz_t(), ten.get_mpz_t(), static_cast<unsigned long>(period), d.get_mpz_t());
            if ((r * turn - r) % d == 0) {
                out.append(text, 0, static_cast<std::size_t>(period));
                return true;
            }
        }
        if (w == maxPeriod) break;
    }
    out.append(text, 0, static_cast<std::size_t>(maxPeriod));
    return false;
}

}  // namespace

void appendDecimal(std::string& out, const ExactReduced& x) {
    if (x.negative) out += '-';
    mpz_class whole;
    mpz_class rest;
    mpz_tdiv_qr(whole.get_mpz_t(), rest.get_mpz_t(), x.num.get_mpz_t(), x.den.get_mpz_t());
    appendNumber(out, whole);
    if (rest == 0) return;
    out += '.';
    // The denominator is 2^a 5^b m: max(a, b) digits come before the period,
    // which m > 1 has.
    const mpz_class& d = x.den;
    const auto twos = static_cast<std::uint64_t>(mpz_scan1(d.get_mpz_t(), 0));
    mpz_class m = d >> static_cast<mp_bitcnt_t>(twos);
    const mpz_class five = 5;
    const auto fives = static_cast<std::uint64_t>(mpz_remove(m.get_mpz_t(), m.get_mpz_t(), five.get_mpz_t()));
    const std::uint64_t before = std::max(twos, fives);
    mpz_class lead;
    mpz_class start;
    mpz_tdiv_qr(lead.get_mpz_t(), start.get_mpz_t(), mpz_class(rest * powerOfTen(before)).get_mpz_t(),
                d.get_mpz_t());
    appendPadded(out, lead, before);
    if (start == 0) return;
    out += '(';
    const bool whole64 = mpz_sizeinbase(d.get_mpz_t(), 2) <= 60;
    const bool ended = whole64 ? periodBySteps(out, to64(start), to64(d)) : periodAtOnce(out, start, d);
    out += ended ? ")" : "...)";
}

void appendContinued(std::string& out, const ExactReduced& x) {
    Expansion e;
    startExpansion(e, x.negative ? mpz_class(-x.num) : x.num, x.den);
    mpz_class q;
    nextPartial(e, q);
    out += '[';
    appendNumber(out, q);
    const char* separator = "; ";
    while (nextPartial(e, q)) {
        out += separator;
        separator = ", ";
        appendNumber(out, q);
    }
    out += ']';
}

}  // namespace kelmora
