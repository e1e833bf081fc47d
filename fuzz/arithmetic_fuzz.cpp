// Any two extended values through the arithmetic. The first byte chooses how
// the rest becomes two values: as typed text ("0.24 1"), or as the raw parts
// of two extended values, which reaches infinities and subnormals.
#include <cstddef>
#include <cstdint>
#include <locale>
#include <numeric>
#include <sstream>
#include <string>

#include "check.hpp"
#include "extended_reference.hpp"
#include "fraction.hpp"
#include "parts_from_bytes.hpp"
#include "reader.hpp"

namespace {

bool fromText(const std::uint8_t* data, std::size_t size, kelmora::Extended& num, kelmora::Extended& den) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    in.imbue(std::locale::classic());
    return static_cast<bool>(kelmora::readValue(kelmora::readValue(in, num), den));
}

std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

int signOf(kelmora::Extended v) { return kelmora::isZero(v) ? 0 : (kelmora::isNegative(v) ? -1 : 1); }
int signOf(std::int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

void checkShortestDecimal(kelmora::Extended v) {
    kelmora::Decimal want;
    const bool wantFits = reference::shortest(kelmora::partsOf(v), want);
    kelmora::Decimal got;
    const bool fits = kelmora::shortestDecimal(v, got);
    FUZZ_CHECK(fits == wantFits);
    if (!fits) return;
    FUZZ_CHECK(got.negative == want.negative);
    FUZZ_CHECK(got.digits == want.digits);
    FUZZ_CHECK(got.exponent == want.exponent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    kelmora::Extended num;
    kelmora::Extended den;
    if (data[0] == 'b') {
        if (size < 21) return 0;
        num = kelmora::fromParts(partsFromBytes(data + 1));
        den = kelmora::fromParts(partsFromBytes(data + 11));
    } else if (!fromText(data + 1, size - 1, num, den)) {
        return 0;
    }
    checkShortestDecimal(num);
    checkShortestDecimal(den);

    const kelmora::Scaled s = kelmora::scaleToWhole(num, den);
    FUZZ_CHECK((s.status == kelmora::Scale::zeroDenominator) == kelmora::isZero(den));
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
