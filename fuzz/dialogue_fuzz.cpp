// Arbitrary bytes as the whole input of the dialogue, in either mode. It must
// come to the end of the input, never crash or hang, and write nothing on the
// error stream but its three messages, and end with the line end after the
// last prompt.
#include <cstddef>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

#include "check.hpp"
#include "dialogue.hpp"

namespace {

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool onlyMessages(std::string_view err) {
    constexpr std::string_view messages[] = {
        "don't be stupid ...\n\n",
        "the denominator can't be zero ...\n\n",
        "too many digits ...\n\n",
    };
    while (!err.empty()) {
        bool matched = false;
        for (std::string_view m : messages) {
            if (err.substr(0, m.size()) == m) {
                err.remove_prefix(m.size());
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    return true;
}

void converse(std::string_view input, kelmora::Mode mode) {
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    std::ostringstream err;
    for (std::ios* s :
         {static_cast<std::ios*>(&in), static_cast<std::ios*>(&out), static_cast<std::ios*>(&err)}) {
        s->imbue(std::locale::classic());
    }
    FUZZ_CHECK(kelmora::run(in, out, err, kelmora::Run{mode, kelmora::Output::report, {}}) == 0);
    FUZZ_CHECK(in.rdbuf()->sgetc() == std::istringstream::traits_type::eof());  // all of it read

    const std::string o = out.str();
    const std::string banner = std::string(kelmora::title) + "\n";
    FUZZ_CHECK(o.compare(0, banner.size(), banner) == 0);
    FUZZ_CHECK(endsWith(o, "Enter numerator: \n") || endsWith(o, "Enter denominator: \n"));
    FUZZ_CHECK(onlyMessages(err.str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    converse(input, kelmora::Mode::extended);
    converse(input, kelmora::Mode::exact);
    return 0;
}
