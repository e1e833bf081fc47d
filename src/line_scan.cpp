// Lines of --answers and words of the command line, read a range at a time:
// the words of a fraction, or the terms and operators of an expression, which
// go to the evaluator as they come.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "exact.hpp"
#include "reader.hpp"
#include "textbook.hpp"

namespace kelmora {
namespace {

using At = NumberScan::At;
using Word = LineScan::Word;
using Kind = LineScan::Kind;

// The characters beyond ASCII that stand for characters of the grammar.
constexpr char32_t minusSign = U'\u2212';
constexpr char32_t fractionSlash = U'\u2044';
constexpr char32_t timesSign = U'\u00D7';
constexpr char32_t middleDot = U'\u00B7';
constexpr char32_t divisionSign = U'\u00F7';

// What the division sign stands for among the grammar's characters: a control
// character, which ends any number, and which is never a fraction's bar.
constexpr char divides = '\x01';

bool isOperator(char c) {
    return c == '(' || c == ')' || c == '*' || c == '^' || c == '/' || c == divides || c == '+' || c == '-';
}

// The place of the vulgar fraction c in `vulgars`, or -1.
int vulgarIndex(char32_t c) {
    for (std::size_t i = 0; i < std::size(vulgars); ++i)
        if (vulgars[i].codePoint == c) return static_cast<int>(i);
    return -1;
}

Number& current(const LineScan& s) { return s.typed->numbers[s.slot]; }
Number& first(const LineScan& s) { return s.typed->numbers[s.operandSlot]; }

// The word being read: the first three, then a scratch place for any more.
int wordIndex(const LineScan& s) { return std::min(s.words, 4) - 1; }

Quote textOf(const char* bytes, int width) {
    Quote q;
    for (int i = 0; i < width; ++i)
        addTo(q, bytes[i]);
    return q;
}

// A quote's first `length` bytes, of those it holds.
Quote cutTo(Quote q, std::int64_t length) {
    const auto held = static_cast<std::int64_t>(q.size);
    q.size = static_cast<std::size_t>(std::min(length, held));
    q.cut = length > held;
    return q;
}

// The number's quote: its first `length` bytes, as far as they were held.
void quoteNumber(LineScan& s, std::int64_t length) {
    Quote& q = current(s).quote;
    const auto held = static_cast<std::int64_t>(s.numberHeld);
    q.size = static_cast<std::size_t>(std::min(length, held));
    q.cut = length > held;
}

void beginNumber(LineScan& s, int slot) {
    s.slot = slot;
    Number& n = current(s);
    n.form = Form::plain;
    n.percent = false;
    n.whole = false;
    n.signTyped = false;
    n.places = 0;
    n.repeating = 0;
    n.repeatZero = false;
    n.significant = 0;
    n.vulgar = 0;
    n.valued = false;
    startNumber(s.number, n.text, true);
    s.numberStart = s.wordBytes;
    s.numberHeld = 0;
}

// An operand begins at this point of the word, its numbers from `slot`: in
// an expression the terms before it are taken already, and every slot is free.
void beginOperand(LineScan& s) {
    s.word = Word::first;
    s.operandOpen = false;
    s.lone = false;
    s.ratio = false;
    s.operandStart = s.wordBytes;
    s.operand.size = 0;
    s.operand.cut = false;
    s.bar.size = 0;
    s.operandSlot = s.calculating ? 0 : std::min(s.words - 1, 1);
    beginNumber(s, s.operandSlot);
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
    n.repeatZero = !scan.repeatNonZero;
    n.significant = n.text.count == 0      ? 0
                    : scan.wholeDigits > 0 ? scan.wholeDigits + scan.places
                                           : scan.places - scan.zerosAfterPoint;
    quoteNumber(s, end - s.numberStart);
    return true;
}

void markBad(LineScan& s) { s.word = Word::bad; }

bool unsignedWhole(const Number& n) { return n.whole && !n.signTyped; }

// ---- Terms, to the evaluator ----

// The kind of the operand read.
Kind kindOf(const LineScan& s) {
    if (s.ratio) return Kind::ratio;
    if (first(s).form == Form::vulgar) return Kind::vulgar;
    return s.word == Word::done && s.bar.size > 0 ? Kind::fraction : Kind::one;
}

Shape shapeOf(Kind kind) {
    return kind == Kind::fraction || kind == Kind::ratio ? Shape::pair : Shape::single;
}

void refuse(LineScan& s, const Refusal& r) { refuseExpression(*s.expression, r); }

// The sign typed at the start of a term, as a term of its own: its bytes.
Quote signOf(const Quote& text) {
    const int width = text.size > 0 && static_cast<unsigned char>(text.bytes[0]) >= 0x80 ? 3 : 1;
    return cutTo(text, width);
}

// Most typed numbers that are not small whole ones fit 64-bit whole numbers
// once scaled as typed: the term's value so, if they do.
bool scaledAsTyped(Term& t, Shape shape, const Number* n) {
    static const DecimalText one = [] {
        DecimalText o;
        o.digits[0] = '1';
        o.count = 1;
        o.exponent = 1;
        return o;
    }();
    const Scaled sc = scaleTypedToWhole(n[0].text, shape == Shape::pair ? n[1].text : one);
    if (sc.status != Scale::whole) return false;
    const auto magnitude = [](std::int64_t v) {
        const auto bits = static_cast<std::uint64_t>(v);
        return v < 0 ? 0 - bits : bits;
    };
    t.value.big = false;
    t.value.n = magnitude(sc.num);
    t.value.d = magnitude(sc.den);
    t.value.negative = t.value.n != 0 && (sc.num < 0) != (sc.den < 0);
    t.built = sc.scaled;
    return true;
}

// The term of the numbers typed in this shape, built where the evaluator
// takes it (nextTerm): its value, its text, and its leading sign, if typed,
// given first as a sign of its own (so that -2^2 is -(2^2), and 1 + 2 -3
// subtracts). False when the numbers have no value.
bool makeTerm(LineScan& s, Shape shape, const Number* n, const Quote& text, const Quote& lead, bool slashed) {
    Expression& e = *s.expression;
    Quote termLead = lead;
    std::size_t skip = 0;  // the sign's bytes
    if (n[0].signTyped) {
        const Quote sign = signOf(text);
        giveSign(e, n[0].text.negative, lead, sign);
        termLead = {};
        skip = sign.size;
    }
    Term& t = nextTerm(e);
    const bool plain =
        shape != Shape::mixed && !exactOnly(n[0]) && (shape == Shape::single || !exactOnly(n[1]));
    bool valued = false;
    if (plain && shape == Shape::pair && n[1].text.count == 0) {
        refuse(s, refusalOf(Reason::zeroDenominator, n[1]));
        return false;
    }
    // Whole numbers of up to 19 digits, as most typed numbers are, are what
    // their digits say.
    const auto small = [](const Number& x) { return x.whole && x.text.count <= 19 && !x.text.dropped; };
    if (plain && small(n[0]) && (shape == Shape::single || small(n[1]))) {
        t.value.big = false;
        t.value.n = valueOfDigits(n[0].text.digits, n[0].text.count);
        t.value.d = shape == Shape::single ? 1 : valueOfDigits(n[1].text.digits, n[1].text.count);
        t.value.negative =
            t.value.n != 0 && (n[0].text.negative != (shape == Shape::pair && n[1].text.negative));
        t.built = false;
        valued = true;
    } else if (plain) {
        valued = scaledAsTyped(t, shape, n);
    }
    if (!valued) {
        Exact x;
        if (const std::optional<Refusal> r = exactOf(shape, n, s.typed->fraction, x)) {
            refuse(s, *r);
            return false;
        }
        setExact(t.value, x);
        t.built = x.scaled;
    }
    if (skip > 0 && n[0].text.negative) negate(t.value);  // the sign was given on its own
    t.slashed = slashed;
    t.lead = termLead;
    t.text.size = text.size - skip;
    std::memcpy(t.text.bytes, text.bytes + skip, t.text.size);
    t.text.cut = text.cut;
    return true;
}

// The whole number held, and a proper fraction typed after it (p/q, or a
// vulgar fraction p alone), as one mixed number, in the held one's place.
void giveMixed(LineScan& s, const Number* p, const Number* q, const Quote& text, const Quote& lead) {
    s.holding = false;
    for (const Number* n : {p, q})
        if (n != nullptr)
            if (const std::optional<Refusal> r = notKept(*n)) return refuse(s, *r);
    Term& t = nextTerm(*s.expression);
    Exact e;
    if (const std::optional<Refusal> r = buildMixed(numeratorOf(t.value), false, p, q, text, e))
        return refuse(s, *r);
    setExact(t.value, e);
    t.built = true;
    t.slashed = true;
    addTo(t.text, lead);
    addTo(t.text, text);
    giveTerm(*s.expression);
}

// Gives the whole number held, if there is one: nothing after it made it mixed.
void release(LineScan& s) {
    if (!s.holding) return;
    s.holding = false;
    giveTerm(*s.expression);
}

// Gives the numbers typed as a term, or, where a fraction may follow and
// make it mixed (a whole number at the end of its word), holds it: it waits
// where it was built, and no other term is built before it is given.
void giveNumbers(LineScan& s, Kind kind, const Number* n, const Quote& text, const Quote& lead,
                 bool mayHold) {
    if (kind == Kind::ratio) return refuse(s, {Reason::ratioInExpression, text});
    release(s);
    if (!makeTerm(s, shapeOf(kind), n, text, lead, kind == Kind::fraction)) return;
    if (mayHold && kind == Kind::one && n[0].whole) {
        s.holding = true;
        return;
    }
    giveTerm(*s.expression);
}

// Whether the numbers make a mixed number's fraction, after a whole number.
bool mixes(Kind kind, bool lone, const Number* n) {
    return (kind == Kind::fraction && unsignedWhole(n[0]) && unsignedWhole(n[1])) ||
           (kind == Kind::vulgar && lone);
}

// The white space before the next token, taken by it.
Quote takeGap(LineScan& s) {
    const Quote lead = s.gap;
    s.gap = {};
    return lead;
}

// The text of the operand read, which ends at byte `end` of the word.
Quote operandText(const LineScan& s, std::int64_t end) {
    return cutTo(s.operandStart == 0 ? s.quotes[wordIndex(s)] : s.operand, end - s.operandStart);
}

// The operand just read, ending at byte `end` of the word, to the evaluator:
// after a whole number held, as its fraction where it makes it mixed.
void giveOperand(LineScan& s, std::int64_t end, bool atWordEnd) {
    s.operandOpen = false;
    const Kind kind = kindOf(s);
    const Number* n = &first(s);
    const Quote text = operandText(s, end);
    const bool wordStart = s.operandStart == 0;
    if (s.holding && wordStart && mixes(kind, s.lone, n)) {
        const Quote lead = takeGap(s);
        giveMixed(s, n, kind == Kind::vulgar ? nullptr : n + 1, text, lead);
        return;
    }
    release(s);
    const Quote lead = wordStart ? takeGap(s) : Quote{};
    giveNumbers(s, kind, n, text, lead, atWordEnd);
}

// The words kept so far, the first `count` of them, become the expression's
// first terms; the last one may be held (a whole number before a fraction).
void calculate(LineScan& s, int count, bool holdLast) {
    s.calculating = true;
    startExpression(*s.expression, s.expression->working);
    // A word begun, and not among these, keeps the white space before it.
    if (count < s.words) s.gap = s.kept[s.words - 1].lead;
    const Number* numbers = s.typed->numbers;
    for (int i = 0; i < count; ++i) {
        const LineScan::Kept& w = s.kept[i];
        const Number* n = numbers + w.slot;
        const bool mixed = i + 1 < count && w.kind == Kind::one && n[0].whole &&
                           mixes(s.kept[i + 1].kind, s.kept[i + 1].lone, numbers + s.kept[i + 1].slot);
        giveNumbers(s, w.kind, n, w.text, w.lead, mixed || (holdLast && i + 1 == count));
        if (mixed) {
            const LineScan::Kept& f = s.kept[++i];
            const Number* p = numbers + f.slot;
            if (s.holding) giveMixed(s, p, f.kind == Kind::vulgar ? nullptr : p + 1, f.text, f.lead);
        }
    }
}

// An operator or a parenthesis, c, typed as `text`.
void giveToken(LineScan& s, char c, const Quote& text) {
    s.operators = true;
    if (!s.calculating) calculate(s, s.words - 1, false);  // the words before this one
    release(s);
    Expression& e = *s.expression;
    const Quote lead = takeGap(s);
    switch (c) {
        case '(':
            giveOpen(e, lead, text);
            break;
        case ')':
            giveClose(e, lead, text);
            break;
        case '*':
            giveOperator(e, Op::multiply, lead, text);
            break;
        case '^':
            giveOperator(e, Op::power, lead, text);
            break;
        case '+':
        case '-':
            giveSign(e, c == '-', lead, text);
            break;
        default:  // "/" and the division sign
            giveOperator(e, Op::divide, lead, text);
            break;
    }
}

// The operand of the word being read, ending at byte `end`, kept as the
// word's until the line is known to be an expression (or not).
void keep(LineScan& s, std::int64_t end) {
    LineScan::Kept& k = s.kept[s.words - 1];
    k.kind = kindOf(s);
    k.lone = s.lone;
    k.slot = s.operandSlot;
    k.text = operandText(s, end);
    s.operandOpen = false;
}

// The operand read in this word is complete, followed by an operator: in a
// line not yet known to be an expression, the words before it and it become
// its first terms.
void operandBeforeToken(LineScan& s, std::int64_t end) {
    if (s.calculating) return giveOperand(s, end, false);
    keep(s, end);
    calculate(s, s.words, false);
}

// The text of the number being read, from its start to byte `end` of the word.
Quote numberText(const LineScan& s, std::int64_t end) {
    Quote q = current(s).quote;
    q.size = s.numberHeld;
    q.cut = false;
    return cutTo(q, end - s.numberStart);
}

// A sign read alone, ending at byte `end` of the word, with nothing after it
// that continues a number: a token of its own.
void signAlone(LineScan& s, std::int64_t end) {
    giveToken(s, current(s).text.negative ? '-' : '+', numberText(s, end));
}

// After a token inside a word, a new operand may begin.
void afterToken(LineScan& s) {
    beginOperand(s);
    s.word = Word::first;
}

// c, an operator or a parenthesis, where a term or an operator may stand: at
// the start of an operand, or after one (then `end` is where it ended).
void token(LineScan& s, char c, const char* bytes, int width) {
    if (!isOperator(c)) return markBad(s);
    giveToken(s, c, textOf(bytes, width));
    // In a run of slashes with nothing around them, only the first is a
    // fraction's bar: 8/2/2/2 is ((8/2)/2)/2.
    s.slashes = c == '/';
    afterToken(s);
    if (c == ')') {
        s.word = Word::done;  // only an operator, another ")" or the word's end may follow
        s.operandOpen = false;
    }
}

// The bar after the first number was no fraction's bar but a division
// ("3/(4)", "3/ 4", "3/-(4)"): the first number is the operand, and a sign
// read after the bar, ending at byte `end`, is a token of its own.
void barDivides(LineScan& s, std::int64_t end) {
    const bool signTyped = s.number.at == At::sign;
    const Quote sign = signTyped ? numberText(s, end) : Quote{};
    const bool negative = current(s).text.negative;
    const Quote bar = s.bar;
    const std::int64_t barStart = s.numberStart - static_cast<std::int64_t>(bar.size);
    s.bar.size = 0;
    s.slot = s.operandSlot;
    s.word = Word::afterFirst;
    operandBeforeToken(s, barStart);
    giveToken(s, '/', bar);
    if (signTyped) giveToken(s, negative ? '-' : '+', sign);
}

// Where nothing that continues a number was read since the last token, or a
// sign alone: the bar before it divides, the sign is a token.
void nothingRead(LineScan& s, std::int64_t end) {
    if (s.word == Word::second) {
        barDivides(s, end);
    } else if (s.number.at == At::sign) {
        signAlone(s, end);
    }
}

// A symbol where a number was to begin (after a sign, or none): a token of
// the expression, the number not there.
void symbolForNumber(LineScan& s, char c, const char* bytes, int width, std::int64_t before) {
    const bool second = s.word == Word::second;
    if (second && s.ratio) return markBad(s);
    if (second || s.number.at == At::sign) {
        nothingRead(s, before);
        afterToken(s);
    }
    token(s, c, bytes, width);
}

// A symbol right after the first number of a word: a percent sign, or the
// bar of a fraction or a ratio. False (the word then done) for another.
bool symbolAfterNumber(LineScan& s, char c, const char* bytes, int width) {
    if (c == '%') {
        Number& n = current(s);
        n.percent = true;
        n.whole = false;
        quoteNumber(s, s.wordBytes - s.numberStart);
        s.word = Word::done;
        return true;
    }
    if ((c == '/' && !s.slashes) || c == ':') {
        s.bar = textOf(bytes, width);
        s.ratio = c == ':';
        s.word = Word::second;
        beginNumber(s, s.operandSlot + 1);
        return true;
    }
    s.word = Word::done;
    return false;
}

// A character of the grammar, from one byte or from a UTF-8 character of
// `width` bytes (at `bytes`) that stands for one ("−" as "-", "⁄" as "/", "×"
// and "·" as "*", "÷" as `divides`).
void symbol(LineScan& s, char c, const char* bytes, int width) {
    if (c == '/' || c == ':') s.fractionMark = true;
    if (s.word == Word::bad) return;
    const std::int64_t before = s.wordBytes - width;  // where c begins
    if (s.word == Word::first || s.word == Word::second) {
        if (scanChar(s.number, c)) {
            s.operandOpen = true;
            return;
        }
        const At at = s.number.at;
        if (at == At::begin || at == At::sign) return symbolForNumber(s, c, bytes, width, before);
        if (!finishNumber(s, before)) return markBad(s);
        s.word = s.word == Word::second ? Word::done : Word::afterFirst;
    }
    if (s.word == Word::afterFirst && symbolAfterNumber(s, c, bytes, width)) return;
    // Word::done: the operand, or a ")", ends here.
    if (!isOperator(c)) return markBad(s);
    if (s.operandOpen) operandBeforeToken(s, before);
    token(s, c, bytes, width);
}

// A vulgar fraction character: alone, after a sign, or after whole digits.
void vulgar(LineScan& s, int index) {
    s.fractionMark = true;
    if (s.word == Word::bad) return;
    const At at = s.number.at;
    if (s.word != Word::first || (at != At::begin && at != At::sign && at != At::whole)) return markBad(s);
    Number& n = current(s);
    if (at == At::whole) {
        finishNumber(s, s.wordBytes);
    } else {
        placeDigits(s.number);
        quoteNumber(s, s.wordBytes - s.numberStart);
    }
    n.form = Form::vulgar;
    n.whole = false;
    n.vulgar = static_cast<unsigned char>(index);
    n.signTyped = s.number.signTyped;
    s.lone = at == At::begin;
    s.word = Word::done;
    s.operandOpen = true;
}

// The bytes of a UTF-8 character, gathered; once whole, the character.
void utf8Byte(LineScan& s, unsigned char byte) {
    if (s.pendingNeed == 0) {
        // Only two- and three-byte characters can be part of the grammar.
        if (byte == 0xC2 || byte == 0xC3) {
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
    const int width = s.pendingNeed;
    char bytes[3];
    std::memcpy(bytes, s.pending, 3);
    s.pendingNeed = 0;
    s.pendingCount = 0;
    if (c == minusSign) {
        symbol(s, '-', bytes, width);
    } else if (c == fractionSlash) {
        symbol(s, '/', bytes, width);
    } else if (c == timesSign || c == middleDot) {
        symbol(s, '*', bytes, width);
    } else if (c == divisionSign) {
        symbol(s, divides, bytes, width);
    } else if (const int index = vulgarIndex(c); index >= 0) {
        vulgar(s, index);
    } else {
        markBad(s);
    }
}

void beginWord(LineScan& s) {
    s.slashes = false;
    // A third word, or a second after one that is not a number alone, makes
    // the line an expression, or no fraction at all.
    if (!s.calculating && (s.words == 2 || (s.words == 1 && s.kept[0].kind != Kind::one)))
        calculate(s, s.words, true);
    s.inWord = true;
    if (s.words < 4) ++s.words;
    const int w = wordIndex(s);
    s.quotes[w].size = 0;
    s.quotes[w].cut = false;
    if (!s.calculating) s.kept[s.words - 1].lead = takeGap(s);
    s.fractionMark = false;
    s.wordBytes = 0;
    s.pendingNeed = 0;
    s.pendingCount = 0;
    s.bar.size = 0;
    beginOperand(s);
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

void quoteInto(Quote& q, const char* first, std::size_t size) {
    const std::size_t n = std::min(Quote::maxSize - q.size, size);
    copyShort(q.bytes + q.size, first, n);
    q.size += n;
}

// Appends [first, last) to the quotes of the word, the operand and the number
// being read, as far as they have room.
void quoteBytes(LineScan& s, const char* first, const char* last) {
    const auto size = static_cast<std::size_t>(last - first);
    Quote& word = s.quotes[wordIndex(s)];
    const std::size_t before = word.size;
    quoteInto(word, first, size);
    word.cut = word.cut || word.size - before < size;
    if (s.operandStart > 0) quoteInto(s.operand, first, size);  // else the word's quote holds it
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
            const char* from = p;
            p = scanNumber(p, last, s.number);
            if (p != from) s.operandOpen = true;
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
        } else if (static_cast<unsigned char>(c) < 0x20 || s.pendingNeed != 0) {
            markBad(s);  // a control character, or a character cut short
        } else {
            symbol(s, c, p - 1, 1);
        }
    }
    quoteBytes(s, quoted, p);
    s.wordBytes = before + (p - first);
    return p;
}

void endWord(LineScan& s) {
    s.inWord = false;
    if (s.pendingNeed != 0) markBad(s);
    const std::int64_t end = s.wordBytes;
    if (s.word == Word::first || s.word == Word::second) {
        const At at = s.number.at;
        if (at == At::begin || at == At::sign) {
            if (s.word == Word::second && s.ratio) {
                s.word = Word::bad;
            } else {
                nothingRead(s, end);  // "3/ 4", "- 3"
                s.word = Word::done;
                s.operandOpen = false;
            }
        } else if (finishNumber(s, end)) {
            s.word = s.word == Word::first ? Word::afterFirst : Word::done;
        } else {
            s.word = Word::bad;
        }
    }
    const int w = wordIndex(s);
    if (s.word == Word::bad) {
        if (!s.failed) {
            s.failed = true;
            s.refusal = {Reason::notANumber, s.quotes[w]};
        }
        return;
    }
    if (s.word == Word::afterFirst) s.word = Word::done;
    if (!s.operandOpen) return;
    if (s.calculating) return giveOperand(s, end, true);
    keep(s, end);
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

// A line of words that is no expression: one fraction, or none.
LineRead shapeOfWords(LineScan& s) {
    LineRead r;
    Typed& t = *s.typed;
    r.kind = LineRead::Kind::fraction;
    const Kind k0 = s.kept[0].kind;
    const Kind k1 = s.kept[1].kind;
    if (s.words == 0) {
        r.kind = LineRead::Kind::blank;
    } else if (s.words == 1) {
        t.shape = k0 == Kind::fraction || k0 == Kind::ratio ? Shape::pair : Shape::single;
        t.ratio = k0 == Kind::ratio;
    } else if (s.words == 2 && k0 == Kind::one && k1 == Kind::one) {
        t.shape = Shape::pair;
    } else if (s.words == 2 && k0 == Kind::one && t.numbers[0].whole && k1 == Kind::fraction &&
               unsignedWhole(t.numbers[1]) && unsignedWhole(t.numbers[2])) {
        t.shape = Shape::mixed;
        t.fraction = s.quotes[1];
    } else if (s.words == 2 && k0 == Kind::one && t.numbers[0].whole && k1 == Kind::vulgar &&
               s.kept[1].lone) {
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

}  // namespace

std::string_view trimmed(std::string_view word) {
    const std::size_t first = word.find_first_not_of(whiteSpace);
    if (first == std::string_view::npos) return {};
    return word.substr(first, word.find_last_not_of(whiteSpace) + 1 - first);
}

void startLine(LineScan& s, Typed& t, Expression& e, Working* working, bool wholeRange) {
    s.typed = &t;
    s.expression = &e;
    e.working = working;
    s.wholeRange = wholeRange;
    s.inWord = false;
    s.ended = false;
    s.words = 0;
    s.slot = 0;
    s.operandOpen = false;
    s.gap = {};
    s.calculating = false;
    s.operators = false;
    s.holding = false;
    s.failed = false;
    t.ratio = false;
    t.expression = nullptr;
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
            addTo(s.gap, c);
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
    r.one = s.words == 1 && !s.fractionMark && !s.operators;
    if (s.failed) {
        r.kind = LineRead::Kind::refused;
        r.refusal = s.refusal;
        return r;
    }
    if (!s.calculating) {
        const LineRead shaped = shapeOfWords(s);
        r.kind = shaped.kind;
        r.refusal = shaped.refusal;
        return r;
    }
    if (!s.operators) {  // words, and no fraction of them
        r.kind = LineRead::Kind::refused;
        r.refusal = {Reason::notAFraction, lineQuote(s)};
        return r;
    }
    release(s);
    Expression& e = *s.expression;
    endExpression(e);
    if (e.failed) {
        r.kind = LineRead::Kind::refused;
        r.refusal = e.refusal;
        return r;
    }
    r.kind = LineRead::Kind::fraction;
    s.typed->shape = Shape::expression;
    s.typed->expression = &e;
    return r;
}

}  // namespace kelmora
