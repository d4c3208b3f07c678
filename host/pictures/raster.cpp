#include "host/pictures/raster.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "frame/numeric.h"
#include "host/common/text_builder.h"

namespace raster {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return kOpaqueBlack | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// TruncateToInt32(std::floor(v)) without its two switches of the x87
// control word (a conversion and a rounding each set and restore it, and
// the sampling loops make millions a second): fistp rounds v in whatever
// mode is set, and the integer is moved to the one at or below v. Compared
// with v as it is held, so the result is the same integer for every v.
inline int FloorToInt(double v) {
  if (!(v > -1073741824.0 && v < 1073741824.0)) return TruncateToInt32(std::floor(v));
  int n;
#if defined(__i386__) && !defined(__SSE2_MATH__)
  __asm__("fistpl %0" : "=m"(n) : "t"(v) : "st");
#else
  n = int(v);
#endif
  if (double(n) > v) --n;
  else if (double(n) + 1.0 <= v) ++n;
  return n;
}
// TruncateToInt32(std::ceil(v)), the same way.
inline int CeilToInt(double v) {
  if (!(v > -1073741824.0 && v < 1073741824.0)) return TruncateToInt32(std::ceil(v));
  return -FloorToInt(-v);
}

int RoundToInt(double v) { return FloorToInt(v + 0.5); }

// Angle difference brought into (-180, 180].
double ShortWay(double degrees) {
  // fmod keeps the sign of its argument, so d lies within (-360, 360) and one correction is
  // enough: 350 becomes -10, -190 becomes 170, and -180 becomes 180.
  double d = std::fmod(degrees, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

}  // namespace

Surface MakeSurface(int width, int height, uint32_t colour) {
  Surface s{0, 0, nullptr};
  // The side limit also bounds the byte count below: 16384 x 16384 pixels of 4 bytes are 2^30,
  // which fits a 32-bit size_t.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return s;
  size_t count = size_t(width) * size_t(height);
  s.pixels = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
  if (s.pixels == nullptr) return s;
  // The size is set only once there is memory, so a failed surface stays 0 x 0 and loops over it
  // do nothing.
  s.width = width;
  s.height = height;
  for (size_t i = 0; i < count; ++i) s.pixels[i] = colour;
  return s;
}

// Resets the surface as well, so freeing it twice, or freeing one that was never allocated, does
// nothing.
void FreeSurface(Surface* surface) {
  std::free(surface->pixels);
  *surface = Surface{0, 0, nullptr};
}

namespace {

// Fills why, when asked for, and fails.
__attribute__((format(printf, 3, 4))) bool Refuse(char* why, size_t whySize, const char* format, ...) {
  // The result is false with or without a buffer for the reason, so callers can return this call
  // directly.
  if (why != nullptr && whySize > 0) {
    text_builder::TextBuilder text(why, whySize);
    va_list arguments;
    va_start(arguments, format);
    text.FormatV(format, arguments);
    va_end(arguments);
  }
  return false;
}

// The DIB at data; its pixel rows start pixelsAt bytes in (from the file
// header's offset), or right after the palette when pixelsAt is negative.
// A colour mask's channel of a pixel, as 8 bits: a narrower channel has its
// bits repeated (5 bits 0x1F give 255), a wider one keeps its top 8.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = __builtin_ctz(mask);
  int width = 32 - __builtin_clz(mask) - shift;
  uint32_t value = (pixel & mask) >> shift;
  if (width >= 8) return uint8_t(value >> (width - 8));
  uint32_t out = 0;
  for (int left = 8; left > 0; left -= width) out |= left >= width ? value << (left - width) : value >> (width - left);
  return uint8_t(out);
}

// A mask is one run of bits.
bool IsRun(uint32_t mask) { return mask == 0 || ((mask >> __builtin_ctz(mask)) & ((mask >> __builtin_ctz(mask)) + 1)) == 0; }

constexpr char kSaveAs[] = "save it as a 24-bit BMP, or 8-bit with a palette, uncompressed";

// RLE8 or RLE4 pixels (bits 8 or 4), bottom row first: runs of one index
// (RLE4: two alternating), and escapes for a row's end, the bitmap's end,
// a jump and indexes written out. What the stream leaves out stays black;
// what lies past the bitmap's edges is dropped, and a stream that ends early
// draws what it holds, as Windows draws it.
bool DecodeRle(const uint8_t* p, size_t n, int bits, int32_t width, int32_t height, const uint8_t* palette,
               uint32_t paletteCount, Surface* out, char* why, size_t whySize) {
  Surface s = MakeSurface(width, height, kOpaqueBlack);
  if (s.pixels == nullptr) return Refuse(why, whySize, "no memory for a bitmap of %d x %d", width, height);
  int32_t x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](uint32_t index) {
    if (x >= width) return;
    if (y < height && index < paletteCount) {
      const uint8_t* q = palette + size_t(index) * 4;
      s.pixels[size_t(height - 1 - y) * size_t(width) + size_t(x)] = Rgb(q[2], q[1], q[0]);
    }
    ++x;
  };
  auto nibble = [](uint8_t byte, int k) { return uint32_t(k % 2 == 0 ? byte >> 4 : byte & 0x0F); };
  for (size_t i = 0; i + 1 < n && y < height;) {
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(bits == 8 ? value : nibble(value, k));
    } else if (value == 0) {  // end of the row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of the bitmap
      break;
    } else if (value == 2) {  // a jump right and up
      if (i + 1 >= n) break;
      x = p[i] < width - x ? x + p[i] : width;
      y += p[i + 1];
      i += 2;
    } else {  // value indexes written out, padded to a word
      size_t bytes = bits == 8 ? value : (value + 1u) / 2;
      if (bytes > n - i) bytes = n - i;
      for (size_t k = 0; k < size_t(value) && (bits == 8 ? k : k / 2) < bytes; ++k)
        put(bits == 8 ? p[i + k] : nibble(p[i + k / 2], int(k)));
      i += bytes + (bytes & 1);
    }
  }
  *out = s;
  return true;
}


