#include "report.hpp"

#include <charconv>
#include <concepts>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

namespace kelmora {
namespace {

// The text of a report on 64-bit numbers, which never needs more room.
struct Text {
    char data[256];
    std::size_t size = 0;
};

void add(Text& t, std::string_view s) {
    std::memcpy(t.data + t.size, s.data(), s.size());
    t.size += s.size();
}

template <std::integral Number>
void add(Text& t, Number n) {
    t.size = static_cast<std::size_t>(std::to_chars(t.data + t.size, std::end(t.data), n).ptr - t.data);
}

// The text of a report on big integers, of any length.
void add(std::string& t, std::string_view s) { t += s; }

void add(std::string& t, const mpz_class& n) {
    const std::size_t start = t.size();
    t.resize(start + mpz_sizeinbase(n.get_mpz_t(), 10) + 2);  // the size may be one too large, and a sign
    mpz_get_str(t.data() + start, 10, n.get_mpz_t());
    t.resize(start + std::strlen(t.data() + start));
}

// The lines of a report, the same for either kind of number.
template <class Out, class Whole, class Factor, class Fraction>
void compose(Out& t, bool scaled, const Whole& num, const Whole& den, const Factor& factor,
             const Fraction& r) {
    if (scaled) {
        add(t, "  New Fractional: ");
        add(t, num);
        add(t, "/");
        add(t, den);
        add(t, "\n");
    }
    if (factor == 1) {
        add(t, "  No reduction possible\n");
    } else {
        add(t, "  The Greatest Common Factor: ");
        add(t, factor);
        add(t, "\n");
    }
    add(t, r.negative ? "  answer: -" : "  answer: ");
    add(t, r.num);
    if (r.den != 1) {
        add(t, "/");
        add(t, r.den);
    }
    add(t, "\n\n");
}

}  // namespace

void writeReport(std::ostream& out, const Scaled& s) {
    const std::uint64_t factor = gcf(s.num, s.den);
    Text t;
    compose(t, s.scaled, s.num, s.den, factor, reduce(s.num, s.den, factor));
    out.write(t.data, static_cast<std::streamsize>(t.size));
}

void writeReport(std::ostream& out, const Exact& e) {
    const mpz_class factor = gcf(e.num, e.den);
    std::string t;
    compose(t, e.scaled, e.num, e.den, factor, reduce(e, factor));
    out.write(t.data(), static_cast<std::streamsize>(t.size()));
}

}  // namespace kelmora
