#include "host/pictures/png.h"

#include <cstdlib>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace png {

bool WriteSurface(const raster::Surface& surface, const char* path) {
  if (surface.pixels == nullptr || surface.width <= 0 || surface.height <= 0) return false;
  size_t count = size_t(surface.width) * size_t(surface.height);
  auto* rgba = static_cast<unsigned char*>(std::malloc(count * 4));
  if (rgba == nullptr) return false;
  for (size_t i = 0; i < count; ++i) {
    uint32_t p = surface.pixels[i];
    rgba[i * 4 + 0] = (p >> 16) & 0xFF;
    rgba[i * 4 + 1] = (p >> 8) & 0xFF;
    rgba[i * 4 + 2] = p & 0xFF;
    rgba[i * 4 + 3] = (p >> 24) & 0xFF;
  }
  int ok = stbi_write_png(path, surface.width, surface.height, 4, rgba, surface.width * 4);
  std::free(rgba);
  return ok != 0;
}

}  // namespace png
