#include "host/pictures/raster.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/numeric.h"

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

int RoundToInt(double v) { return TruncateToInt32(std::floor(v + 0.5)); }

// Angle difference brought into (-180, 180].
double ShortWay(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

}  // namespace

Surface MakeSurface(int width, int height, uint32_t colour) {
  Surface s{0, 0, nullptr};
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return s;
  size_t count = size_t(width) * size_t(height);
  s.pixels = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
  if (s.pixels == nullptr) return s;
  s.width = width;
  s.height = height;
  for (size_t i = 0; i < count; ++i) s.pixels[i] = colour;
  return s;
}

void FreeSurface(Surface* surface) {
  std::free(surface->pixels);
  *surface = Surface{0, 0, nullptr};
}

bool DecodeBmpFile(const uint8_t* data, size_t size, Surface* out) {
  *out = Surface{0, 0, nullptr};
  if (data == nullptr || size < 14 || data[0] != 'B' || data[1] != 'M') return false;
  return DecodeDib(data + 14, size - 14, out);
}

bool DecodeDib(const uint8_t* data, size_t size, Surface* out) {
  *out = Surface{0, 0, nullptr};
  if (data == nullptr || size < 40) return false;
  uint32_t headerSize = ReadU32(data);
  if (headerSize < 40 || headerSize > size) return false;
  int32_t width = int32_t(ReadU32(data + 4));
  int32_t height = int32_t(ReadU32(data + 8));
  uint16_t planes = ReadU16(data + 12);
  uint16_t bits = ReadU16(data + 14);
  uint32_t compression = ReadU32(data + 16);
  uint32_t coloursUsed = ReadU32(data + 32);
  if (planes != 1 || compression != 0 || (bits != 8 && bits != 24)) return false;
  bool topDown = height < 0;
  if (height == INT32_MIN) return false;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;

  uint32_t paletteCount = coloursUsed;
  if (bits == 8 && paletteCount == 0) paletteCount = 256;
  if (paletteCount > 256) return false;
  uint64_t paletteAt = headerSize;
  uint64_t bitsAt = paletteAt + uint64_t(paletteCount) * 4;
  uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  if (bitsAt + stride * uint64_t(height) > size) return false;

  Surface s = MakeSurface(width, height, kOpaqueBlack);
  if (s.pixels == nullptr) return false;
  const uint8_t* palette = data + paletteAt;
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* src = data + bitsAt + stride * uint64_t(topDown ? row : height - 1 - row);
    uint32_t* dst = s.pixels + size_t(row) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      if (bits == 24) {
        const uint8_t* p = src + size_t(x) * 3;
        dst[x] = Rgb(p[2], p[1], p[0]);
      } else {
        uint8_t index = src[x];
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

void Blit(Surface* dst, const Surface& src, int x, int y, bool opaque) {
  for (int sy = 0; sy < src.height; ++sy) {
    int dy = y + sy;
    if (dy < 0 || dy >= dst->height) continue;
    for (int sx = 0; sx < src.width; ++sx) {
      int dx = x + sx;
      if (dx < 0 || dx >= dst->width) continue;
      uint32_t p = src.pixels[size_t(sy) * size_t(src.width) + size_t(sx)];
      if (!opaque && IsTransparent(p)) continue;
      dst->pixels[size_t(dy) * size_t(dst->width) + size_t(dx)] = p | kOpaqueBlack;
    }
  }
}

void DrawRotated(Surface* dst, const Surface& src, int pivotX, int pivotY, int atX, int atY,
                 double degrees) {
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

  constexpr int kGrid = 4;  // 4 x 4 samples per destination pixel
  for (int dy = y0; dy < y1; ++dy) {
    for (int dx = x0; dx < x1; ++dx) {
      int covered = 0;
      uint32_t sumR = 0, sumG = 0, sumB = 0;
      for (int j = 0; j < kGrid; ++j) {
        double ry = dy - atY + (j + 0.5) / kGrid - 0.5;
        for (int i = 0; i < kGrid; ++i) {
          double rx = dx - atX + (i + 0.5) / kGrid - 0.5;
          double ux = rx * c + ry * s;
          double uy = -rx * s + ry * c;
          int sx = TruncateToInt32(std::floor(pivotX + 0.5 + ux));
          int sy = TruncateToInt32(std::floor(pivotY + 0.5 + uy));
          if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
          uint32_t p = src.pixels[size_t(sy) * size_t(src.width) + size_t(sx)];
          if (IsTransparent(p)) continue;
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
      uint32_t r = (((d >> 16) & 0xFF) * keep + sumR + n / 2) / n;
      uint32_t g = (((d >> 8) & 0xFF) * keep + sumG + n / 2) / n;
      uint32_t b = ((d & 0xFF) * keep + sumB + n / 2) / n;
      d = kOpaqueBlack | r << 16 | g << 8 | b;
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
    double next = angle + ShortWay(DirectionDegrees(pivotX, pivotY, entries[i].x, entries[i].y) -
                                   DirectionDegrees(pivotX, pivotY, entries[i - 1].x, entries[i - 1].y));
    double v0 = entries[i - 1].value, v1 = entries[i].value;
    if (value <= v1) {
      if (!(v1 > v0)) return next;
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
  if (uint32_t(index) >= imageCount) return int(imageCount - 1);
  return index;
}

void ScaleArea(const Surface& src, Surface* dst) {
  if (src.width <= 0 || src.height <= 0 || dst->width <= 0 || dst->height <= 0) return;
  double fx = double(src.width) / dst->width;
  double fy = double(src.height) / dst->height;
  for (int dy = 0; dy < dst->height; ++dy) {
    double sy0 = dy * fy, sy1 = (dy + 1) * fy;
    int ry0 = TruncateToInt32(std::floor(sy0));
    int ry1 = TruncateToInt32(std::ceil(sy1));
    if (ry1 > src.height) ry1 = src.height;
    for (int dx = 0; dx < dst->width; ++dx) {
      double sx0 = dx * fx, sx1 = (dx + 1) * fx;
      int rx0 = TruncateToInt32(std::floor(sx0));
      int rx1 = TruncateToInt32(std::ceil(sx1));
      if (rx1 > src.width) rx1 = src.width;
      double a = 0, r = 0, g = 0, b = 0, total = 0;
      for (int y = ry0; y < ry1; ++y) {
        double wy = std::fmin(sy1, y + 1.0) - std::fmax(sy0, double(y));
        if (wy <= 0) continue;
        for (int x = rx0; x < rx1; ++x) {
          double wx = std::fmin(sx1, x + 1.0) - std::fmax(sx0, double(x));
          if (wx <= 0) continue;
          double w = wx * wy;
          uint32_t p = src.pixels[size_t(y) * size_t(src.width) + size_t(x)];
          a += w * ((p >> 24) & 0xFF);
          r += w * ((p >> 16) & 0xFF);
          g += w * ((p >> 8) & 0xFF);
          b += w * (p & 0xFF);
          total += w;
        }
      }
      if (total <= 0) continue;
      auto channel = [&](double v) { return uint32_t(RoundToInt(v / total)) & 0xFF; };
      dst->pixels[size_t(dy) * size_t(dst->width) + size_t(dx)] =
          channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
  }
}

}  // namespace raster