bool DecodeDibAt(const uint8_t* data, size_t size, int64_t pixelsAt, Surface* out, char* why, size_t whySize) {
  *out = Surface{0, 0, nullptr};
  if (data != nullptr && size >= 4 && ReadU32(data) == 12)
    return Refuse(why, whySize, "it is an OS/2 BMP (a 12-byte header); %s", kSaveAs);
  if (data == nullptr || size < 40) return Refuse(why, whySize, "the bitmap header is cut short");
  uint32_t headerSize = ReadU32(data);
  if (headerSize < 40 || headerSize > size)
    return Refuse(why, whySize, "the bitmap header size %u is not that of a header", headerSize);
  int32_t width = int32_t(ReadU32(data + 4));
  int32_t height = int32_t(ReadU32(data + 8));
  uint16_t planes = ReadU16(data + 12);
  uint16_t bits = ReadU16(data + 14);
  uint32_t compression = ReadU32(data + 16);
  uint32_t coloursUsed = ReadU32(data + 32);
  constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5;
  bool rle = compression == kRle8 || compression == kRle4;
  if (rle && bits != (compression == kRle8 ? 8 : 4))
    return Refuse(why, whySize, "it is an RLE-compressed BMP of %u bits, which RLE%u does not hold; %s", bits,
                  compression == kRle8 ? 8u : 4u, kSaveAs);
  if (rle && int32_t(ReadU32(data + 8)) < 0)
    return Refuse(why, whySize, "it is an RLE-compressed BMP stored top-down, which RLE does not allow; %s", kSaveAs);
  if (compression == kJpeg || compression == kPng)
    return Refuse(why, whySize, "it is a BMP that holds a %s picture; %s", compression == kJpeg ? "JPEG" : "PNG", kSaveAs);
  if (compression == kBitfields && bits != 16 && bits != 32)
    return Refuse(why, whySize, "it is a BMP of %u bits with colour masks, which only 16 and 32 bits have; %s", bits,
                  kSaveAs);
  if (compression != kRgb && compression != kBitfields && !rle)
    return Refuse(why, whySize, "it is a BMP of an unknown compression (%u); %s", compression, kSaveAs);
  bool palettised = bits == 1 || bits == 4 || bits == 8;
  if (planes != 1 || (!palettised && bits != 16 && bits != 24 && bits != 32))
    return Refuse(why, whySize, "it is a BMP of %u bits a pixel in %u planes; %s", bits, planes, kSaveAs);
  if (height == INT32_MIN || width <= 0 || height == 0)
    return Refuse(why, whySize, "the bitmap is %d x %d pixels", width, height);
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxBitmapPixels)
    return Refuse(why, whySize, "%dx%d is larger than the limit of %d a side and %lld pixels in all", width, height,
                  kMaxSide, static_cast<long long>(kMaxBitmapPixels));

  // Colour masks: after a 40-byte header, else in the header itself (from
  // 52 bytes on); they end past byte 52 either way.
  uint64_t masksEnd = headerSize;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16 bits uncompressed: 5-5-5
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression == kBitfields) {
    if (masksEnd < 52) masksEnd = 52;
    if (masksEnd > size) return Refuse(why, whySize, "the colour masks are cut short");
    for (int i = 0; i < 3; ++i) masks[i] = ReadU32(data + 40 + 4 * i);
    if (!IsRun(masks[0]) || !IsRun(masks[1]) || !IsRun(masks[2]))
      return Refuse(why, whySize, "the colour masks %08X %08X %08X are not runs of bits; %s", masks[0], masks[1],
                    masks[2], kSaveAs);
  }
  uint32_t paletteCount = coloursUsed;
  if (palettised && paletteCount == 0) paletteCount = 1u << bits;
  if (paletteCount > 256) return Refuse(why, whySize, "the palette holds %u colours, more than 256", paletteCount);
  uint64_t paletteAt = masksEnd;
  uint64_t paletteEnd = paletteAt + uint64_t(paletteCount) * 4;
  uint64_t bitsAt = paletteEnd;
  if (pixelsAt >= 0) {
    if (uint64_t(pixelsAt) < paletteEnd)
      return Refuse(why, whySize, "the pixel data offset %lld lies inside the header or the palette",
                    static_cast<long long>(pixelsAt + 14));
    bitsAt = uint64_t(pixelsAt);
  }
  if (paletteEnd > size) return Refuse(why, whySize, "the palette is cut short");
  if (rle) {
    if (bitsAt > size) return Refuse(why, whySize, "the pixel data offset lies past the file");
    return DecodeRle(data + bitsAt, size_t(size - bitsAt), bits, width, height, data + paletteAt, paletteCount, out,
                     why, whySize);
  }
  uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  if (bitsAt > size || stride * uint64_t(height) > size - bitsAt)
    return Refuse(why, whySize, "the pixel data is cut short (%llu bytes of %llu)",
                  static_cast<unsigned long long>(bitsAt > size ? 0 : size - bitsAt),
                  static_cast<unsigned long long>(stride * uint64_t(height)));

  Surface s = MakeSurface(width, height, kOpaqueBlack);
  if (s.pixels == nullptr) return Refuse(why, whySize, "no memory for a bitmap of %d x %d", width, height);
  const uint8_t* palette = data + paletteAt;
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* src = data + bitsAt + stride * uint64_t(topDown ? row : height - 1 - row);
    uint32_t* dst = s.pixels + size_t(row) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      if (bits == 24) {
        const uint8_t* p = src + size_t(x) * 3;
        dst[x] = Rgb(p[2], p[1], p[0]);
      } else if (bits == 16 || bits == 32) {
        // The alpha a 32-bit file may hold is not drawn: the art is opaque.
        uint32_t pixel = bits == 16 ? ReadU16(src + size_t(x) * 2) : ReadU32(src + size_t(x) * 4);
        dst[x] = Rgb(Channel(pixel, masks[0]), Channel(pixel, masks[1]), Channel(pixel, masks[2]));
      } else {
        size_t bit = size_t(x) * bits;
        uint32_t index = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index past the palette draws black rather than reading beyond it.
        if (index < paletteCount) {
          const uint8_t* q = palette + size_t(index) * 4;
          dst[x] = Rgb(q[2], q[1], q[0]);
        }
      }
    }
  }
  *out = s;
  return true;
}

}  // namespace

