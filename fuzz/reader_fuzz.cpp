// Arbitrary bytes read twice, by the program's reader and by the standard
// extraction of a long double (the x87 format, where this target is built):
// the same failure, the same stream state, the same value to the bit, and the
// same text left unread, number after number until both stop.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>

#include "check.hpp"
#include "extended_native.hpp"
#include "reader.hpp"

namespace {

std::string rest(std::istream& in) {
    in.clear();
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream ours(text);
    std::istringstream theirs(text);
    ours.imbue(std::locale::classic());
    theirs.imbue(std::locale::classic());
    for (int i = 0; i < 8; ++i) {
        kelmora::Extended v;
        kelmora::readValue(ours, v);
        long double standard = 0;
        theirs >> standard;
        FUZZ_CHECK(ours.rdstate() == theirs.rdstate());
        FUZZ_CHECK(kelmora::partsOf(v) == kelmora::native::partsOf({standard}));
        FUZZ_CHECK(ours.tellg() == theirs.tellg());
        if (!ours) break;
    }
    FUZZ_CHECK(rest(ours) == rest(theirs));
    return 0;
}
