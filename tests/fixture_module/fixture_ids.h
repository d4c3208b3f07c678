// What the fixture module and its tests agree on.
#pragma once

#include <cstdint>

inline constexpr const char* kFixtureSoundPath = "Sound\\fixture.wav";

// Variables read by the conversion needles (layers 4, 5 and 6 of "First").
inline constexpr uint32_t kInt32Variable = 901;
inline constexpr uint32_t kInt64Variable = 902;
inline constexpr uint32_t kLow32Variable = 903;

// Layers of "First", bottom first.
inline constexpr int kBackgroundLayer = 1;
inline constexpr int kPlainIconLayer = 2;    // imageCount 1, no callback
inline constexpr int kPickedIconLayer = 3;   // callback returns 2
inline constexpr int kInt32Layer = 4;        // TruncateToInt32
inline constexpr int kInt64HighLayer = 5;    // high word of TruncateToInt64
inline constexpr int kLow32Layer = 6;        // TruncateToLow32