bool DecodeBmpFile(const uint8_t* data, size_t size, Surface* out, char* why, size_t whySize) {
  *out = Surface{0, 0, nullptr};
  if (data == nullptr || size < 2 || data[0] != 'B' || data[1] != 'M')
    return Refuse(why, whySize, "not a BMP file (it does not start with \"BM\")");
  if (size < 14) return Refuse(why, whySize, "the BMP file header is cut short");
  // Bounding the offset to 14..size keeps the value passed on from being negative, which
  // DecodeDibAt would take as no offset given.
  uint32_t offBits = ReadU32(data + 10);
  if (offBits < 14 || offBits > size)
    return Refuse(why, whySize, "the pixel data offset %u lies outside the file of %llu bytes", offBits,
                  static_cast<unsigned long long>(size));
  return DecodeDibAt(data + 14, size - 14, int64_t(offBits) - 14, out, why, whySize);
}

// The -1 makes the pixels start right after the palette, as no file header states an offset.
bool DecodeDib(const uint8_t* data, size_t size, Surface* out, char* why, size_t whySize) {
  return DecodeDibAt(data, size, -1, out, why, whySize);
}

void Blit(Surface* dst, const Surface& src, int x, int y, bool opaque) {
  // Clipped once, not pixel by pixel: a panel's background is blitted in
  // every frame.
  int sx0 = x < 0 ? -x : 0, sy0 = y < 0 ? -y : 0;
  int sx1 = dst->width - x < src.width ? dst->width - x : src.width;
  int sy1 = dst->height - y < src.height ? dst->height - y : src.height;
  for (int sy = sy0; sy < sy1; ++sy) {
    const uint32_t* from = src.pixels + size_t(sy) * size_t(src.width);
    uint32_t* to = dst->pixels + size_t(y + sy) * size_t(dst->width);
    for (int sx = sx0; sx < sx1; ++sx) {
      uint32_t p = from[sx];
      if (!opaque && IsTransparent(p)) continue;
      to[x + sx] = p | kOpaqueBlack;
    }
  }
}

