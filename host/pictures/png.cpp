/*
 * Writes raster surfaces as PNG files through stb_image_write, whose code is compiled into this
 * unit as static functions. WriteDrawn makes a canvas, lets the caller's function draw on it,
 * passes it to WriteSurface and frees it whether or not the write succeeded, leaving the reason
 * for a failure in why.
 */
#include "host/pictures/png.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/common/text_builder.h"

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
  // The encoder wants bytes in the order R, G, B, A, while a pixel packs alpha in its top byte:
  // 0xFF1F5FBF becomes 1F 5F BF FF.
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

bool WriteDrawn(int width, int height, uint32_t background, DrawFunction draw, const void* context,
                const char* path, char* why, size_t whySize) {
  text_builder::TextBuilder text(why, whySize);
  // Checked before MakeSurface, so that an oversized picture is reported as such and not as a lack
  // of memory.
  if (width > raster::kMaxSide || height > raster::kMaxSide) {
    text.Format("the picture would be %d x %d pixels, more than %d a side", width, height, raster::kMaxSide);
    return false;
  }
  raster::Surface canvas = raster::MakeSurface(width, height, background);
  if (canvas.pixels == nullptr) {
    text.Format("no memory for a picture of %d x %d pixels", width, height);
    return false;
  }
  draw(context, &canvas);
  // Cleared so that an older error is not blamed on this write, and read before FreeSurface can
  // change it. If it is still 0 after a failure, the message names the encoder.
  errno = 0;
  bool ok = WriteSurface(canvas, path);
  int error = errno;
  raster::FreeSurface(&canvas);
  if (!ok) text.Format("cannot write %s: %s", path, error != 0 ? std::strerror(error) : "the PNG encoder failed");
  return ok;
}

}  // namespace png
