// The drawing core of gauge pictures, free of any platform call so that it
// runs in the native tests: DIB decoding (what a BITMAP resource holds),
// layer blitting with black transparent, needle rotation about a pivot,
// calibration angles, area-averaging scaling and compositing by alpha.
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
constexpr uint32_t kClear = 0;  // alpha 0: nothing drawn here yet
// Surfaces and bitmaps larger than this a side are taken as damaged data,
// not as pictures.
constexpr int32_t kMaxSide = 16384;
// A bitmap of more pixels than this (4096 x 4096) is refused: its surface
// would not fit a 32-bit process beside the rest.
constexpr int64_t kMaxBitmapPixels = int64_t(4096) * 4096;
// A gauge is drawn at most this large a side; a panel that places one
// larger is refused when it is laid out (GaugeSizeAllowed).
constexpr int kMaxGaugeSide = 4096;
inline bool GaugeSizeAllowed(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxGaugeSide && height <= kMaxGaugeSide;
}

// imageFlags bit 0x1 of an element: its pure black (0, 0, 0) pixels are
// transparent, over the layers below and over the panel art. Without it
// black is drawn.
constexpr uint32_t kImageBlackIsTransparent = 0x1;
inline bool BlackIsTransparent(uint32_t imageFlags) { return (imageFlags & kImageBlackIsTransparent) != 0; }

// A surface of the given size cleared to colour; null pixels when the size is
// not positive, over kMaxSide, or memory is short.
Surface MakeSurface(int width, int height, uint32_t colour);
void FreeSurface(Surface* surface);

// Decodes a packed DIB (BITMAPINFOHEADER or a later header, palette, bits: a
// BITMAP resource, or a .bmp file less its 14-byte file header) as paint
// programs write them: 1, 4 or 8 bits with a palette, 16 bits (5-5-5, or
// colour masks), 24 bits, 32 bits (its alpha not drawn, or colour masks),
// uncompressed (bottom-up or top-down) or RLE8/RLE4 (bottom-up), at most
// kMaxSide a side and kMaxBitmapPixels in all. Every length is checked against size; false
// (and nothing allocated) on anything else or anything short, with why in
// words when why is given: what the file is and what to save it as ("it is
// an OS/2 BMP (a 12-byte header); save it as ...", "20000x20000 is larger
// than the limit of ...").
bool DecodeDib(const uint8_t* data, size_t size, Surface* out, char* why = nullptr, size_t whySize = 0);
// A whole .bmp file: "BM", the 14-byte file header, then the DIB as above,
// its pixels where the file header's offset (bfOffBits) says, which must lie
// past the header and the palette and within the file.
bool DecodeBmpFile(const uint8_t* data, size_t size, Surface* out, char* why = nullptr, size_t whySize = 0);

// Black (RGB 0,0,0) pixels of an upper layer let the layers below show.
inline bool IsTransparent(uint32_t pixel) { return (pixel & 0x00FFFFFFu) == 0; }

// Copies src with its left-top corner at (x, y), clipped; unless opaque,
// black source pixels are skipped. What is copied is opaque.
void Blit(Surface* dst, const Surface& src, int x, int y, bool opaque);

// Lays src over dst at (x, y), clipped, by src's alpha: alpha 0 leaves dst,
// 255 replaces it, between mixes the two.
void BlendOver(Surface* dst, const Surface& src, int x, int y);

// Sets the rectangle from (x0, y0) up to but not including (x1, y1) to
// colour, clipped to the surface.
void FillRect(Surface* dst, int x0, int y0, int x1, int y1, uint32_t colour);
// The outline of the w x h rectangle at (x, y), thickness pixels inwards,
// clipped to the surface.
void StrokeRect(Surface* dst, int x, int y, int w, int h, int thickness, uint32_t colour);

// A rectangle of pixels: from (x0, y0) up to but not including (x1, y1).
struct Box {
  int x0, y0, x1, y1;
};
inline bool IsEmpty(const Box& b) { return b.x1 <= b.x0 || b.y1 <= b.y0; }
// The smallest box holding every pixel where the two surfaces of one size
// differ; empty when they are the same (or their sizes differ: then the
// whole of a).
Box ChangedBox(const Surface& a, const Surface& b);
// Where two surfaces of one size differ within the box `within`, as boxes
// that together hold every changed pixel and few others: the box's rows in
// bands of kChangedBand, the changes of each band boxed, a band's box joined
// to the one above it where that adds little area. A needle that turns
// costs the strip of bands it passes, not the square it spans. Appended to
// out from out[*count] on; when most are there, the last one grows to take
// the rest. Surfaces of another size: within as it is.
constexpr int kChangedBand = 16;
void ChangedBoxes(const Surface& a, const Surface& b, Box within, Box* out, int* count, int most);
// Joins boxes that overlap until none does (the pixels they hold stay
// held, none twice); the number left, in boxes[0 .. n).
int MergeOverlapping(Box* boxes, int count);
// Copies the box of src onto dst at the same place, clipped to both.
void CopyBox(Surface* dst, const Surface& src, const Box& box);
// BlendOver within the box of dst only (each pixel as BlendOver lays it).
void BlendOverWithin(Surface* dst, const Surface& src, int x, int y, const Box& within);
// Blit's opaque copy at (0, 0), within the box of dst only.
void CopyOpaqueWithin(Surface* dst, const Surface& src, const Box& within);

// Draws src turned clockwise by degrees about its pixel (pivotX, pivotY),
// which lands on dst pixel (atX, atY). Black stays transparent unless
// blackDrawn; edges are smoothed by supersampling, so a turn by a multiple
// of 90 degrees moves pixels exactly. Over a dst pixel that is not opaque
// the result is composited by coverage (the turned bitmap over it).
void DrawRotated(Surface* dst, const Surface& src, int pivotX, int pivotY, int atX, int atY,
                 double degrees, bool blackDrawn = false);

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
// pixel is the mean of the source area it covers, weighted by alpha, so
// that transparent pixels lend no colour to their neighbours).
void ScaleArea(const Surface& src, Surface* dst);
// The same for a part only: dst receives the pixels from (left, top) on of
// src scaled to fullWidth x fullHeight, so that a gauge far larger than what
// shows of it costs only what shows. Each pixel costs the source area it
// covers, never the whole scaled size.
void ScaleAreaPart(const Surface& src, int fullWidth, int fullHeight, int left, int top, Surface* dst);

}  // namespace raster
