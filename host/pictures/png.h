// PNG files of surfaces, through Debian's stb_image_write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pictures/raster.h"

namespace png {

// Writes the surface as an 8-bit RGBA PNG; false when it cannot.
bool WriteSurface(const raster::Surface& surface, const char* path);

// What draws a picture onto its canvas.
using DrawFunction = void (*)(const void* context, raster::Surface* canvas);

// The one way a snapshot becomes a file: a width x height canvas cleared to
// background, drawn by draw, written as PNG to path and freed. False with
// why in words: the size past raster::kMaxSide, no memory, or the write's
// failure (the system's reason).
bool WriteDrawn(int width, int height, uint32_t background, DrawFunction draw, const void* context,
                const char* path, char* why, size_t whySize);

}  // namespace png
