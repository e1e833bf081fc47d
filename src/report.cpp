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

void add(std::string& t, const mpz_class& n) { appendNumber(t, n); }

template <std::integral Number>
void add(std::string& t, Number n) {
    char digits[24];
    t.append(digits, static_cast<std::size_t>(std::to_chars(digits, std::end(digits), n).ptr - digits));
}

// The working lines of a report, the same for either kind of number: the
// scaled pair when it was scaled, and the common factor or that there is none.
template <class Out, class Whole, class Factor>
void composeWorking(Out& t, bool scaled, const Whole& num, const Whole& den, const Factor& factor) {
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
}

// The whole plain report.
template <class Out, class Whole, class Factor, class Fraction>
void compose(Out& t, bool scaled, const Whole& num, const Whole& den, const Factor& factor,
             const Fraction& r) {
    composeWorking(t, scaled, num, den, factor);
    add(t, r.negative ? "  answer: -" : "  answer: ");
    add(t, r.num);
    if (r.den != 1) {
        add(t, "/");
        add(t, r.den);
    }
    add(t, "\n\n");
}

// A report with views: the working lines unless the answers come alone, then
// the answer as the views write it.
template <class Whole, class Factor>
void writeViewed(std::ostream& out, bool scaled, const Whole& num, const Whole& den, const Factor& factor,
                 const ExactReduced& answer, const Views& v) {
    std::string t;
    if (!v.answersOnly) composeWorking(t, scaled, num, den, factor);
    appendAnswer(t, answer, v);
    out.write(t.data(), static_cast<std::streamsize>(t.size()));
}

}  // namespace

void writeReport(std::ostream& out, const Scaled& s, const Views& v) {
    const std::uint64_t factor = gcf(s.num, s.den);
    const Reduced r = reduce(s.num, s.den, factor);
    if (!v.plain()) {
        writeViewed(out, s.scaled, s.num, s.den, factor, big(r), v);
        return;
    }
    Text t;
    compose(t, s.scaled, s.num, s.den, factor, r);
    out.write(t.data, static_cast<std::streamsize>(t.size));
}

void writeReport(std::ostream& out, const Exact& e, const Views& v) {
    const mpz_class factor = gcf(e.num, e.den);
    const ExactReduced r = reduce(e, factor);
    if (!v.plain()) {
        writeViewed(out, e.scaled, e.num, e.den, factor, r, v);
        return;
    }
    std::string t;
    compose(t, e.scaled, e.num, e.den, factor, r);
    out.write(t.data(), static_cast<std::streamsize>(t.size()));
}

}  // namespace kelmora
