// What everything that runs or draws the panel agrees on.
#pragma once

#include <cstdint>

namespace panel_constants {

// The simulator's panel rate: cycles a second, in the live window and in
// the clocks that the bench runs.
inline constexpr int kCyclesPerSecond = 18;
// Below and beside a panel's pictures, in snapshots and in the window.
inline constexpr uint32_t kOutsidePanel = 0xFF101112u;

}  // namespace panel_constants