void CopyOpaqueWithin(Surface* dst, const Surface& src, const Box& within) {
  int x0 = within.x0 > 0 ? within.x0 : 0, y0 = within.y0 > 0 ? within.y0 : 0;
  int x1 = within.x1 < dst->width ? within.x1 : dst->width, y1 = within.y1 < dst->height ? within.y1 : dst->height;
  if (x1 > src.width) x1 = src.width;
  if (y1 > src.height) y1 = src.height;
  for (int y = y0; y < y1; ++y) {
    const uint32_t* from = src.pixels + size_t(y) * size_t(src.width);
    uint32_t* to = dst->pixels + size_t(y) * size_t(dst->width);
    for (int x = x0; x < x1; ++x) to[x] = from[x] | kOpaqueBlack;
  }
}

namespace {

// src with coverage a (0..255) over d: straight alpha, rounded.
uint32_t Over(uint32_t src, uint32_t a, uint32_t d) {
  uint32_t ad = d >> 24;
  if (ad == 255) {
    // Adding 127 before dividing rounds to nearest: 200 at coverage 128 over 100 is (25600 + 12700
    // + 127) / 255 = 150.
    auto mix = [&](int shift) { return (((src >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255; };
    return kOpaqueBlack | mix(16) << 16 | mix(8) << 8 | mix(0);
  }
  // What shows of d is its own alpha times what src leaves uncovered. With a and ad both 128 this
  // is 32640 + 16256 = 48896, an alpha of 192.
  uint32_t outA255 = a * 255 + ad * (255 - a);  // alpha times 255
  if (outA255 == 0) return kClear;
  auto mix = [&](int shift) {
    // Each colour is weighted by its share of the resulting alpha and divided by their sum, so the
    // result is straight alpha again. The sum stays below 255 * 255 * 256 and fits 32 bits.
    uint32_t num = ((src >> shift) & 0xFF) * a * 255 + ((d >> shift) & 0xFF) * ad * (255 - a);
    return (num + outA255 / 2) / outA255;
  };
  return ((outA255 + 127) / 255) << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
}

}  // namespace

void BlendOver(Surface* dst, const Surface& src, int x, int y) {
  BlendOverWithin(dst, src, x, y, {0, 0, dst->width, dst->height});
}

void BlendOverWithin(Surface* dst, const Surface& src, int x, int y, const Box& within) {
  const int x0 = within.x0 > 0 ? within.x0 : 0, y0 = within.y0 > 0 ? within.y0 : 0;
  const int x1 = within.x1 < dst->width ? within.x1 : dst->width, y1 = within.y1 < dst->height ? within.y1 : dst->height;
  for (int sy = 0; sy < src.height; ++sy) {
    int dy = y + sy;
    if (dy < y0 || dy >= y1) continue;
    for (int sx = 0; sx < src.width; ++sx) {
      int dx = x + sx;
      if (dx < x0 || dx >= x1) continue;
      uint32_t p = src.pixels[size_t(sy) * size_t(src.width) + size_t(sx)];
      uint32_t a = p >> 24;
      if (a == 0) continue;
      uint32_t& d = dst->pixels[size_t(dy) * size_t(dst->width) + size_t(dx)];
      d = a == 255 ? p : Over(p, a, d);
    }
  }
}

// Stores colour as it is, alpha included, without blending. A rectangle that is empty or reversed
// after clipping sets nothing.
void FillRect(Surface* dst, int x0, int y0, int x1, int y1, uint32_t colour) {
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > dst->width) x1 = dst->width;
  if (y1 > dst->height) y1 = dst->height;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) dst->pixels[size_t(y) * size_t(dst->width) + size_t(x)] = colour;
}

void StrokeRect(Surface* dst, int x, int y, int w, int h, int thickness, uint32_t colour) {
  FillRect(dst, x, y, x + w, y + thickness, colour);
  FillRect(dst, x, y + h - thickness, x + w, y + h, colour);
  FillRect(dst, x, y, x + thickness, y + h, colour);
  FillRect(dst, x + w - thickness, y, x + w, y + h, colour);
}

namespace {

// The span [*left, *right) of row y where two same-sized surfaces differ
// between x0 and x1; false where they are the same there.
bool RowChange(const Surface& a, const Surface& b, int y, int x0, int x1, int* left, int* right) {
  const uint32_t* p = a.pixels + size_t(y) * size_t(a.width);
  const uint32_t* q = b.pixels + size_t(y) * size_t(a.width);
  if (std::memcmp(p + x0, q + x0, sizeof(uint32_t) * size_t(x1 - x0)) == 0) return false;
  int l = x0, r = x1;
  while (p[l] == q[l]) ++l;
  while (p[r - 1] == q[r - 1]) --r;
  *left = l, *right = r;
  return true;
}

}  // namespace

Box ChangedBox(const Surface& a, const Surface& b) {
  if (a.width != b.width || a.height != b.height || a.pixels == nullptr || b.pixels == nullptr)
    return {0, 0, a.width, a.height};
  Box box = {a.width, a.height, 0, 0};
  for (int y = 0; y < a.height; ++y) {
    int left, right;
    if (!RowChange(a, b, y, 0, a.width, &left, &right)) continue;
    if (left < box.x0) box.x0 = left;
    if (right > box.x1) box.x1 = right;
    if (y < box.y0) box.y0 = y;
    box.y1 = y + 1;
  }
  if (IsEmpty(box)) return {0, 0, 0, 0};
  return box;
}

namespace {

int64_t Area(const Box& b) { return IsEmpty(b) ? 0 : int64_t(b.x1 - b.x0) * (b.y1 - b.y0); }

Box Union(const Box& a, const Box& b) {
  return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
}

bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

void Append(const Box& box, Box* out, int* count, int most) {
  if (IsEmpty(box) || most <= 0) return;
  if (*count > 0) {
    Box& last = out[*count - 1];
    Box joined = Union(last, box);
    // The band above, when joining it adds at most a quarter more.
    bool below = last.y1 == box.y0 && 4 * Area(joined) <= 5 * (Area(last) + Area(box));
    if (below || *count == most) {
      last = joined;
      return;
    }
  }
  out[(*count)++] = box;
}

}  // namespace

void ChangedBoxes(const Surface& a, const Surface& b, Box within, Box* out, int* count, int most) {
  if (within.x0 < 0) within.x0 = 0;
  if (within.y0 < 0) within.y0 = 0;
  if (within.x1 > a.width) within.x1 = a.width;
  if (within.y1 > a.height) within.y1 = a.height;
  if (IsEmpty(within)) return;
  if (a.width != b.width || a.height != b.height || a.pixels == nullptr || b.pixels == nullptr) {
    Append(within, out, count, most);
    return;
  }
  for (int top = within.y0; top < within.y1; top += kChangedBand) {
    int bottom = top + kChangedBand < within.y1 ? top + kChangedBand : within.y1;
    Box band = {within.x1, bottom, within.x0, top};
    for (int y = top; y < bottom; ++y) {
      int left, right;
      if (!RowChange(a, b, y, within.x0, within.x1, &left, &right)) continue;
      if (left < band.x0) band.x0 = left;
      if (right > band.x1) band.x1 = right;
      if (y < band.y0) band.y0 = y;
      band.y1 = y + 1;
    }
    Append(band, out, count, most);
  }
}

int MergeOverlapping(Box* boxes, int count) {
  for (bool joined = true; joined;) {
    joined = false;
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j) {
        if (!Overlap(boxes[i], boxes[j])) continue;
        boxes[i] = Union(boxes[i], boxes[j]);
        boxes[j--] = boxes[--count];
        joined = true;
      }
  }
  return count;
}

