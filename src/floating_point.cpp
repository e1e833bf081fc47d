#include "floating_point.hpp"

#include <cfenv>

// The processor's own x87 unit computes the extended format here.
#if (defined(__x86_64__) || defined(__i386__)) && !KELMORA_SOFT_EXTENDED
#define KELMORA_X87 1
#else
#define KELMORA_X87 0
#endif

namespace kelmora {
namespace {

#if KELMORA_X87
// The x87 control word: every exception masked (bits 0-5), 64-bit precision
// (bits 8-9 set), rounding to nearest (bits 10-11 clear).
constexpr unsigned short wantedWord = 0x037F;
constexpr unsigned short checkedBits = 0x0F3F;  // the masks, the precision and the rounding

unsigned short controlWord() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}
#endif

}  // namespace

bool setUpFloatingPoint() {
    // On Linux the default environment is exactly the state wanted.
    std::fesetenv(FE_DFL_ENV);
#if KELMORA_X87 && defined(_WIN32)
    // Windows starts a process at 53-bit precision (control word 0x27F), and
    // there the default environment is whatever the run-time library's
    // start-up code chose: the control word is set here, whatever came before.
    __asm__ volatile("fldcw %0" : : "m"(wantedWord));
#endif
    return floatingPointReady();
}

bool floatingPointReady() {
#if KELMORA_X87
    return (controlWord() & checkedBits) == (wantedWord & checkedBits);
#else
    return true;  // the format is computed by MPFR, or long double is not x87's
#endif
}

}  // namespace kelmora
