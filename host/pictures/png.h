// PNG files of surfaces, through Debian's stb_image_write.
#pragma once

#include "host/pictures/raster.h"

namespace png {

// Writes the surface as an 8-bit RGBA PNG; false when it cannot.
bool WriteSurface(const raster::Surface& surface, const char* path);

}  // namespace png