void CopyBox(Surface* dst, const Surface& src, const Box& box) {
  int x0 = box.x0 < 0 ? 0 : box.x0, y0 = box.y0 < 0 ? 0 : box.y0;
  int x1 = box.x1, y1 = box.y1;
  if (x1 > src.width) x1 = src.width;
  if (x1 > dst->width) x1 = dst->width;
  if (y1 > src.height) y1 = src.height;
  if (y1 > dst->height) y1 = dst->height;
  if (x1 <= x0) return;
  for (int y = y0; y < y1; ++y)
    std::memcpy(dst->pixels + size_t(y) * size_t(dst->width) + size_t(x0),
                src.pixels + size_t(y) * size_t(src.width) + size_t(x0), sizeof(uint32_t) * size_t(x1 - x0));
}

void DrawRotated(Surface* dst, const Surface& src, int pivotX, int pivotY, int atX, int atY,
                 double degrees, bool blackDrawn) {
  if (!std::isfinite(degrees)) degrees = 0.0;
  double turn = std::fmod(degrees, 360.0);
  if (turn < 0) turn += 360.0;
  double c, s;
  // Exact quarter turns, so that pixels move without any rounding drift.
  if (turn == 0.0) { c = 1; s = 0; }
  else if (turn == 90.0) { c = 0; s = 1; }
  else if (turn == 180.0) { c = -1; s = 0; }
  else if (turn == 270.0) { c = 0; s = -1; }
  else { c = std::cos(turn * kPi / 180.0); s = std::sin(turn * kPi / 180.0); }

  // Bounds of the turned bitmap, relative to the pivot pixel's centre.
  double left = -pivotX - 0.5, right = src.width - pivotX - 0.5;
  double top = -pivotY - 0.5, bottom = src.height - pivotY - 0.5;
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  const double cornersX[4] = {left, right, left, right};
  const double cornersY[4] = {top, top, bottom, bottom};
  for (int i = 0; i < 4; ++i) {
    double rx = cornersX[i] * c - cornersY[i] * s;
    double ry = cornersX[i] * s + cornersY[i] * c;
    minX = std::fmin(minX, rx); maxX = std::fmax(maxX, rx);
    minY = std::fmin(minY, ry); maxY = std::fmax(maxY, ry);
  }
  int x0 = TruncateToInt32(std::floor(atX + 0.5 + minX)) - 1;
  int x1 = TruncateToInt32(std::ceil(atX + 0.5 + maxX)) + 1;
  int y0 = TruncateToInt32(std::floor(atY + 0.5 + minY)) - 1;
  int y1 = TruncateToInt32(std::ceil(atY + 0.5 + maxY)) + 1;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > dst->width) x1 = dst->width;
  if (y1 > dst->height) y1 = dst->height;

  // The part of src that can be drawn: where black is transparent, the
  // box of its other pixels. A destination pixel whose centre turns back
  // to more than a pixel outside it has no sample inside (the samples lie
  // within 0.53 of the centre), so it is passed over before any sample is
  // taken: the cost follows the pixels the bitmap covers, not its box.
  int boxX0 = 0, boxY0 = 0, boxX1 = src.width, boxY1 = src.height;
  if (!blackDrawn) {
    boxX0 = src.width, boxY0 = src.height, boxX1 = 0, boxY1 = 0;
    for (int sy = 0; sy < src.height; ++sy)
      for (int sx = 0; sx < src.width; ++sx) {
        if (IsTransparent(src.pixels[size_t(sy) * size_t(src.width) + size_t(sx)])) continue;
        if (sx < boxX0) boxX0 = sx;
        if (sx + 1 > boxX1) boxX1 = sx + 1;
        if (sy < boxY0) boxY0 = sy;
        if (sy + 1 > boxY1) boxY1 = sy + 1;
      }
    if (boxX1 <= boxX0) return;  // nothing but black: nothing drawn
  }
  const double reachX0 = boxX0 - pivotX - 0.5 - 1.0, reachX1 = boxX1 - pivotX - 0.5 + 1.0;
  const double reachY0 = boxY0 - pivotY - 0.5 - 1.0, reachY1 = boxY1 - pivotY - 0.5 + 1.0;

  constexpr int kGrid = 4;  // 4 x 4 samples per destination pixel
  for (int dy = y0; dy < y1; ++dy) {
    for (int dx = x0; dx < x1; ++dx) {
      {
        double cx = dx - atX, cy = dy - atY;
        double ux = cx * c + cy * s, uy = -cx * s + cy * c;
        if (ux < reachX0 || ux > reachX1 || uy < reachY0 || uy > reachY1) continue;
      }
      int covered = 0;
      uint32_t sumR = 0, sumG = 0, sumB = 0;
      for (int j = 0; j < kGrid; ++j) {
        double ry = dy - atY + (j + 0.5) / kGrid - 0.5;
        for (int i = 0; i < kGrid; ++i) {
          double rx = dx - atX + (i + 0.5) / kGrid - 0.5;
          double ux = rx * c + ry * s;
          double uy = -rx * s + ry * c;
          int sx = FloorToInt(pivotX + 0.5 + ux);
          int sy = FloorToInt(pivotY + 0.5 + uy);
          if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
          uint32_t p = src.pixels[size_t(sy) * size_t(src.width) + size_t(sx)];
          if (!blackDrawn && IsTransparent(p)) continue;
          ++covered;
          sumR += (p >> 16) & 0xFF;
          sumG += (p >> 8) & 0xFF;
          sumB += p & 0xFF;
        }
      }
      if (covered == 0) continue;
      uint32_t& d = dst->pixels[size_t(dy) * size_t(dst->width) + size_t(dx)];
      constexpr uint32_t n = kGrid * kGrid;
      uint32_t keep = n - uint32_t(covered);
      uint32_t ad = d >> 24;
      if (ad == 255) {
        uint32_t r = (((d >> 16) & 0xFF) * keep + sumR + n / 2) / n;
        uint32_t g = (((d >> 8) & 0xFF) * keep + sumG + n / 2) / n;
        uint32_t b = ((d & 0xFF) * keep + sumB + n / 2) / n;
        d = kOpaqueBlack | r << 16 | g << 8 | b;
        continue;
      }
      // Over a clear or partly covered pixel: the samples' colour by their
      // coverage over what is there by its own.
      uint32_t weight = uint32_t(covered) * 255 + ad * keep;  // alpha times n
      auto mix = [&](uint32_t sum, int shift) { return (sum * 255 + ((d >> shift) & 0xFF) * ad * keep + weight / 2) / weight; };
      uint32_t r = mix(sumR, 16), g = mix(sumG, 8), b = mix(sumB, 0);
      d = ((weight + n / 2) / n) << 24 | r << 16 | g << 8 | b;
    }
  }
}

