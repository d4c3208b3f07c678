// What everything that runs or draws the panel agrees on.
#pragma once

#include <cstdint>

namespace panel_constants {

// The simulator's panel rate: cycles a second, in the live window and in
// the clocks that the bench runs.
inline constexpr int kCyclesPerSecond = 18;
// How deep the host walks a gauge's element list (the layers, one a level):
// a chain longer than this is taken as damaged records.
inline constexpr int kMaxLayers = 32;
// How far a panel line's position and size reach, either way, in pixels.
inline constexpr int kMaxCoordinate = 16384;
// Below and beside a panel's pictures, in snapshots and in the window.
inline constexpr uint32_t kOutsidePanel = 0xFF101112u;

}  // namespace panel_constants
