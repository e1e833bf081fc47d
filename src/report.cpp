#include "report.hpp"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

namespace kelmora {
namespace {

// The texts of a report's lines.
constexpr std::string_view scaledLine = "  New Fractional: ";
constexpr std::string_view factorLine = "  The Greatest Common Factor: ";
constexpr std::string_view noFactorLine = "  No reduction possible\n";
constexpr std::string_view answerLine = "  answer: ";

// The text of a report on 64-bit numbers. Its longest: every line, with
// numbers of 20 characters ("-9223372036854775808") where numbers go, and the
// answer mixed ("-W R/D"), which the room below holds.
constexpr std::size_t longestNumber = 20;
constexpr std::size_t longestReport = scaledLine.size() + 2 * longestNumber + 2 + factorLine.size() +
                                      longestNumber + 1 + answerLine.size() + 1 + 3 * longestNumber + 2 + 2;
struct Text {
    char data[256];
    std::size_t size = 0;
};
static_assert(sizeof(Text::data) >= longestReport, "a report on 64-bit numbers must fit its text");

void add(Text& t, std::string_view s) {
    const std::size_t n = std::min(s.size(), sizeof t.data - t.size);  // never more than the room left
    std::memcpy(t.data + t.size, s.data(), n);
    t.size += n;
}

template <std::integral Number>
void add(Text& t, Number n) {
    const auto [end, error] = std::to_chars(t.data + t.size, std::end(t.data), n);
    if (error == std::errc()) t.size = static_cast<std::size_t>(end - t.data);
}

// The text of a report on big integers, of any length.
void add(std::string& t, std::string_view s) { t += s; }

void add(std::string& t, const mpz_class& n) { appendNumber(t, n); }

template <std::integral Number>
void add(std::string& t, Number n) {
    char digits[24];
    t.append(digits, static_cast<std::size_t>(std::to_chars(digits, std::end(digits), n).ptr - digits));
}

// The working lines of a report, the same for either kind of number: an
// expression's working, or the scaled pair when it was scaled; then the
// common factor or that there is none.
template <class Out, class Whole, class Factor>
void composeWorking(Out& t, bool scaled, const Whole& num, const Whole& den, const Factor& factor,
                    const Shown& shown) {
    if (!shown.working.empty()) {
        add(t, shown.working);
    } else if (scaled) {
        add(t, scaledLine);
        add(t, num);
        add(t, shown.ratio ? ":" : "/");
        add(t, den);
        add(t, "\n");
    }
    if (factor == 1) {
        add(t, noFactorLine);
    } else {
        add(t, factorLine);
        add(t, factor);
        add(t, "\n");
    }
}

// The answer: "P/Q", "-P/Q", "P"; mixed, one above 1 that is not whole as
// "W R/Q"; a ratio as "P:Q".
template <class Out, class Fraction>
void composeFraction(Out& t, const Fraction& r, bool mixed, bool ratio) {
    if (r.negative) add(t, "-");
    if (ratio) {
        add(t, r.num);
        add(t, ":");
        add(t, r.den);
        return;
    }
    if (mixed && r.den != 1 && r.num > r.den) {
        add(t, r.num / r.den);
        add(t, " ");
        add(t, r.num % r.den);
    } else {
        add(t, r.num);
    }
    if (r.den != 1) {
        add(t, "/");
        add(t, r.den);
    }
}

// The report without views beyond the mixed form, or the answer alone.
template <class Out, class Whole, class Factor, class Fraction>
void compose(Out& t, bool scaled, const Whole& num, const Whole& den, const Factor& factor, const Fraction& r,
             Output output, bool mixed, const Shown& shown) {
    if (output == Output::answers) {
        composeFraction(t, r, mixed, shown.ratio);
        add(t, "\n");
        return;
    }
    composeWorking(t, scaled, num, den, factor, shown);
    add(t, answerLine);
    composeFraction(t, r, mixed, shown.ratio);
    add(t, "\n\n");
}

// A report with the approximations: the working lines unless the answers
// come alone, then the answer as the views write it.
template <class Whole, class Factor>
void writeViewed(std::ostream& out, bool scaled, const Whole& num, const Whole& den, const Factor& factor,
                 const ExactReduced& answer, Output output, const Views& v, const Shown& shown) {
    std::string t;
    if (output == Output::report) composeWorking(t, scaled, num, den, factor, shown);
    appendAnswer(t, answer, v, output == Output::answers, shown.ratio);
    out.write(t.data(), static_cast<std::streamsize>(t.size()));
}

}  // namespace

void writeReport(std::ostream& out, const Scaled& s, Output output, const Views& v, const Shown& shown) {
    const std::uint64_t factor = gcf(s.num, s.den);
    const Reduced r = reduce(s.num, s.den, factor);
    if (anyView(v)) {
        writeViewed(out, s.scaled, s.num, s.den, factor, big(r), output, v, shown);
        return;
    }
    if (!shown.working.empty()) {
        std::string t;
        compose(t, s.scaled, s.num, s.den, factor, r, output, v.mixed, shown);
        out.write(t.data(), static_cast<std::streamsize>(t.size()));
        return;
    }
    Text t;
    compose(t, s.scaled, s.num, s.den, factor, r, output, v.mixed, shown);
    out.write(t.data, static_cast<std::streamsize>(t.size));
}

void writeReport(std::ostream& out, const Exact& e, Output output, const Views& v, const Shown& shown) {
    const mpz_class factor = gcf(e.num, e.den);
    const ExactReduced r = reduce(e, factor);
    if (anyView(v)) {
        writeViewed(out, e.scaled, e.num, e.den, factor, r, output, v, shown);
        return;
    }
    std::string t;
    compose(t, e.scaled, e.num, e.den, factor, r, output, v.mixed, shown);
    out.write(t.data(), static_cast<std::streamsize>(t.size()));
}

}  // namespace kelmora