double DirectionDegrees(double fromX, double fromY, double toX, double toY) {
  double dx = toX - fromX, dy = toY - fromY;
  if (dx == 0 && dy == 0) return 0.0;
  return std::atan2(dy, dx) * 180.0 / kPi;
}

double CalibratedAngle(const CalibrationEntry* entries, int count, double pivotX, double pivotY,
                       double value) {
  if (entries == nullptr || count <= 0) return 0.0;
  // Each entry's angle is kept within a half turn of the one before, so a
  // scale that passes 9 o'clock (180 / -180) keeps turning the same way.
  double angle = DirectionDegrees(pivotX, pivotY, entries[0].x, entries[0].y);
  if (!(value > entries[0].value)) return angle;  // below the table, or NaN
  for (int i = 1; i < count; ++i) {
    // With entries at 170 and -170 degrees the plain difference is -340; ShortWay makes it 20, so
    // next is 190 rather than a swing back through 0.
    double next = angle + ShortWay(DirectionDegrees(pivotX, pivotY, entries[i].x, entries[i].y) -
                                   DirectionDegrees(pivotX, pivotY, entries[i - 1].x, entries[i - 1].y));
    double v0 = entries[i - 1].value, v1 = entries[i].value;
    if (value <= v1) {
      // Keeps the division below from a span that is not positive.
      if (!(v1 > v0)) return next;
      // Between 170 degrees at value 10 and 190 at value 20, value 15 gives 180.
      return angle + (next - angle) * (value - v0) / (v1 - v0);
    }
    angle = next;
  }
  return angle;  // above the table
}

