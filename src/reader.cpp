#include "reader.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>

namespace kelmora {
namespace {

using At = NumberScan::At;
using Word = LineScan::Word;

// Counts (of digits, of places, of an exponent's value) stop growing here:
// far beyond any exponent that can matter, and far from overflowing.
constexpr std::int64_t countLimit = 1'000'000'000'000'000;

void countUp(std::int64_t& n, std::int64_t by = 1) { n = std::min(n + by, countLimit); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the eight characters from p are all digits, tested at once: adding
// 0x46 to a byte sets its top bit from ':' up, subtracting 0x30 sets it below
// '0' (a carry or borrow between bytes only comes from a byte that is no
// digit, so any byte order will do).
bool eightDigits(const char* p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return (((v + 0x4646464646464646) | (v - 0x3030303030303030)) & 0x8080808080808080) == 0;
}
bool isSign(char c) { return c == '+' || c == '-'; }
bool isMark(char c) { return c == 'e' || c == 'E'; }

// Whether a digit in this state is one of the number's own, not its
// exponent's: tested with a mask, not a jump on the state, which goes a
// different way at every number.
bool takesOwnDigit(At at) {
    constexpr unsigned states =
        1U << static_cast<unsigned>(At::begin) | 1U << static_cast<unsigned>(At::sign) |
        1U << static_cast<unsigned>(At::whole) | 1U << static_cast<unsigned>(At::point) |
        1U << static_cast<unsigned>(At::fraction) | 1U << static_cast<unsigned>(At::repeat);
    return ((states >> static_cast<unsigned>(at)) & 1U) != 0;
}

// Takes the run of digits that begins at `first` (within a number's digits,
// not its exponent's) and returns where it ends.
const char* takeDigits(NumberScan& s, const char* first, const char* last) {
    DecimalText& t = *s.text;
    const char* p = first;
    if (t.count == 0) {  // zeros before the first significant digit only place it
        while (p != last && *p == '0')
            ++p;
        if (s.afterPoint) countUp(s.zerosAfterPoint, p - first);
    }
    const char* significant = p;
    std::size_t count = t.count;
    const char* roomEnd = p + std::min(static_cast<std::size_t>(last - p), DecimalText::maxDigits - count);
    for (; roomEnd - p >= 8 && eightDigits(p); p += 8, count += 8)
        std::copy(p, p + 8, t.digits + count);
    for (; p != roomEnd && isDigit(*p); ++p)
        t.digits[count++] = *p;
    t.count = count;
    for (; p != last && isDigit(*p); ++p)  // beyond those kept: whether one is not zero
        t.dropped = t.dropped || *p != '0';
    if (p == first) return p;
    s.sawDigit = true;
    if (s.afterPoint) countUp(s.places, p - first);
    if (s.at == At::repeat) countUp(s.repeating, p - first);
    if (!s.afterPoint) countUp(s.wholeDigits, p - significant);
    return p;
}

void addExponentDigit(NumberScan& s, char c) {
    s.exponent = std::min(s.exponent * 10 + (c - '0'), countLimit);
}

// A point before any digit.
bool takePoint(NumberScan& s, char c) {
    if (c != '.') return false;
    s.afterPoint = true;
    s.at = At::point;
    return true;
}

// The exponent mark.
bool takeMark(NumberScan& s, char c) {
    if (!isMark(c)) return false;
    s.at = At::mark;
    return true;
}

// Takes c into the number if it can continue it; the number's own digits
// come in runs, to takeDigits.
bool take(NumberScan& s, char c) {
    // White space and control characters end every number: most numbers end
    // so, with no jump on the state.
    if (static_cast<unsigned char>(c) <= ' ') return false;
    switch (s.at) {
        case At::begin:
            if (!isSign(c)) return takePoint(s, c);
            s.text->negative = c == '-';
            s.signTyped = true;
            s.at = At::sign;
            return true;
        case At::sign:
            return takePoint(s, c);
        case At::whole:
            if (c != '.') return takeMark(s, c);
            s.afterPoint = true;
            s.at = At::fraction;
            return true;
        case At::point:
        case At::fraction:
            if (c == '(' && s.forms) {
                s.at = At::repeat;
                return true;
            }
            return s.sawDigit && takeMark(s, c);
        case At::mark:
            if (isSign(c)) {
                s.exponentNegative = c == '-';
                s.at = At::markSign;
                return true;
            }
            [[fallthrough]];
        case At::markSign:
        case At::exponent:
            if (!isDigit(c)) return false;
            addExponentDigit(s, c);
            s.at = At::exponent;
            return true;
        case At::repeat:
            if (c != ')' || s.repeating == 0) return false;
            s.at = At::closed;
            return true;
        case At::closed:
            return false;
    }
    return false;
}

// The power of ten of the text's first digit, from what was scanned, within
// the text's limit; a non-zero number's exponent beyond it is marked clamped.
void setExponent(const NumberScan& s, DecimalText& t) {
    const std::int64_t exponent =
        s.wholeDigits - s.zerosAfterPoint + (s.exponentNegative ? -s.exponent : s.exponent);
    t.exponent = std::clamp(exponent, -DecimalText::exponentLimit, DecimalText::exponentLimit);
    t.exponentClamped = t.count > 0 && t.exponent != exponent;
}

// ---- Lines ----

// The characters beyond ASCII that stand for characters of the grammar.
constexpr char32_t minusSign = U'\u2212';
constexpr char32_t fractionSlash = U'\u2044';

// The place of the vulgar fraction c in `vulgars`, or -1.
int vulgarIndex(char32_t c) {
    for (std::size_t i = 0; i < std::size(vulgars); ++i)
        if (vulgars[i].codePoint == c) return static_cast<int>(i);
    return -1;
}

Number& current(const LineScan& s) { return s.typed->numbers[s.slot]; }

// The word being read: the first three, then a scratch place for any more.
int wordIndex(const LineScan& s) { return std::min(s.words, 4) - 1; }

// The number's quote: its first `length` bytes, as far as they were held.
void quoteNumber(LineScan& s, std::int64_t length) {
    Quote& q = current(s).quote;
    const auto held = static_cast<std::int64_t>(s.numberHeld);
    q.size = static_cast<std::size_t>(std::min(length, held));
    q.cut = length > held;
}

void beginNumber(LineScan& s) {
    s.slot = std::min(s.numbers, 2);
    if (s.numbers < 4) ++s.numbers;
    Number& n = current(s);
    n.form = Form::plain;
    n.percent = false;
    n.whole = false;
    n.signTyped = false;
    n.places = 0;
    n.repeating = 0;
    n.vulgar = 0;
    n.valued = false;
    startNumber(s.number, n.text, true);
    s.numberStart = s.wordBytes;
    s.numberHeld = 0;
}

// The number read ends at byte `end` of the word. False when it is none.
bool finishNumber(LineScan& s, std::int64_t end) {
    const NumberScan& scan = s.number;
    Number& n = current(s);
    n.signTyped = scan.signTyped;
    if (!endNumber(s.number)) return false;
    n.form = scan.at == At::closed ? Form::repeating : Form::plain;
    n.whole = scan.at == At::whole;
    n.places = scan.places;
    n.repeating = scan.repeating;
    quoteNumber(s, end - s.numberStart);
    return true;
}

void markBad(LineScan& s) { s.word = Word::bad; }

// A character of the grammar, from one byte or from a UTF-8 character of
// `width` bytes that stands for one ("−" as "-", "⁄" as "/").
void symbol(LineScan& s, char c, int width) {
    if (c == '/') s.fractionMark = true;
    if (s.word == Word::first || s.word == Word::second) {
        if (take(s.number, c)) return;
        // c ends the number, which must be one; only the first may be
        // followed, by "%" or "/".
        const bool first = s.word == Word::first;
        if (!finishNumber(s, s.wordBytes - width) || !first) {
            markBad(s);
            return;
        }
        s.word = Word::afterFirst;
    }
    if (s.word == Word::afterFirst && c == '%') {
        Number& n = current(s);
        n.percent = true;
        n.whole = false;
        quoteNumber(s, s.wordBytes - s.numberStart);
        s.word = Word::done;
    } else if (s.word == Word::afterFirst && c == '/') {
        s.word = Word::second;
        beginNumber(s);
    } else {
        markBad(s);
    }
}

// A vulgar fraction character: alone, after a sign, or after whole digits.
void vulgar(LineScan& s, int index) {
    s.fractionMark = true;
    if (s.word == Word::bad) return;
    const At at = s.number.at;
    if (s.word != Word::first || (at != At::begin && at != At::sign && at != At::whole)) {
        markBad(s);
        return;
    }
    Number& n = current(s);
    if (at == At::whole) {
        finishNumber(s, s.wordBytes);
    } else {
        setExponent(s.number, n.text);
        quoteNumber(s, s.wordBytes - s.numberStart);
    }
    n.form = Form::vulgar;
    n.whole = false;
    n.vulgar = static_cast<unsigned char>(index);
    n.signTyped = s.number.signTyped;
    s.lone[wordIndex(s)] = at == At::begin;
    s.word = Word::done;
}

// The bytes of a UTF-8 character, gathered; once whole, the character.
void utf8Byte(LineScan& s, unsigned char byte) {
    if (s.pendingNeed == 0) {
        // Only two- and three-byte characters can be part of the grammar.
        if (byte == 0xC2) {
            s.pendingNeed = 2;
        } else if (byte == 0xE2) {
            s.pendingNeed = 3;
        } else {
            markBad(s);
            return;
        }
        s.pending[0] = byte;
        s.pendingCount = 1;
        return;
    }
    if ((byte & 0xC0u) != 0x80u) {
        markBad(s);
        return;
    }
    s.pending[s.pendingCount++] = byte;
    if (s.pendingCount < s.pendingNeed) return;
    char32_t c = s.pendingNeed == 2 ? (s.pending[0] & 0x1Fu) : (s.pending[0] & 0x0Fu);
    for (unsigned char i = 1; i < s.pendingNeed; ++i)
        c = (c << 6) | (s.pending[i] & 0x3Fu);
    s.pendingNeed = 0;
    s.pendingCount = 0;
    if (c == minusSign) {
        symbol(s, '-', 3);
    } else if (c == fractionSlash) {
        symbol(s, '/', 3);
    } else if (const int index = vulgarIndex(c); index >= 0) {
        vulgar(s, index);
    } else {
        markBad(s);
    }
}

void beginWord(LineScan& s) {
    s.inWord = true;
    if (s.words < 4) ++s.words;
    const int w = wordIndex(s);
    s.quotes[w].size = 0;
    s.quotes[w].cut = false;
    s.lone[w] = false;
    s.word = Word::first;
    s.fractionMark = false;
    s.wordBytes = 0;
    s.pendingNeed = 0;
    s.pendingCount = 0;
    beginNumber(s);
}

// Copies n bytes, most often a few: from 4 to 16 as two words that may
// overlap, fewer one by one, with no call.
void copyShort(char* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
}

// Appends [first, last) to the quotes of the word and the number being read,
// as far as they have room.
void quoteBytes(LineScan& s, const char* first, const char* last) {
    Quote& word = s.quotes[wordIndex(s)];
    const auto size = static_cast<std::size_t>(last - first);
    const std::size_t toWord = std::min(Quote::maxSize - word.size, size);
    copyShort(word.bytes + word.size, first, toWord);
    word.size += toWord;
    word.cut = word.cut || toWord < size;
    const std::size_t toNumber = std::min(Quote::maxSize - s.numberHeld, size);
    copyShort(current(s).quote.bytes + s.numberHeld, first, toNumber);
    s.numberHeld += toNumber;
}

// Reads on in the word being read, from `first` up to a blank or line end
// (which it returns) or up to `last`, its bytes quoted as they are read.
const char* scanWord(LineScan& s, const char* first, const char* last) {
    const std::int64_t before = s.wordBytes;
    const char* quoted = first;
    const char* p = first;
    while (p != last) {
        if ((s.word == Word::first || s.word == Word::second) && s.pendingNeed == 0) {
            p = scanNumber(p, last, s.number);
            if (p == last) break;
        }
        const char c = *p;
        if (isWhiteSpace(c)) break;
        ++p;
        // What ends here is placed by the bytes before it.
        quoteBytes(s, quoted, p);
        quoted = p;
        s.wordBytes = before + (p - first);
        if (static_cast<unsigned char>(c) >= 0x80) {
            utf8Byte(s, static_cast<unsigned char>(c));
        } else {
            if (s.pendingNeed != 0) markBad(s);  // a character cut short
            symbol(s, c, 1);
        }
    }
    quoteBytes(s, quoted, p);
    s.wordBytes = before + (p - first);
    return p;
}

void endWord(LineScan& s) {
    s.inWord = false;
    if (s.pendingNeed != 0) markBad(s);
    if (s.word == Word::first || s.word == Word::second) {
        const bool first = s.word == Word::first;
        s.word = finishNumber(s, s.wordBytes) ? Word::done : Word::bad;
        if (first && s.word == Word::done) s.word = Word::afterFirst;
    }
    const int w = wordIndex(s);
    if (s.word == Word::bad) {
        if (!s.failed) {
            s.failed = true;
            s.refusal = {Reason::notANumber, s.quotes[w]};
        }
        return;
    }
    const Number& n = current(s);
    s.kinds[w] = n.form == Form::vulgar ? LineScan::Kind::vulgar
                 : s.fractionMark       ? LineScan::Kind::fraction
                                        : LineScan::Kind::one;
}

// The words of the line, each quoted, between blanks.
Quote lineQuote(const LineScan& s) {
    Quote q;
    for (int w = 0; w < std::min(s.words, 3); ++w) {
        if (w > 0) addTo(q, ' ');
        for (std::size_t i = 0; i < s.quotes[w].size; ++i)
            addTo(q, s.quotes[w].bytes[i]);
        if (s.quotes[w].cut) q.cut = true;
    }
    if (s.words > 3) q.cut = true;
    return q;
}

bool unsignedWhole(const Number& n) { return n.whole && !n.signTyped; }

}  // namespace

std::string_view trimmed(std::string_view word) {
    const std::size_t first = word.find_first_not_of(whiteSpace);
    if (first == std::string_view::npos) return {};
    return word.substr(first, word.find_last_not_of(whiteSpace) + 1 - first);
}

void startNumber(NumberScan& s, DecimalText& t, bool forms) {
    s = NumberScan{};
    s.forms = forms;
    s.text = &t;
    t.negative = false;
    t.count = 0;
    t.dropped = false;
    t.exponentClamped = false;
    t.exponent = 0;
}

const char* scanNumber(const char* first, const char* last, NumberScan& s) {
    while (first != last) {
        // A run of digits at once, where they are the number's own (not its
        // exponent's).
        if (isDigit(*first) && takesOwnDigit(s.at)) {
            if (s.at == At::begin || s.at == At::sign) s.at = At::whole;
            if (s.at == At::point) s.at = At::fraction;
            first = takeDigits(s, first, last);
            continue;
        }
        if (!take(s, *first)) {
            s.stopped = true;
            return first;
        }
        ++first;
    }
    return first;
}

bool endNumber(NumberScan& s) {
    const bool number = s.sawDigit && s.at != At::mark && s.at != At::markSign && s.at != At::repeat;
    if (number) setExponent(s, *s.text);
    return number;
}

void startLine(LineScan& s, Typed& t, bool wholeRange) {
    s.typed = &t;
    s.wholeRange = wholeRange;
    s.inWord = false;
    s.ended = false;
    s.words = 0;
    s.numbers = 0;
    s.slot = 0;
    s.failed = false;
}

const char* scanLine(const char* first, const char* last, LineScan& s) {
    while (first != last) {
        const char c = *first;
        if (c == '\n' && !s.wholeRange) {
            if (s.inWord) endWord(s);
            s.ended = true;
            return first + 1;
        }
        if (isWhiteSpace(c)) {
            if (s.inWord) endWord(s);
            ++first;
            continue;
        }
        if (!s.inWord) beginWord(s);
        first = scanWord(s, first, last);
    }
    return first;
}

LineRead endLine(LineScan& s) {
    if (s.inWord) endWord(s);
    LineRead r;
    Typed& t = *s.typed;
    r.one = s.words == 1 && !s.fractionMark;
    if (s.failed) {
        r.kind = LineRead::Kind::refused;
        r.refusal = s.refusal;
        return r;
    }
    using Kind = LineScan::Kind;
    r.kind = LineRead::Kind::fraction;
    if (s.words == 0) {
        r.kind = LineRead::Kind::blank;
    } else if (s.words == 1) {
        t.shape = s.kinds[0] == Kind::fraction ? Shape::pair : Shape::single;
    } else if (s.words == 2 && s.kinds[0] == Kind::one && s.kinds[1] == Kind::one) {
        t.shape = Shape::pair;
    } else if (s.words == 2 && s.kinds[0] == Kind::one && t.numbers[0].whole &&
               s.kinds[1] == Kind::fraction && unsignedWhole(t.numbers[1]) && unsignedWhole(t.numbers[2])) {
        t.shape = Shape::mixed;
    } else if (s.words == 2 && s.kinds[0] == Kind::one && t.numbers[0].whole && s.kinds[1] == Kind::vulgar &&
               s.lone[1]) {
        // 1 ½: the whole number takes the vulgar fraction.
        Number& n = t.numbers[0];
        n.form = Form::vulgar;
        n.whole = false;
        n.vulgar = t.numbers[1].vulgar;
        n.quote = lineQuote(s);
        t.shape = Shape::single;
    } else {
        r.kind = LineRead::Kind::refused;
        r.refusal = {Reason::notAFraction, lineQuote(s)};
    }
    return r;
}

namespace {

// Reads the dialogue's number from buf, a character at a time, into t.
// Returns the stream state it leaves: eofbit when the input ended, failbit
// when what was consumed is not a number.
std::ios::iostate scanStream(std::streambuf& buf, DecimalText& t) {
    NumberScan s;
    startNumber(s, t, false);
    using traits = std::istream::traits_type;
    std::ios::iostate state = std::ios::goodbit;
    for (int c = buf.sgetc();; c = buf.snextc()) {
        if (traits::eq_int_type(c, traits::eof())) {
            state |= std::ios::eofbit;
            break;
        }
        const char ch = traits::to_char_type(c);
        if (scanNumber(&ch, &ch + 1, s) != &ch + 1) break;
    }
    return endNumber(s) ? state : state | std::ios::failbit;
}

}  // namespace

std::istream& readDecimal(std::istream& in, DecimalText& t) {
    const std::istream::sentry ok(in);
    if (ok) in.setstate(scanStream(*in.rdbuf(), t));
    return in;
}

std::istream& readValue(std::istream& in, Extended& v, DecimalText& t) {
    const std::istream::sentry ok(in);
    if (!ok) return in;
    std::ios::iostate state = scanStream(*in.rdbuf(), t);
    if ((state & std::ios::failbit) != 0) {
        v = Extended{};
    } else if (!fromText(t, v)) {
        v = fromParts({t.negative, Parts::infinite - 1, ~std::uint64_t{0}});  // the largest value
        state |= std::ios::failbit;
    }
    in.setstate(state);
    return in;
}

std::istream& readValue(std::istream& in, Extended& v) {
    DecimalText t;
    return readValue(in, v, t);
}

}  // namespace kelmora
