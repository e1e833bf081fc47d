#include "input.hpp"

#include <algorithm>
#include <cstring>
#include <istream>

#include "reader.hpp"

namespace kelmora {

namespace {

using traits = std::streambuf::traits_type;

// What the source has ready, up to `room` bytes, waiting for one at least; 0
// at its end.
std::size_t readSome(std::streambuf& source, void* to, std::size_t room) {
    if (traits::eq_int_type(source.sgetc(), traits::eof())) return 0;  // waits for input
    const std::streamsize ready = std::max<std::streamsize>(source.in_avail(), 1);
    const std::streamsize n =
        source.sgetn(static_cast<char*>(to), std::min(ready, static_cast<std::streamsize>(room)));
    return static_cast<std::size_t>(std::max<std::streamsize>(n, 0));
}

// UTF-8's form of c, a surrogate's too.
std::size_t put(char32_t c, char* out) {
    const auto byte = [](char32_t b) { return static_cast<char>(static_cast<unsigned char>(b)); };
    if (c < 0x80) {
        out[0] = byte(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = byte(0xC0 | (c >> 6));
        out[1] = byte(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = byte(0xE0 | (c >> 12));
        out[1] = byte(0x80 | ((c >> 6) & 0x3F));
        out[2] = byte(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (c >> 18));
    out[1] = byte(0x80 | ((c >> 12) & 0x3F));
    out[2] = byte(0x80 | ((c >> 6) & 0x3F));
    out[3] = byte(0x80 | (c & 0x3F));
    return 4;
}

// The first read: UTF-16 if it begins with a byte-order mark, else bytes as
// they are, waiting only while what has come could still begin a mark.
// Returns where the text after the mark begins in `raw`.
std::size_t lookForMark(Input& in, std::size_t& n) {
    while (n == 1 && (in.raw[0] == 0xFF || in.raw[0] == 0xFE)) {
        const std::size_t more = readSome(*in.source, in.raw + 1, sizeof in.raw - 1);
        if (more == 0) break;
        n += more;
    }
    const bool little = n >= 2 && in.raw[0] == 0xFF && in.raw[1] == 0xFE;
    const bool big = n >= 2 && in.raw[0] == 0xFE && in.raw[1] == 0xFF;
    in.encoding = little || big ? Encoding::utf16 : Encoding::bytes;
    in.utf16.bigEndian = big;
    return little || big ? 2 : 0;
}

// Reads more into `raw`, waiting for it, and converts it into `converted`; at
// the end of the input, what the conversion holds.
void convertMore(Input& in) {
    std::size_t n = readSome(*in.source, in.raw, sizeof in.raw);
    in.convertedAt = 0;
    const std::size_t from = in.encoding == Encoding::unknown ? lookForMark(in, n) : 0;
    if (in.encoding == Encoding::bytes) {  // the first read, as it came
        std::memcpy(in.converted, in.raw, n);
        in.convertedEnd = n;
        in.sourceEnded = n == 0;
    } else if (n == 0) {
        in.sourceEnded = true;
        in.convertedEnd = finishUtf8(in.utf16, in.converted);
    } else {
        in.convertedEnd = toUtf8(in.utf16, in.raw + from, n - from, in.converted);
    }
}

// Into `to`, up to `room` bytes, what comes next: what the last conversion
// left, or more from the source, waiting for it. 0 at the end of the input.
std::size_t bring(Input& in, char* to, std::size_t room) {
    for (;;) {
        if (in.convertedAt < in.convertedEnd) {
            const std::size_t n = std::min(room, in.convertedEnd - in.convertedAt);
            std::memcpy(to, in.converted + in.convertedAt, n);
            in.convertedAt += n;
            return n;
        }
        if (in.sourceEnded) return 0;
        if (in.encoding == Encoding::bytes) {
            const std::size_t n = readSome(*in.source, to, room);
            in.sourceEnded = n == 0;
            return n;
        }
        convertMore(in);
    }
}

}  // namespace

std::size_t toUtf8(Utf16& u, const unsigned char* bytes, std::size_t n, char* out) {
    std::size_t made = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!u.oddHeld) {
            u.odd = bytes[i];
            u.oddHeld = true;
            continue;
        }
        u.oddHeld = false;
        const unsigned first = u.odd;
        const unsigned second = bytes[i];
        const auto unit = static_cast<char16_t>(u.bigEndian ? first << 8 | second : second << 8 | first);
        if (u.high != 0) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                made += put(0x10000 + ((char32_t{u.high} & 0x3FFu) << 10) + (char32_t{unit} & 0x3FFu),
                            out + made);
                u.high = 0;
                continue;
            }
            made += put(u.high, out + made);  // alone
            u.high = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            u.high = unit;
        } else {
            made += put(unit, out + made);
        }
    }
    return made;
}

std::size_t finishUtf8(Utf16& u, char* out) {
    std::size_t made = 0;
    if (u.high != 0) made += put(u.high, out);
    u.high = 0;
    if (u.oddHeld) {
        out[made++] = static_cast<char>(0xC0 | (u.odd >> 6));
        out[made++] = static_cast<char>(0x80 | (u.odd & 0x3F));
    }
    u.oddHeld = false;
    return made;
}

bool fill(Input& in) {
    if (in.at < in.end) return true;
    if (in.ended) return false;
    in.at = 0;
    in.end = bring(in, in.space, sizeof in.space);
    in.ended = in.end == 0;
    return !in.ended;
}

bool fillTo(Input& in, std::size_t n) {
    std::memmove(in.space, in.space + in.at, in.end - in.at);
    in.end -= in.at;
    in.at = 0;
    while (in.end < n && !in.ended) {
        const std::size_t got = bring(in, in.space + in.end, sizeof in.space - in.end);
        in.ended = got == 0;
        in.end += got;
    }
    return in.end >= n;
}

void skipByteOrderMark(Input& in) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    fill(in);
    if (in.encoding == Encoding::utf16) return;  // its mark was the one; another is text
    while (window(in).size() < mark.size() && mark.starts_with(window(in)) && !window(in).empty())
        if (!fillTo(in, window(in).size() + 1)) break;
    if (window(in).starts_with(mark)) consume(in, mark.size());
}

bool skipSpace(Input& in) {
    for (;;) {
        if (!fill(in)) return false;
        const std::string_view w = window(in);
        const std::size_t text = w.find_first_not_of(whiteSpace);
        consume(in, std::min(text, w.size()));
        if (text != std::string_view::npos) return true;
    }
}

void discardLine(Input& in, std::size_t most) {
    while (most > 0 && fill(in)) {
        const std::string_view w = window(in).substr(0, most);
        const std::size_t end = w.find('\n');
        const std::size_t n = end == std::string_view::npos ? w.size() : end + 1;
        consume(in, n);
        most -= n;
        if (end != std::string_view::npos) return;
    }
}

Read readNumber(Input& in, DecimalText& t) {
    if (!skipSpace(in)) return Read::end;
    NumberScan s;
    startNumber(s, t, false);
    for (;;) {
        const std::string_view w = window(in);
        const char* stop = scanNumber(w.data(), w.data() + w.size(), s);
        consume(in, static_cast<std::size_t>(stop - w.data()));
        if (s.stopped || !fill(in)) break;
    }
    return endNumber(s) ? Read::number : Read::notANumber;
}

}  // namespace kelmora
