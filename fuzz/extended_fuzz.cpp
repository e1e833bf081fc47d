// The two implementations of the extended format, the processor's and MPFR's,
// on the same values: every operation must give the same result to the bit.
// The first byte chooses how the rest becomes a value: as the parts of a
// value (sign, exponent, significand: infinities, subnormals, the largest
// values), or as a decimal text (digits, dropped digit, exponent). The value
// is then multiplied by ten up to 40 times, into and out of the subnormal
// range and past the largest value, and every product is compared.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "check.hpp"
#include "extended_native.hpp"
#include "extended_soft.hpp"
#include "parts_from_bytes.hpp"

namespace native = kelmora::native;
namespace soft = kelmora::soft;
using kelmora::Parts;

namespace {

void compare(native::Extended n, soft::Extended s) {
    FUZZ_CHECK(native::partsOf(n) == soft::partsOf(s));
    FUZZ_CHECK(native::isZero(n) == soft::isZero(s));
    FUZZ_CHECK(native::isNegative(n) == soft::isNegative(s));
    FUZZ_CHECK(native::belowOne(n) == soft::belowOne(s));
    FUZZ_CHECK(native::inRange(n) == soft::inRange(s));
    FUZZ_CHECK(native::isWhole(n) == soft::isWhole(s));
    if (native::isWhole(n)) FUZZ_CHECK(native::toWhole(n) == soft::toWhole(s));
}

// Digits from the bytes ('0' + byte % 10, the first made non-zero), a dropped
// digit, an exponent within the reader's limit.
bool textFrom(const std::uint8_t* data, std::size_t size, kelmora::DecimalText& t) {
    if (size < 4) return false;
    t.negative = (data[0] & 1) != 0;
    t.dropped = (data[0] & 2) != 0;
    std::int16_t e = 0;
    std::memcpy(&e, data + 1, 2);
    t.exponent = e % 6000;  // the format's values lie within about 10^+-4951
    data += 3;
    size -= 3;
    t.count = 0;
    for (std::size_t i = 0; i < size && t.count < kelmora::DecimalText::maxDigits; ++i)
        t.digits[t.count++] = static_cast<char>('0' + data[i] % 10);
    if (t.count > 0 && t.digits[0] == '0') t.digits[0] = '1';
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    native::Extended n;
    soft::Extended s;
    if (data[0] == 'b') {
        if (size < 11) return 0;
        const Parts p = partsFromBytes(data + 1);
        n = native::fromParts(p);
        s = soft::fromParts(p);
    } else {
        static kelmora::DecimalText t;
        if (!textFrom(data + 1, size - 1, t)) return 0;
        const bool readA = native::fromText(t, n);
        const bool readB = soft::fromText(t, s);
        FUZZ_CHECK(readA == readB);
        if (!readA) return 0;
    }
    compare(n, s);
    for (int i = 0; i < 40; ++i) {
        n = native::times10(n);
        s = soft::times10(s);
        compare(n, s);
    }
    return 0;
}
