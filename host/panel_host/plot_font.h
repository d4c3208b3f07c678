// The plot's text: printable ASCII glyphs in fixed cells of 8-bit coverage.
#pragma once

#include <cstdint>

namespace plot_font {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 15;
constexpr int kFirst = 32;
constexpr int kLast = 126;

extern const uint8_t kGlyphs[kLast - kFirst + 1][kCellHeight * kCellWidth];

}  // namespace plot_font
