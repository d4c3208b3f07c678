// The drawing core of gauge pictures, free of any platform call so that it
// runs in the native tests: DIB decoding (what a BITMAP resource holds),
// layer blitting with black transparent, needle rotation about a pivot,
// calibration angles and area-averaging scaling.
#pragma once

#include <cstddef>
#include <cstdint>

namespace raster {

// 0xAARRGGBB pixels, row by row from the top; the same layout as render::Canvas.
struct Surface {
  int width;
  int height;
  uint32_t* pixels;
};

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Surfaces and bitmaps larger than this a side are taken as damaged data,
// not as pictures.
constexpr int32_t kMaxSide = 16384;

// A surface of the given size cleared to colour; null pixels when the size is
// not positive, over kMaxSide, or memory is short.
Surface MakeSurface(int width, int height, uint32_t colour);
void FreeSurface(Surface* surface);

// Decodes a packed DIB (BITMAPINFOHEADER or a later header, palette, bits: a
// BITMAP resource, or a .bmp file less its 14-byte file header) of 8 bits
// with a palette or 24 bits, uncompressed, bottom-up or top-down. Every
// length is checked against size; false (and nothing allocated) on anything
// else or anything short.
bool DecodeDib(const uint8_t* data, size_t size, Surface* out);
// A whole .bmp file: "BM", the 14-byte file header, then the DIB as above.
bool DecodeBmpFile(const uint8_t* data, size_t size, Surface* out);

// Black (RGB 0,0,0) pixels of an upper layer let the layers below show.
inline bool IsTransparent(uint32_t pixel) { return (pixel & 0x00FFFFFFu) == 0; }

// Copies src with its left-top corner at (x, y), clipped; unless opaque,
// black source pixels are skipped.
void Blit(Surface* dst, const Surface& src, int x, int y, bool opaque);

// Draws src turned clockwise by degrees about its pixel (pivotX, pivotY),
// which lands on dst pixel (atX, atY). Black stays transparent; edges are
// smoothed by supersampling, so a turn by a multiple of 90 degrees moves
// pixels exactly.
void DrawRotated(Surface* dst, const Surface& src, int pivotX, int pivotY, int atX, int atY,
                 double degrees);

// A needle's calibration entry, in gauge pixels.
struct CalibrationEntry {
  double x;
  double y;
  double value;
};

// Direction in degrees clockwise from 3 o'clock (y grows downwards) from
// (fromX, fromY) to (toX, toY); 0 when the points coincide.
double DirectionDegrees(double fromX, double fromY, double toX, double toY);

// The angle at which a needle turning about (pivotX, pivotY) shows value:
// between two entries (ascending value) the angle is interpolated linearly
// in value the short way round; outside the table it stays at the end
// entry. 0 for an empty table; NaN values give the first entry.
double CalibratedAngle(const CalibrationEntry* entries, int count, double pivotX, double pivotY,
                       double value);

// The image index an icon shows for its callback's value: truncated toward
// zero and kept within 0 .. imageCount - 1, so a wild value never names a
// bitmap outside the icon.
int IconImageIndex(double value, uint32_t imageCount);

// Resamples src onto the whole of dst by area averaging (each destination
// pixel is the mean of the source area it covers).
void ScaleArea(const Surface& src, Surface* dst);

}  // namespace raster