int IconImageIndex(double value, uint32_t imageCount) {
  if (imageCount == 0) return 0;
  int32_t index = TruncateToInt32(value);
  if (index < 0) return 0;
  // Negative indexes are gone by now, so the unsigned comparison is sound. With 4 images, 2.9
  // shows image 2 and 7 shows image 3.
  if (uint32_t(index) >= imageCount) return int(imageCount - 1);
  return index;
}

void ScaleArea(const Surface& src, Surface* dst) {
  if (dst->width <= 0 || dst->height <= 0) return;
  // The whole picture is the part that starts at (0, 0) with dst's own size as the full size.
  ScaleAreaPart(src, dst->width, dst->height, 0, 0, dst);
}

void ScaleAreaPart(const Surface& src, int fullWidth, int fullHeight, int left, int top, Surface* dst) {
  if (src.width <= 0 || src.height <= 0 || fullWidth <= 0 || fullHeight <= 0 || dst->width <= 0 ||
      dst->height <= 0)
    return;
  double fx = double(src.width) / fullWidth;
  double fy = double(src.height) / fullHeight;
  for (int row = 0; row < dst->height; ++row) {
    int dy = top + row;
    if (dy < 0 || dy >= fullHeight) continue;
    double sy0 = dy * fy, sy1 = (dy + 1) * fy;
    int ry0 = FloorToInt(sy0);
    int ry1 = CeilToInt(sy1);
    if (ry1 > src.height) ry1 = src.height;
    for (int col = 0; col < dst->width; ++col) {
      int dx = left + col;
      if (dx < 0 || dx >= fullWidth) continue;
      double sx0 = dx * fx, sx1 = (dx + 1) * fx;
      int rx0 = FloorToInt(sx0);
      int rx1 = CeilToInt(sx1);
      if (rx1 > src.width) rx1 = src.width;
      // Colours are weighted by alpha as well as by area; an opaque source
      // gives exactly the plain area mean.
      double a = 0, r = 0, g = 0, b = 0, total = 0, covered = 0;
      for (int y = ry0; y < ry1; ++y) {
        double wy = std::fmin(sy1, y + 1.0) - std::fmax(sy0, double(y));
        if (wy <= 0) continue;
        for (int x = rx0; x < rx1; ++x) {
          double wx = std::fmin(sx1, x + 1.0) - std::fmax(sx0, double(x));
          if (wx <= 0) continue;
          double w = wx * wy;
          uint32_t p = src.pixels[size_t(y) * size_t(src.width) + size_t(x)];
          double alpha = (p >> 24) & 0xFF;
          double wa = w * (alpha / 255.0);
          a += w * alpha;
          r += wa * ((p >> 16) & 0xFF);
          g += wa * ((p >> 8) & 0xFF);
          b += wa * (p & 0xFF);
          total += w;
          covered += wa;
        }
      }
      uint32_t& out = dst->pixels[size_t(row) * size_t(dst->width) + size_t(col)];
      if (total <= 0) continue;
      if (covered <= 0) {
        out = kClear;
        continue;
      }
      auto channel = [&](double v, double by) { return uint32_t(RoundToInt(v / by)) & 0xFF; };
      out = channel(a, total) << 24 | channel(r, covered) << 16 | channel(g, covered) << 8 | channel(b, covered);
    }
  }
}

}  // namespace raster
