#include "input.hpp"

#include <algorithm>
#include <cstring>
#include <istream>

#include "reader.hpp"

namespace kelmora {

bool fill(Input& in) {
    if (in.at < in.end) return true;
    if (in.ended) return false;
    using traits = std::streambuf::traits_type;
    in.at = 0;
    in.end = 0;
    if (traits::eq_int_type(in.source->sgetc(), traits::eof())) {  // waits for input
        in.ended = true;
        return false;
    }
    const std::streamsize ready = std::max<std::streamsize>(in.source->in_avail(), 1);
    const std::streamsize n = in.source->sgetn(in.space, std::min<std::streamsize>(ready, sizeof in.space));
    in.end = static_cast<std::size_t>(n);
    return n > 0;
}

bool fillTo(Input& in, std::size_t n) {
    std::memmove(in.space, in.space + in.at, in.end - in.at);
    in.end -= in.at;
    in.at = 0;
    using traits = std::streambuf::traits_type;
    while (in.end < n && !in.ended) {
        if (traits::eq_int_type(in.source->sgetc(), traits::eof())) {
            in.ended = true;
            break;
        }
        const std::streamsize ready = std::max<std::streamsize>(in.source->in_avail(), 1);
        const auto room = static_cast<std::streamsize>(sizeof in.space - in.end);
        in.end += static_cast<std::size_t>(in.source->sgetn(in.space + in.end, std::min(ready, room)));
    }
    return in.end >= n;
}

void skipByteOrderMark(Input& in) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    fill(in);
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
