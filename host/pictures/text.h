// Text in pictures: DejaVu Sans, embedded into the program at build time,
// rasterised by stb_truetype (each glyph once for a size and a fraction of
// a pixel, then kept) and blended onto a surface.
#pragma once

#include <cstdint>

#include "host/pictures/raster.h"

namespace text {

inline constexpr double kDefaultHeight = 14.0;  // pixels from ascent to descent

// Draws text (ASCII; anything else as '?') with the top-left corner of its
// line box at (x, y). False when the font cannot be read.
bool Draw(raster::Surface* surface, int x, int y, const char* text, uint32_t colour,
          double height = kDefaultHeight);
// The pixels Draw would touch for the same text at (x, y), as a box
// (empty for none): what a picture must clear to draw the text again.
raster::Box Extent(int x, int y, const char* text, double height = kDefaultHeight);
// Advance width of the text in pixels, kerning included.
int Width(const char* text, double height = kDefaultHeight);

}  // namespace text
