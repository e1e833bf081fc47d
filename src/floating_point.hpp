// The state of the floating-point unit that the extended arithmetic relies on.
#pragma once

namespace kelmora {

// Puts the floating-point unit into the state the arithmetic needs: on x86,
// the x87 unit at 64-bit precision, rounding to nearest, every exception
// masked. Returns whether the unit is then in that state (read back).
bool setUpFloatingPoint();

// Whether the floating-point unit is in that state now.
bool floatingPointReady();

}  // namespace kelmora
