// The Clock's bitmaps: under Wine the BITMAP resources of the real .gau,
// natively the committed files they are built from. Sizes must match the
// elements, and black (transparent in the upper layers) must lie exactly
// where the layers below have to show through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/simulator/module_under_test.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// A device-independent bitmap as a resource holds it: the info header, the
// palette, then rows bottom-up, each padded to 4 bytes.
struct Dib {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;

  uint32_t U32(uint32_t at) const {
    uint32_t v;
    std::memcpy(&v, bytes + at, 4);
    return v;
  }
  uint16_t U16(uint32_t at) const {
    uint16_t v;
    std::memcpy(&v, bytes + at, 2);
    return v;
  }
  int32_t Width() const { return static_cast<int32_t>(U32(4)); }
  int32_t Height() const { return static_cast<int32_t>(U32(8)); }
  uint16_t BitCount() const { return U16(14); }
  uint32_t PaletteSize() const { return U32(32) != 0 ? U32(32) : 256; }

  // Red, green and blue of the pixel at (x, y), from the top-left corner.
  void Rgb(int x, int y, int rgb[3]) const {
    uint32_t palette = U32(0);
    uint32_t pixels = palette + PaletteSize() * 4;
    uint32_t stride = (static_cast<uint32_t>(Width()) + 3) & ~3u;
    uint8_t index = bytes[pixels + (Height() - 1 - y) * stride + x];
    const uint8_t* quad = bytes + palette + index * 4u;  // blue, green, red, 0
    rgb[0] = quad[2];
    rgb[1] = quad[1];
    rgb[2] = quad[0];
  }
};

#ifdef _WIN32
Dib LoadDib(int id) {
  OpenModuleUnderTest();
  HMODULE module = GetModuleHandleA("Karvo_Clock.gau");
  HRSRC resource = module != nullptr ? FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2)) : nullptr;
  if (resource == nullptr) return {};
  return {static_cast<const uint8_t*>(LockResource(LoadResource(module, resource))),
          static_cast<uint32_t>(SizeofResource(module, resource))};
}
#else
// CLOCK_BITMAP_DIR: the committed bitmaps, set by the build. Each file is
// read once and kept, as a resource would be.
Dib LoadDib(int id) {
  struct Loaded {
    int id;
    Dib dib;
    uint8_t bytes[64 * 1024];
  };
  static Loaded loaded[16];
  static int count = 0;
  for (int i = 0; i < count; ++i)
    if (loaded[i].id == id) return loaded[i].dib;
  char path[512];
  std::snprintf(path, sizeof path, "%s/clock_%d.bmp", CLOCK_BITMAP_DIR, id);
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return {};
  Loaded& entry = loaded[count < 16 ? count++ : 15];
  size_t size = std::fread(entry.bytes, 1, sizeof entry.bytes, file);
  std::fclose(file);
  if (size < 14 + 40) return {};
  entry.id = id;
  entry.dib = {entry.bytes + 14, static_cast<uint32_t>(size - 14)};  // past the file header
  return entry.dib;
}
#endif

enum Look { kBlack, kDark, kLight, kColoured };

Look LookAt(const Dib& dib, int x, int y) {
  int rgb[3];
  dib.Rgb(x, y, rgb);
  if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) return kBlack;
  if (rgb[0] - std::max(rgb[1], rgb[2]) > 60) return kColoured;  // red button, second hand
  return rgb[0] + rgb[1] + rgb[2] > 3 * 128 ? kLight : kDark;
}

struct BitmapRow {
  int id;
  int32_t width, height;
};

constexpr BitmapRow kBitmaps[] = {
    {4096, 220, 206}, {4101, 220, 206}, {4112, 12, 11}, {4113, 12, 11}, {4114, 12, 11}, {4128, 26, 8},
    {4144, 36, 8},    {4160, 75, 14},   {4176, 85, 8},  {4192, 85, 10}, {4197, 220, 206},
};

TEST(ClockBitmaps, EachIdIsAnEightBitBitmapOfItsElementsSize) {
  for (const BitmapRow& row : kBitmaps) {
    SCOPED_TRACE(testing::Message() << "bitmap " << row.id);
    Dib dib = LoadDib(row.id);
    ASSERT_NE(dib.bytes, nullptr);
    ASSERT_GE(dib.size, 40u);
    EXPECT_EQ(dib.U32(0), 40u);  // a plain info header
    EXPECT_EQ(dib.Width(), row.width);
    EXPECT_EQ(dib.Height(), row.height);  // positive: bottom-up
    EXPECT_EQ(dib.BitCount(), 8);
    EXPECT_EQ(dib.U32(16), 0u);  // not compressed
    uint32_t stride = (static_cast<uint32_t>(row.width) + 3) & ~3u;
    EXPECT_GE(dib.size, 40 + dib.PaletteSize() * 4 + stride * row.height);
  }
}

TEST(ClockBitmaps, TransparentBlackLiesWhereLowerLayersShowThrough) {
  struct ProbeRow {
    int id;
    int x, y;
    Look look;
  };
  constexpr ProbeRow kProbes[] = {
      // Bezel: open over the face, the state window and both sub-dials;
      // the red button lower left, the grey one lower right.
      {4197, 108, 102, kBlack}, {4197, 108, 61, kBlack}, {4197, 108, 145, kBlack},
      {4197, 108, 75, kBlack},  {4197, 30, 102, kBlack}, {4197, 15, 141, kColoured},
      {4197, 203, 141, kLight}, {4197, 108, 203, kDark},
      // Face: opaque dark dial, black outside the bezel's inner edge.
      {4101, 108, 102, kDark}, {4101, 60, 60, kDark}, {4101, 108, 61, kDark}, {4101, 108, 145, kDark},
      {4101, 1, 1, kBlack}, {4101, 219, 205, kBlack},
      // State window: reset all light, run light then dark, hold all dark.
      {4112, 2, 5, kLight}, {4112, 9, 5, kLight}, {4113, 2, 5, kLight}, {4113, 9, 5, kDark},
      {4114, 2, 5, kDark}, {4114, 9, 5, kDark},
      // Hands: drawn at the pivot and out to the right, black elsewhere.
      {4128, 0, 4, kLight}, {4128, 23, 4, kLight}, {4128, 25, 0, kBlack},
      {4144, 4, 4, kLight}, {4144, 33, 4, kLight}, {4144, 35, 0, kBlack},
      {4160, 0, 7, kLight}, {4160, 72, 7, kLight}, {4160, 74, 0, kBlack},
      {4176, 0, 4, kLight}, {4176, 82, 4, kLight}, {4176, 84, 0, kBlack},
      {4192, 2, 5, kColoured}, {4192, 82, 5, kColoured}, {4192, 84, 0, kBlack},
      // The whole clock: buttons and face, nothing left transparent inside.
      {4096, 15, 141, kColoured}, {4096, 203, 141, kLight}, {4096, 60, 60, kDark},
  };
  for (const ProbeRow& probe : kProbes) {
    SCOPED_TRACE(testing::Message() << "bitmap " << probe.id << " at (" << probe.x << ", " << probe.y << ")");
    Dib dib = LoadDib(probe.id);
    ASSERT_NE(dib.bytes, nullptr);
    EXPECT_EQ(LookAt(dib, probe.x, probe.y), probe.look);
  }
}

}  // namespace
