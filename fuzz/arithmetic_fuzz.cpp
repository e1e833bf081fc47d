// Any two extended values through the arithmetic. The first byte chooses how
// the rest becomes two values: as typed text ("0.24 1"), or as the raw bits of
// two extended values, which reaches infinities, NaN and subnormals.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <locale>
#include <numeric>
#include <sstream>
#include <string>

#include "check.hpp"
#include "decimal.hpp"
#include "decimal_reference.hpp"
#include "fraction.hpp"

namespace {

// A valid extended value from ten bytes: the explicit integer bit of the
// significand is made to agree with the exponent, as every real value has it.
long double fromBits(const std::uint8_t* p) {
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, p, 8);
    std::memcpy(&signAndExponent, p + 8, 2);
    const std::uint64_t integerBit = std::uint64_t{1} << 63;
    significand = (signAndExponent & 0x7fff) == 0 ? significand & ~integerBit : significand | integerBit;
    long double v = 0;
    std::memcpy(&v, &significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &signAndExponent, 2);
    return v;
}

bool fromText(const std::uint8_t* data, std::size_t size, long double& num, long double& den) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    in.imbue(std::locale::classic());
    return static_cast<bool>(in >> num >> den);
}

std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

int signOf(long double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
int signOf(std::int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

void checkShortestDecimal(long double v) {
    const reference::Expected want = reference::fromText(v);
    kelmora::Decimal got;
    const bool fits = kelmora::shortestDecimal(v, got);
    FUZZ_CHECK(fits == want.fits);
    if (!fits) return;
    FUZZ_CHECK(got.negative == want.decimal.negative);
    FUZZ_CHECK(got.digits == want.decimal.digits);
    FUZZ_CHECK(got.exponent == want.decimal.exponent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    long double num = 0;
    long double den = 0;
    if (data[0] == 'b') {
        if (size < 21) return 0;
        num = fromBits(data + 1);
        den = fromBits(data + 11);
    } else if (!fromText(data + 1, size - 1, num, den)) {
        return 0;
    }
    checkShortestDecimal(num);
    checkShortestDecimal(den);

    const kelmora::Scaled s = kelmora::scaleToWhole(num, den);
    FUZZ_CHECK((s.status == kelmora::Scale::zeroDenominator) == (den == 0));
    if (s.status != kelmora::Scale::whole) return 0;

    // The scaled pair keeps the signs, and is the pair itself when unscaled.
    FUZZ_CHECK(s.den != 0);
    FUZZ_CHECK(signOf(s.num) == signOf(num));
    FUZZ_CHECK(signOf(s.den) == signOf(den));
    if (!s.scaled) {
        FUZZ_CHECK(static_cast<long double>(s.num) == num);
        FUZZ_CHECK(static_cast<long double>(s.den) == den);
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
