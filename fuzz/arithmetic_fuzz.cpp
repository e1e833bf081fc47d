// Any two extended values through the arithmetic. The first byte chooses how
// the rest becomes two values: as typed text ("0.24 1"), or as the raw parts
// of two extended values, which reaches infinities and subnormals. Typed pairs
// that reach the limit go on to the exact arithmetic on the typed decimals,
// checked against a rational reference.
#include <cstddef>
#include <cstdint>
#include <locale>
#include <numeric>
#include <sstream>
#include <string>

#include "check.hpp"
#include "exact.hpp"
#include "exact_reference.hpp"
#include "fraction.hpp"
#include "parts_from_bytes.hpp"
#include "reader.hpp"

namespace {

// A typed number: what it read as, the text kept of it, and the characters it
// was read from.
struct Typed {
    kelmora::Extended value;
    kelmora::DecimalText text;
    std::string typed;
};

bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool readTyped(std::istringstream& in, const std::string& input, Typed& t) {
    while (in.peek() != EOF && isSpace(in.peek()))
        in.get();
    const std::streamoff start = in.tellg();
    if (!kelmora::readValue(in, t.value, t.text)) return false;
    const std::streamoff end =
        in.eof() ? static_cast<std::streamoff>(input.size()) : std::streamoff(in.tellg());
    t.typed = input.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    return true;
}

// The pair at the limit, from the typed decimals, against the reference.
void checkTyped(const Typed& num, const Typed& den) {
    static const kelmora::DecimalText zero{};
    const bool numZero = kelmora::isZero(num.value);
    kelmora::Exact e;
    const bool kept = kelmora::scaleTyped(numZero ? zero : num.text, den.text, e);
    constexpr std::size_t maxDigits = kelmora::DecimalText::maxDigits;
    FUZZ_CHECK(kept == !((!numZero && reference::beyondKept(num.typed, maxDigits)) ||
                         reference::beyondKept(den.typed, maxDigits)));
    if (!kept) return;
    const reference::Report want = reference::reportOf(numZero ? mpq_class(0) : reference::valueOf(num.typed),
                                                       reference::valueOf(den.typed));
    FUZZ_CHECK(e.num == want.num && e.den == want.den && e.scaled == want.scaled);
    const mpz_class factor = kelmora::gcf(e.num, e.den);
    FUZZ_CHECK(factor == want.factor);
    const kelmora::ExactReduced r = kelmora::reduce(e, factor);
    FUZZ_CHECK(r.negative == (want.answer < 0));
    FUZZ_CHECK(r.num == abs(want.answer.get_num()) && r.den == want.answer.get_den());
}

std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

int signOf(kelmora::Extended v) { return kelmora::isZero(v) ? 0 : (kelmora::isNegative(v) ? -1 : 1); }
int signOf(std::int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static Typed a;
    static Typed b;
    const bool typed = data[0] != 'b';
    if (!typed) {
        if (size < 21) return 0;
        a.value = kelmora::fromParts(partsFromBytes(data + 1));
        b.value = kelmora::fromParts(partsFromBytes(data + 11));
    } else {
        const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
        std::istringstream in(input);
        in.imbue(std::locale::classic());
        if (!readTyped(in, input, a) || !readTyped(in, input, b)) return 0;
    }
    const kelmora::Extended num = a.value;
    const kelmora::Extended den = b.value;

    const kelmora::Scaled s = kelmora::scaleToWhole(num, den);
    FUZZ_CHECK((s.status == kelmora::Scale::zeroDenominator) == kelmora::isZero(den));
    if (s.status == kelmora::Scale::beyondLimit && typed) checkTyped(a, b);
    if (s.status != kelmora::Scale::whole) return 0;

    // The scaled pair keeps the signs, and is the pair itself when unscaled.
    FUZZ_CHECK(s.den != 0);
    FUZZ_CHECK(signOf(s.num) == signOf(num));
    FUZZ_CHECK(signOf(s.den) == signOf(den));
    if (!s.scaled) {
        FUZZ_CHECK(kelmora::isWhole(num) && s.num == kelmora::toWhole(num));
        FUZZ_CHECK(kelmora::isWhole(den) && s.den == kelmora::toWhole(den));
    }

    // The factor divides both; the reduced pair is coprime with the same ratio.
    const std::uint64_t f = kelmora::gcf(s.num, s.den);
    FUZZ_CHECK(f != 0);
    FUZZ_CHECK(f == kelmora::gcf(s.den, s.num));
    FUZZ_CHECK(magnitude(s.num) % f == 0 && magnitude(s.den) % f == 0);
    const kelmora::Reduced r = kelmora::reduce(s.num, s.den, f);
    FUZZ_CHECK(r.den != 0);
    FUZZ_CHECK(std::gcd(r.num, r.den) == 1);
    FUZZ_CHECK(r.num * f == magnitude(s.num) && r.den * f == magnitude(s.den));
    FUZZ_CHECK(r.negative == (signOf(s.num) * signOf(s.den) < 0));
    return 0;
}
