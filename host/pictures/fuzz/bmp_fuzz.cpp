// The BMP decoder and the scaler against any bytes: a .bmp file (or, with
// the first byte odd, a bare DIB as a BITMAP resource holds it), decoded;
// when it decodes, scaled whole and in part to a size the last bytes choose,
// composed over a clear picture and blended over art. Nothing may read or
// write outside a surface (ASan), and a decoded bitmap keeps the limits.
#include <cstdint>
#include <cstdlib>

#include "host/pictures/raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  bool bareDib = (data[0] & 1) != 0;
  int width = 1 + data[size - 3] % 97;  // up, down or the same
  int height = 1 + data[size - 2] % 61;
  int shift = data[size - 1] % 9 - 4;
  const uint8_t* body = data + 1;
  size_t length = size - 4;
  raster::Surface bitmap;
  char why[160];
  bool ok = bareDib ? raster::DecodeDib(body, length, &bitmap, why, sizeof why)
                    : raster::DecodeBmpFile(body, length, &bitmap, why, sizeof why);
  if (!ok) {
    if (bitmap.pixels != nullptr || why[0] == '\0') std::abort();  // a refusal allocates nothing and says why
    return 0;
  }
  if (bitmap.width > raster::kMaxSide || bitmap.height > raster::kMaxSide ||
      int64_t(bitmap.width) * bitmap.height > raster::kMaxBitmapPixels)
    std::abort();
  raster::Surface whole = raster::MakeSurface(width, height, raster::kClear);
  raster::Surface part = raster::MakeSurface(width / 2 + 1, height / 2 + 1, raster::kClear);
  raster::Surface art = raster::MakeSurface(width, height, 0xFF336699u);
  raster::ScaleArea(bitmap, &whole);
  raster::ScaleAreaPart(bitmap, width, height, shift, -shift, &part);
  raster::Blit(&whole, bitmap, shift, shift, (data[0] & 2) != 0);
  raster::DrawRotated(&whole, bitmap, shift, -shift, width / 2, height / 2, data[size - 1] * 1.7, (data[0] & 4) != 0);
  raster::BlendOver(&art, whole, shift, -shift);
  raster::BlendOver(&art, part, -shift, shift);
  raster::FreeSurface(&art);
  raster::FreeSurface(&part);
  raster::FreeSurface(&whole);
  raster::FreeSurface(&bitmap);
  return 0;
}
