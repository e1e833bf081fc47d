#include "refusal.hpp"

#include <gmpxx.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <ostream>

namespace kelmora {
namespace {

// What each reason is called: in the dialogue (a reason that cannot arise
// there has none), and after the word it names. In the order of Reason.
struct Words {
    Reason reason;
    const char* complaint;
    const char* named;
};
constexpr Words table[] = {
    {Reason::notANumber, "don't be stupid ...", "is not a number"},
    {Reason::tooLarge, "don't be stupid ...", "is too large for the 80-bit format (try --exact)"},
    {Reason::tooLargeAnyway, "don't be stupid ...", "is too large for the 80-bit format"},
    {Reason::tooManyDigits, "too many digits ...", "has too many digits"},
    {Reason::exponentRange, "too many digits ...",
     "needs a power of ten beyond those kept (10^-100001 to 10^99999)"},
    {Reason::zeroDenominator, "the denominator can't be zero ...", "is a zero denominator"},
    {Reason::noDenominator, nullptr, "has no denominator"},
    {Reason::notAFraction, nullptr, "is not one fraction"},
    {Reason::notProper, nullptr, "is not a proper fraction"},
    {Reason::zeroInFormat, "the denominator can't be zero ...", "is 0 in the 80-bit format (try --exact)"},
    {Reason::noTermBefore, nullptr, "has no number before it"},
    {Reason::noTermAfter, nullptr, "has no number after it"},
    {Reason::noOperator, nullptr, "has no operator before it"},
    {Reason::notClosed, nullptr, "is not closed"},
    {Reason::notOpened, nullptr, "has no '(' before it"},
    {Reason::zeroDivisor, nullptr, "is zero: division by zero"},
    {Reason::zeroPower, nullptr, "is zero to a negative power: division by zero"},
    {Reason::notWholeExponent, nullptr, "is not a whole exponent"},
    {Reason::unclear, nullptr, "is unclear beside '^': put it in parentheses"},
    {Reason::tooLargeResult, nullptr, "would have more than 200,000 digits"},
    {Reason::tooDeep, nullptr, "is nested too deeply (64 terms, and 64 operators, waiting at most)"},
    {Reason::ratioInExpression, nullptr, "is a ratio, which cannot be part of an expression"},
    {Reason::loneOperator, nullptr,
     "is an operator by itself: give the whole expression as one word, in quotes"},
};

// The table holds each reason at its own place.
constexpr bool inOrder(std::size_t i = 0) {
    return i == std::size(table) || (static_cast<std::size_t>(table[i].reason) == i && inOrder(i + 1));
}
static_assert(inOrder(), "each reason at its own place in the table");

const Words& wordsFor(Reason reason) { return table[static_cast<std::size_t>(reason)]; }

void appendNamed(Message& message, const Refusal& r) {
    message += '\'';
    appendQuoted(message, r.what);
    message += "' ";
    message += wordsFor(r.reason).named;
    message += '\n';
}

// Characters that show as nothing, or as a blank, on a terminal: spaces other
// than the ASCII blank, fillers (Hangul's, the Braille blank), and format
// characters (the byte-order mark, zero-width and direction marks, tags).
// Shown as their bytes, a message says what is there.
struct Range {
    char32_t first;
    char32_t last;
};
constexpr Range invisible[] = {
    {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
    {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x206F}, {0x2800, 0x2800}, {0x3000, 0x3000}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0xE0000, 0xE007F},
};

bool isInvisible(char32_t c) {
    return std::any_of(std::begin(invisible), std::end(invisible),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// The length of the UTF-8 character that begins at bytes[at], if it is a
// whole one that shows as itself (not a control or invisible character); 0
// otherwise.
std::size_t characterAt(const char* bytes, std::size_t size, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > size) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
        c = (c << 6) | (byte(at + i) & 0x3Fu);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool shortest = c >= least[length];
    const bool scalar = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    const bool control = c >= 0x80 && c <= 0x9F;  // C1 controls
    return shortest && scalar && !control && !isInvisible(c) ? length : 0;
}

}  // namespace

Quote quoteOf(std::string_view text) {
    Quote q;
    for (const char c : text)
        addTo(q, c);
    return q;
}

void appendQuoted(Message& out, const Quote& q) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::size_t at = 0;
    while (at < q.size) {
        const std::size_t n = characterAt(q.bytes, q.size, at);
        if (n > 0) {
            out += std::string_view(q.bytes + at, n);
            at += n;
            continue;
        }
        const auto byte = static_cast<unsigned char>(q.bytes[at]);
        // A character cut short at the end of a cut text is left out.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
        if (q.cut && at + length > q.size) break;
        const char escape[] = {'\\', 'x', hex[byte >> 4u], hex[byte & 0xFu]};
        out += std::string_view(escape, sizeof escape);
        ++at;
    }
    if (q.cut) out += "...";
}

void writeMessage(std::ostream& err, const Message& message) {
    err.write(message.bytes, static_cast<std::streamsize>(message.size));
}

void writeComplaint(std::ostream& err, Reason reason) {
    const char* complaint = wordsFor(reason).complaint;
    Message message;
    message += complaint != nullptr ? complaint : wordsFor(Reason::notANumber).complaint;
    message += "\n\n";
    writeMessage(err, message);
}

void writeLineRefusal(std::ostream& err, LineNumber line, const Refusal& r) {
    Message message;
    message += "kelmora: line ";
    // The sum in two 64-bit words, the carry first; unsigned, so it wraps
    // round modulo 2^64 where it carries.
    const std::uint64_t low = line.first + line.before;
    if (low >= line.first) {
        char digits[24];
        message += std::string_view(
            digits, static_cast<std::size_t>(std::to_chars(digits, std::end(digits), low).ptr - digits));
    } else {
        const std::uint64_t words[] = {1, low};
        mpz_class n;
        mpz_import(n.get_mpz_t(), 2, 1, sizeof low, 0, 0, words);
        char digits[32];  // 2^64 + 2^64 - 1 has 21
        message += mpz_get_str(digits, 10, n.get_mpz_t());
    }
    message += ": ";
    appendNamed(message, r);
    writeMessage(err, message);
}

void writeWordRefusal(std::ostream& err, const Refusal& r, bool pointToHelp) {
    Message message;
    message += "kelmora: ";
    appendNamed(message, r);
    if (pointToHelp) message += tryHelp;
    writeMessage(err, message);
}

}  // namespace kelmora
