// The drawing core on small fixtures: DIB decoding, transparency, needle
// turns and calibration, icon images, scaling, the plot and PNG output.
#include "host/pictures/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "host/common/text_builder.h"
#include "host/pictures/picture_cache.h"
#include "host/pictures/plot.h"
#include "host/pictures/png.h"
#include "host/pictures/text.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

using raster::Surface;
using Pixels = std::set<std::pair<int, int>>;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * i));
}

// A packed DIB as a BITMAP resource holds it.
std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bits, uint32_t paletteCount,
                         const std::vector<uint8_t>& palette, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b(40, 0);
  Put32(b, 0, 40);
  Put32(b, 4, uint32_t(width));
  Put32(b, 8, uint32_t(height));
  b[12] = 1;
  b[14] = uint8_t(bits);
  Put32(b, 32, paletteCount);
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

uint32_t At(const Surface& s, int x, int y) { return s.pixels[y * s.width + x]; }

Pixels Lit(const Surface& s) {
  Pixels lit;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (!raster::IsTransparent(At(s, x, y))) lit.insert({x, y});
  return lit;
}

struct Owned {
  Surface s{0, 0, nullptr};
  ~Owned() { raster::FreeSurface(&s); }
};

// Palette: 0 black, 1 white, 2 red (B, G, R, 0).
const std::vector<uint8_t> kPalette = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0};

TEST(DecodeDib, PalettedAndTrueColourRowsLandTopFirst) {
  // 3 x 2, 8 bits: rows padded to 4 bytes, stored bottom row first.
  Owned bottomUp;
  auto dib8 = Dib(3, 2, 8, 3, kPalette, {2, 0, 1, 0, /*top row*/ 1, 1, 0, 0});
  ASSERT_TRUE(raster::DecodeDib(dib8.data(), dib8.size(), &bottomUp.s));
  ASSERT_EQ(bottomUp.s.width, 3);
  ASSERT_EQ(bottomUp.s.height, 2);
  EXPECT_EQ(At(bottomUp.s, 0, 0), kWhite);
  EXPECT_EQ(At(bottomUp.s, 2, 0), raster::kOpaqueBlack);
  EXPECT_EQ(At(bottomUp.s, 0, 1), kRed);
  EXPECT_EQ(At(bottomUp.s, 2, 1), kWhite);

  // Negative height: top row first.
  Owned topDown;
  auto dibTop = Dib(3, -2, 8, 3, kPalette, {2, 0, 1, 0, 1, 1, 0, 0});
  ASSERT_TRUE(raster::DecodeDib(dibTop.data(), dibTop.size(), &topDown.s));
  EXPECT_EQ(At(topDown.s, 0, 0), kRed);
  EXPECT_EQ(At(topDown.s, 0, 1), kWhite);

  // 2 x 1, 24 bits (B, G, R), padded to 8 bytes.
  Owned rgb;
  auto dib24 = Dib(2, 1, 24, 0, {}, {255, 0, 0, 0, 0, 255, 0, 0});
  ASSERT_TRUE(raster::DecodeDib(dib24.data(), dib24.size(), &rgb.s));
  EXPECT_EQ(At(rgb.s, 0, 0), kBlue);
  EXPECT_EQ(At(rgb.s, 1, 0), kRed);

  // An index past the palette draws black.
  Owned pastPalette;
  auto dibPast = Dib(1, 1, 8, 2, {0, 0, 0, 0, 255, 255, 255, 0}, {7, 0, 0, 0});
  ASSERT_TRUE(raster::DecodeDib(dibPast.data(), dibPast.size(), &pastPalette.s));
  EXPECT_EQ(At(pastPalette.s, 0, 0), raster::kOpaqueBlack);
}

// A .bmp file around a DIB: the 14-byte file header, then `gap` bytes
// between the palette and the pixels, which the file's pixel offset skips.
std::vector<uint8_t> BmpFile(const std::vector<uint8_t>& dib, size_t paletteEnd, size_t gap) {
  std::vector<uint8_t> f = {'B', 'M'};
  auto append32 = [&f](uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
  };
  append32(uint32_t(14 + dib.size() + gap));
  append32(0);  // reserved
  append32(uint32_t(14 + paletteEnd + gap));
  f.insert(f.end(), dib.begin(), dib.begin() + long(paletteEnd));
  f.insert(f.end(), gap, 0xEE);
  f.insert(f.end(), dib.begin() + long(paletteEnd), dib.end());
  return f;
}

TEST(DecodeBmpFile, PixelsStartWhereTheFileHeaderSays) {
  // 8 bits with a 3-colour palette and 6 bytes between palette and pixels.
  auto dib = Dib(3, 2, 8, 3, kPalette, {2, 0, 1, 0, 1, 1, 0, 0});
  size_t paletteEnd = 40 + kPalette.size();
  for (size_t gap : {size_t(0), size_t(6)}) {
    auto file = BmpFile(dib, paletteEnd, gap);
    Owned s;
    ASSERT_TRUE(raster::DecodeBmpFile(file.data(), file.size(), &s.s)) << gap;
    EXPECT_EQ(At(s.s, 0, 0), kWhite) << gap;
    EXPECT_EQ(At(s.s, 0, 1), kRed) << gap;
    EXPECT_EQ(At(s.s, 2, 1), kWhite) << gap;
  }
}

TEST(DecodeDib, RefusesWhatItCannotReadSafely) {
  auto good = Dib(3, 2, 8, 3, kPalette, {2, 0, 1, 0, 1, 1, 0, 0});
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 39)},
      {"pixel rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"2 bits", Dib(3, 2, 2, 3, kPalette, std::vector<uint8_t>(8))},
      {"64 bits", Dib(1, 1, 64, 0, {}, std::vector<uint8_t>(8))},
      {"colour masks cut short", [] {
         auto d = Dib(1, 1, 16, 0, {}, {});
         Put32(d, 16, 3);
         d.resize(48);
         return d;
       }()},
      {"palette over 256", Dib(1, 1, 8, 300, std::vector<uint8_t>(1200), std::vector<uint8_t>(4))},
      {"zero width", Dib(0, 1, 8, 3, kPalette, std::vector<uint8_t>(4))},
      {"lowest height", Dib(1, INT32_MIN, 8, 3, kPalette, std::vector<uint8_t>(4))},
      {"huge width", Dib(0x40000000, 1, 24, 0, {}, std::vector<uint8_t>(16))},
  };
  auto compressed = good;
  Put32(compressed, 16, 4);  // a JPEG inside
  auto headerPastEnd = good;
  Put32(headerPastEnd, 0, 4000);
  for (auto& c : cases) {
    Owned out;
    EXPECT_FALSE(raster::DecodeDib(c.data.data(), c.data.size(), &out.s)) << c.what;
    EXPECT_EQ(out.s.pixels, nullptr) << c.what;
  }
  Owned out;
  EXPECT_FALSE(raster::DecodeDib(compressed.data(), compressed.size(), &out.s)) << "compressed";
  EXPECT_FALSE(raster::DecodeDib(headerPastEnd.data(), headerPastEnd.size(), &out.s)) << "header size";
}

// What the bench says of a file it cannot read: the reason, not only "no".
TEST(DecodeBmpFile, SaysWhyItRefuses) {
  auto dib = Dib(3, 2, 8, 3, kPalette, {2, 0, 1, 0, 1, 1, 0, 0});
  size_t paletteEnd = 40 + kPalette.size();
  auto good = BmpFile(dib, paletteEnd, 0);
  auto withCompression = [&](uint32_t c) {
    auto f = good;
    Put32(f, 14 + 16, c);
    return f;
  };
  auto offsetAt = [&](uint32_t at) {
    auto f = good;
    Put32(f, 10, at);
    return f;
  };
  // Headers alone: the size is refused before any pixel is looked for.
  auto large24 = BmpFile(Dib(20000, 20000, 24, 0, {}, {}), 40, 0);
  auto manyPixels = BmpFile(Dib(5000, 5000, 24, 0, {}, {}), 40, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* says;
  } cases[] = {
      {"RLE4 on 8 bits", withCompression(2), "it is an RLE-compressed BMP of 8 bits, which RLE4 does not hold; save it as"},
      {"RLE top-down", [&] {
         auto f = withCompression(1);
         Put32(f, 14 + 8, uint32_t(-2));
         return f;
       }(), "stored top-down, which RLE does not allow"},
      {"colour masks on 8 bits", withCompression(3), "colour masks, which only 16 and 32 bits have; save it as"},
      {"a JPEG inside", withCompression(4), "it is a BMP that holds a JPEG picture; save it as"},
      {"a compression of no kind", withCompression(9), "an unknown compression (9); save it as"},
      {"OS/2", [&] {
         auto f = good;
         Put32(f, 14, 12);
         return f;
       }(), "it is an OS/2 BMP (a 12-byte header); save it as"},
      {"masks that are no runs", [] {
         auto d = Dib(1, 1, 16, 0, {}, {0, 0, 0, 0});
         Put32(d, 16, 3);
         std::vector<uint8_t> masks(12);
         Put32(masks, 0, 0xF00F);
         Put32(masks, 4, 0x0F00);
         Put32(masks, 8, 0x00F0);
         d.insert(d.begin() + 40, masks.begin(), masks.end());
         return BmpFile(d, 52, 0);
       }(), "are not runs of bits"},
      {"a large 24-bit BMP", large24, "20000x20000 is larger than the limit of 16384 a side"},
      {"more pixels than the limit", manyPixels, "5000x5000 is larger than the limit"},
      {"pixels inside the palette", offsetAt(14 + 40 + 4), "the pixel data offset 58 lies inside the header or the palette"},
      {"pixels past the end", offsetAt(4000), "the pixel data offset 4000 lies outside the file"},
      {"pixels cut short by the offset", offsetAt(uint32_t(good.size() - 2)), "the pixel data is cut short"},
      {"not a BMP", std::vector<uint8_t>{'P', 'K', 3, 4}, "not a BMP file"},
  };
  for (auto& c : cases) {
    Owned out;
    char why[160] = "";
    EXPECT_FALSE(raster::DecodeBmpFile(c.file.data(), c.file.size(), &out.s, why, sizeof why)) << c.what;
    EXPECT_EQ(out.s.pixels, nullptr) << c.what;
    EXPECT_NE(std::strstr(why, c.says), nullptr) << c.what << ": " << why;
  }
}

// The forms that paint programs of the era save, each read as Debian's
// stb_image reads it (colour for colour; the alpha of 32 bits is not drawn),
// and as the pixels were written.
TEST(DecodeBmpFile, ReadsTheFormsPaintProgramsWrite) {
  auto masks = [](uint32_t r, uint32_t g, uint32_t b) {
    std::vector<uint8_t> m(12);
    Put32(m, 0, r);
    Put32(m, 4, g);
    Put32(m, 8, b);
    return m;
  };
  auto withMasks = [](std::vector<uint8_t> dib, const std::vector<uint8_t>& m) {
    Put32(dib, 16, 3);
    dib.insert(dib.begin() + 40, m.begin(), m.end());
    return dib;
  };
  // Two rows of three pixels, bottom row first: red white black / black red white.
  const uint32_t kWhite = 0xFFFFFFFFu, kBlack = raster::kOpaqueBlack;
  const uint32_t three[2][3] = {{kBlack, kRed, kWhite}, {kRed, kWhite, kBlack}};  // top row first
  const uint32_t two[2][3] = {{kWhite, kRed, kRed}, {kRed, kWhite, kRed}};      // 1 bit: red, white
  auto le16 = [](std::vector<uint16_t> words) {
    std::vector<uint8_t> b;
    for (uint16_t w : words) b.push_back(uint8_t(w)), b.push_back(uint8_t(w >> 8));
    return b;
  };
  auto le32 = [](std::vector<uint32_t> words) {
    std::vector<uint8_t> b(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) Put32(b, 4 * i, words[i]);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> dib;
    size_t paletteEnd;  // where the pixels start in the DIB
    const uint32_t (*want)[3] = nullptr;
  } cases[] = {
      {"1 bit", Dib(3, 2, 1, 2, {0, 0, 255, 0, 255, 255, 255, 0}, {0b01000000, 0, 0, 0, 0b10000000, 0, 0, 0}), 48, two},
      {"4 bits", Dib(3, 2, 4, 3, kPalette, {0x21, 0x00, 0, 0, 0x02, 0x10, 0, 0}), 52},
      {"8 bits", Dib(3, 2, 8, 3, kPalette, {2, 1, 0, 0, 0, 2, 1, 0}), 52},
      {"16 bits, 5-5-5", Dib(3, 2, 16, 0, {}, le16({0x7C00, 0x7FFF, 0, 0, 0, 0x7C00, 0x7FFF, 0})), 40},
      {"16 bits, 5-6-5 masks", withMasks(Dib(3, 2, 16, 0, {}, le16({0xF800, 0xFFFF, 0, 0, 0, 0xF800, 0xFFFF, 0})),
                                         masks(0xF800, 0x07E0, 0x001F)), 52},
      {"16 bits, 4-4-4 masks", withMasks(Dib(3, 2, 16, 0, {}, le16({0x0F00, 0x0FFF, 0, 0, 0, 0x0F00, 0x0FFF, 0})),
                                         masks(0x0F00, 0x00F0, 0x000F)), 52},
      {"24 bits", Dib(3, 2, 24, 0, {}, {0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0}), 40},
      {"32 bits, alpha 0", Dib(3, 2, 32, 0, {}, le32({0xFF0000, 0xFFFFFF, 0, 0, 0xFF0000, 0xFFFFFF})), 40},
      {"32 bits, masks", withMasks(Dib(3, 2, 32, 0, {}, le32({0xFF000000, 0xFFFFFF00, 0, 0, 0xFF000000, 0xFFFFFF00})),
                                   masks(0xFF000000, 0xFF0000, 0xFF00)), 52},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t (*want)[3] = c.want != nullptr ? c.want : three;
    auto file = BmpFile(c.dib, c.paletteEnd, 0);
    Owned ours;
    char why[160] = "";
    ASSERT_TRUE(raster::DecodeBmpFile(file.data(), file.size(), &ours.s, why, sizeof why)) << why;
    ASSERT_EQ(ours.s.width, 3);
    ASSERT_EQ(ours.s.height, 2);
    int w = 0, h = 0, n = 0;
    unsigned char* theirs = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
    ASSERT_NE(theirs, nullptr) << stbi_failure_reason();
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const unsigned char* p = theirs + (y * 3 + x) * 4;
        EXPECT_EQ(At(ours.s, x, y), kBlack | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) << x << "," << y;
        EXPECT_EQ(At(ours.s, x, y), want[y][x]) << x << "," << y;
      }
    stbi_image_free(theirs);
    // Top-down, the same picture.
    auto flipped = c.dib;
    Put32(flipped, 8, uint32_t(-2));
    size_t stride = (flipped.size() - c.paletteEnd) / 2;
    std::vector<uint8_t> rows(flipped.begin() + long(c.paletteEnd), flipped.end());
    std::copy(rows.begin() + long(stride), rows.end(), flipped.begin() + long(c.paletteEnd));
    std::copy(rows.begin(), rows.begin() + long(stride), flipped.begin() + long(c.paletteEnd + stride));
    Owned down;
    ASSERT_TRUE(raster::DecodeDib(flipped.data(), flipped.size(), &down.s));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(At(down.s, x, y), want[y][x]) << "top-down " << x << "," << y;
  }
}

// RLE8 and RLE4 as Windows draws them: runs, a row's end, a jump, indexes
// written out (padded to a word), the bitmap's end; what the stream leaves
// out stays black, a run past the right edge is dropped, and a stream cut
// short draws what it holds.
TEST(DecodeDib, ReadsRunLengthEncodedBitmaps) {
  auto rle = [](uint16_t bits, std::vector<uint8_t> stream) {
    auto d = Dib(4, 3, bits, 3, kPalette, stream);
    Put32(d, 16, bits == 8 ? 1 : 2);
    return d;
  };
  const uint32_t W = 0xFFFFFFFFu, B = raster::kOpaqueBlack, R = kRed;
  struct Case {
    const char* what;
    std::vector<uint8_t> dib;
    uint32_t want[3][4];  // top row first
  } cases[] = {
      {"RLE8: runs, a row's end, indexes written out, the end",
       rle(8, {3, 2, 0, 0, /*row 1*/ 0, 3, 1, 2, 1, 0, /*pad*/ 0, 0, /*row 2*/ 9, 1, 0, 1}),
       {{W, W, W, W}, {W, R, W, B}, {R, R, R, B}}},
      {"RLE8: a jump leaves black", rle(8, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}), {{B, B, B, B}, {B, B, B, R}, {W, B, B, B}}},
      {"RLE4: two indexes alternating, nibbles written out",
       rle(4, {4, 0x12, 0, 0, 0, 3, 0x21, 0x10, 0, 1}), {{B, B, B, B}, {R, W, W, B}, {W, R, W, R}}},
      {"RLE8: cut short", rle(8, {2, 1, 0, 0, 4}), {{B, B, B, B}, {B, B, B, B}, {W, W, B, B}}},
      {"RLE8: cut short after a jump's escape", rle(8, {2, 1, 0, 2}), {{B, B, B, B}, {B, B, B, B}, {W, W, B, B}}},
      // An odd count of indexes: the pad nibble is no pixel.
      {"RLE4: three nibbles written out", rle(4, {0, 3, 0x21, 0x12, 0, 1}), {{B, B, B, B}, {B, B, B, B}, {R, W, W, B}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Owned out;
    char why[160] = "";
    // The stream in a block of its own size: a byte read past its end is
    // one the sanitizer sees.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.dib.size()]);
    std::memcpy(exact.get(), c.dib.data(), c.dib.size());
    ASSERT_TRUE(raster::DecodeDib(exact.get(), c.dib.size(), &out.s, why, sizeof why)) << why;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(At(out.s, x, y), c.want[y][x]) << x << "," << y;
  }
}

TEST(DecodeDib, ReadsTheCommittedBitmapsAndPanelArt) {
  struct Case {
    const char* file;
    int width, height;
  } cases[] = {{"/apu/bitmaps/6400.bmp", 99, 9},
               {"/apu/bitmaps/8705.bmp", 42, 20},
               {"/panels/apu/apu_panel.bmp", 720, 270},
               {"/panels/example_aircraft/main_panel.bmp", 640, 300}};
  for (auto& c : cases) {
    std::string path = std::string(SOURCE_DIR) + c.file;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::vector<uint8_t> bytes(1 << 21);
    size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ASSERT_GT(n, 14u);
    Owned s;
    ASSERT_TRUE(raster::DecodeBmpFile(bytes.data(), n, &s.s)) << c.file;
    EXPECT_EQ(s.s.width, c.width);
    EXPECT_EQ(s.s.height, c.height);
    EXPECT_FALSE(Lit(s.s).empty()) << c.file;
    // Not a BMP: another file's first bytes, or the file cut short.
    Owned bad;
    bytes[0] = 'P';
    EXPECT_FALSE(raster::DecodeBmpFile(bytes.data(), n, &bad.s)) << c.file;
    bytes[0] = 'B';
    EXPECT_FALSE(raster::DecodeBmpFile(bytes.data(), 60, &bad.s)) << c.file;
  }
}

TEST(Blit, BlackOfUpperLayersIsTransparentAndEdgesClip) {
  Owned dst, src;
  dst.s = raster::MakeSurface(4, 4, kBlue);
  src.s = raster::MakeSurface(2, 2, raster::kOpaqueBlack);
  src.s.pixels[1] = kRed;  // (1, 0)
  raster::Blit(&dst.s, src.s, 1, 1, false);
  EXPECT_EQ(At(dst.s, 1, 1), kBlue);  // black let through
  EXPECT_EQ(At(dst.s, 2, 1), kRed);
  EXPECT_EQ(At(dst.s, 2, 2), kBlue);
  raster::Blit(&dst.s, src.s, -1, 3, true);  // opaque root; only (0, 3) is inside
  EXPECT_EQ(At(dst.s, 0, 3), kRed);
  EXPECT_EQ(At(dst.s, 1, 3), kBlue);
  raster::Blit(&dst.s, src.s, 3, 3, true);
  EXPECT_EQ(At(dst.s, 3, 3), raster::kOpaqueBlack);  // opaque black drawn
}

// Only pure black is transparent, and only where bit 0x1 of the flags says.
TEST(Blit, OnlyPureBlackIsTransparentAndOnlyByItsFlag) {
  const struct {
    uint32_t pixel;
    bool transparent;
  } pixels[] = {{raster::kOpaqueBlack, true}, {0x00000000u, true}, {0xFF000001u, false},
                {0xFF000100u, false},         {0xFF010000u, false}, {0xFF010101u, false}};
  for (const auto& c : pixels) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
    EXPECT_EQ(raster::IsTransparent(c.pixel), c.transparent);
    Owned dst, src;
    dst.s = raster::MakeSurface(1, 1, kBlue);
    src.s = raster::MakeSurface(1, 1, c.pixel);
    raster::Blit(&dst.s, src.s, 0, 0, false);
    EXPECT_EQ(At(dst.s, 0, 0), c.transparent ? kBlue : c.pixel);
  }
  const struct {
    uint32_t flags;
    bool transparent;
  } flags[] = {{0x1, true}, {0x3, true}, {0xFFFFFFFFu, true}, {0x0, false}, {0x2, false}, {0xFFFFFFFEu, false}};
  for (const auto& c : flags) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags);
    EXPECT_EQ(raster::BlackIsTransparent(c.flags), c.transparent);
  }
}

// Straight alpha over what the canvas holds, each channel rounded: over an
// opaque canvas, over a half-clear one, over a clear one, and opaque.
TEST(BlendOver, MixesEachChannelByItsAlpha) {
  const struct {
    uint32_t src, dst, out;
  } cases[] = {
      {0x80FF8040u, 0xFF4080FFu, 0xFFA0809Fu},
      {0x80FF8040u, 0x804080FFu, 0xC0C08080u},
      {0x40FF8040u, 0x00000000u, 0x40FF8040u},
      {0xFFFF8040u, 0x804080FFu, 0xFFFF8040u},
      {0x00FF8040u, 0x804080FFu, 0x804080FFu},  // nothing drawn
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.src << " over " << c.dst);
    Owned dst, src;
    dst.s = raster::MakeSurface(1, 1, c.dst);
    src.s = raster::MakeSurface(1, 1, c.src);
    raster::BlendOver(&dst.s, src.s, 0, 0);
    EXPECT_EQ(At(dst.s, 0, 0), c.out);
  }
}

// A needle 5 x 3 with its hub at (1, 1), pointing right: a white shaft from
// the hub with a red tip at (4, 1), and a one-pixel counterweight at (0, 1).
Surface MakeNeedle() {
  Surface n = raster::MakeSurface(5, 3, raster::kOpaqueBlack);
  for (int x = 0; x < 4; ++x) n.pixels[1 * 5 + x] = kWhite;
  n.pixels[1 * 5 + 4] = kRed;
  return n;
}

TEST(DrawRotated, QuarterTurnsAboutThePivotMoveExactPixels) {
  struct Case {
    double degrees;
    Pixels lit;
    std::pair<int, int> tip;
  } cases[] = {
      {0, {{9, 10}, {10, 10}, {11, 10}, {12, 10}, {13, 10}}, {13, 10}},
      {90, {{10, 9}, {10, 10}, {10, 11}, {10, 12}, {10, 13}}, {10, 13}},
      {-90, {{10, 11}, {10, 10}, {10, 9}, {10, 8}, {10, 7}}, {10, 7}},
      {180, {{11, 10}, {10, 10}, {9, 10}, {8, 10}, {7, 10}}, {7, 10}},
      {450, {{10, 9}, {10, 10}, {10, 11}, {10, 12}, {10, 13}}, {10, 13}},
      // No angle to turn by: as 0.
      {std::nan(""), {{9, 10}, {10, 10}, {11, 10}, {12, 10}, {13, 10}}, {13, 10}},
      {-HUGE_VAL, {{9, 10}, {10, 10}, {11, 10}, {12, 10}, {13, 10}}, {13, 10}},
  };
  Owned needle;
  needle.s = MakeNeedle();
  for (auto& c : cases) {
    Owned dst;
    dst.s = raster::MakeSurface(21, 21, raster::kOpaqueBlack);
    raster::DrawRotated(&dst.s, needle.s, 1, 1, 10, 10, c.degrees);
    EXPECT_EQ(Lit(dst.s), c.lit) << c.degrees;
    EXPECT_EQ(At(dst.s, c.tip.first, c.tip.second), kRed) << c.degrees;
  }
}

TEST(DrawRotated, OddAnglesSmoothEdgesAndKeepTheBackground) {
  Owned needle, dst;
  needle.s = MakeNeedle();
  dst.s = raster::MakeSurface(21, 21, kBlue);
  raster::DrawRotated(&dst.s, needle.s, 1, 1, 10, 10, 45);
  // The tip lies 3 pixels out along the diagonal towards the lower right.
  uint32_t tip = At(dst.s, 12, 12);
  EXPECT_GT((tip >> 16) & 0xFF, 0x60u);
  EXPECT_EQ(At(dst.s, 12, 8), kBlue);   // the other diagonal stays untouched
  EXPECT_EQ(At(dst.s, 0, 0), kBlue);
  // A needle partly outside the surface is clipped, not written past it.
  raster::DrawRotated(&dst.s, needle.s, 1, 1, 0, 20, 135);
  raster::DrawRotated(&dst.s, needle.s, 1, 1, 10, 10, std::nan(""));  // drawn as drawn
  EXPECT_EQ(At(dst.s, 13, 10), kRed);
}

TEST(CalibratedAngle, InterpolatesTheAngleLinearlyInValue) {
  // Pivot (0, 0): right for 0, down for 10, left for 20.
  const raster::CalibrationEntry three[] = {{10, 0, 0}, {0, 10, 10}, {-10, 0, 20}};
  struct Case {
    double value, degrees;
  } cases[] = {{-5, 0}, {0, 0}, {5, 45}, {10, 90}, {15, 135}, {20, 180}, {30, 180}, {std::nan(""), 0}};
  for (auto& c : cases)
    EXPECT_NEAR(raster::CalibratedAngle(three, 3, 0, 0, c.value), c.degrees, 1e-9) << c.value;

  // Two points half a turn apart: the needle turns on clockwise, as for any
  // other pair, whichever side the half turn is measured from.
  const raster::CalibrationEntry half[] = {{0, 10, 0}, {0, -10, 10}};
  EXPECT_NEAR(raster::CalibratedAngle(half, 2, 0, 0, 5), 180, 1e-9);
  EXPECT_NEAR(raster::CalibratedAngle(half, 2, 0, 0, 10), 270, 1e-9);
  EXPECT_EQ(raster::CalibratedAngle(nullptr, 0, 0, 0, 5), 0.0);
  EXPECT_NEAR(raster::CalibratedAngle(three, 1, 0, 0, 5), 0.0, 1e-9);

  // The dial's own table: crossing 9 o'clock keeps turning clockwise.
  const raster::CalibrationEntry dial[] = {
      {153, 45, 0}, {165, 122, 20}, {102, 170, 40}, {45, 152, 55}, {21, 118, 65}, {19, 77, 75},
      {26, 58, 80}, {38, 41, 85},   {54, 29, 90},   {73, 19, 95},  {89, 16, 100}};
  Case ri[] = {{0, -38.66}, {50, 113.8}, {70, 176.5}, {77.5, 199.9}, {100, 267.03}};
  for (auto& c : ri) EXPECT_NEAR(raster::CalibratedAngle(dial, 11, 93, 93, c.value), c.degrees, 0.1) << c.value;
}

TEST(CalibratedAngle, NeedleLightsTowardsTheCalibrationPoint) {
  const raster::CalibrationEntry three[] = {{20, 10, 0}, {10, 20, 10}, {0, 10, 20}};
  Owned needle, dst;
  needle.s = MakeNeedle();
  dst.s = raster::MakeSurface(21, 21, raster::kOpaqueBlack);
  raster::DrawRotated(&dst.s, needle.s, 1, 1, 10, 10, raster::CalibratedAngle(three, 3, 10, 10, 10));
  EXPECT_EQ(Lit(dst.s), (Pixels{{10, 9}, {10, 10}, {10, 11}, {10, 12}, {10, 13}}));
}

TEST(IconImageIndex, TruncatesAndStaysWithinTheImages) {
  struct Case {
    double value;
    uint32_t count;
    int index;
  } cases[] = {{0, 2, 0},  {1, 2, 1},  {1.9, 2, 1},         {2, 3, 2},   {5, 2, 1},
               {-1, 2, 0}, {-0.5, 2, 0}, {std::nan(""), 2, 0}, {1e12, 3, 0}, {1, 0, 0}};
  for (auto& c : cases)
    EXPECT_EQ(raster::IconImageIndex(c.value, c.count), c.index) << c.value << " of " << c.count;
}

// Layers composed on a clear surface keep what shows through: black of a
// transparent element stays clear, a turned needle's edges get partial
// alpha, and the picture laid over art mixes by it.
TEST(Compose, ClearWhereNothingIsDrawnAndBlendedOverArt) {
  Owned picture, needle, art;
  picture.s = raster::MakeSurface(21, 21, raster::kClear);
  needle.s = MakeNeedle();
  raster::DrawRotated(&picture.s, needle.s, 1, 1, 10, 10, 0);
  EXPECT_EQ(At(picture.s, 0, 0), raster::kClear) << "the needle's black stays clear";
  EXPECT_EQ(At(picture.s, 13, 10), kRed);
  raster::DrawRotated(&picture.s, needle.s, 1, 1, 10, 10, 45);
  uint32_t edge = At(picture.s, 12, 11);  // beside the turned shaft
  EXPECT_GT(edge >> 24, 0u);
  EXPECT_LT(edge >> 24, 255u) << "an edge covers part of its pixel";
  EXPECT_GT((edge >> 16) & 0xFF, 0xC0u) << "and keeps the needle's own colour, not black";

  // Without the transparency bit the needle's black is drawn.
  Owned opaque;
  opaque.s = raster::MakeSurface(21, 21, raster::kClear);
  raster::DrawRotated(&opaque.s, needle.s, 1, 1, 10, 10, 0, true);
  EXPECT_EQ(At(opaque.s, 10, 9), raster::kOpaqueBlack);

  art.s = raster::MakeSurface(21, 21, kBlue);
  raster::BlendOver(&art.s, picture.s, 0, 0);
  EXPECT_EQ(At(art.s, 0, 0), kBlue) << "clear shows the art";
  EXPECT_EQ(At(art.s, 13, 10), kRed) << "opaque covers it";
  uint32_t mixed = At(art.s, 12, 11);
  EXPECT_GT(mixed & 0xFF, 0u);
  EXPECT_GT((mixed >> 16) & 0xFF, 0u) << "an edge mixes needle and art";
  EXPECT_EQ(mixed >> 24, 0xFFu);

  raster::FillRect(&art.s, -5, 19, 3, 40, kRed);  // clipped
  EXPECT_EQ(At(art.s, 2, 20), kRed);
  EXPECT_EQ(At(art.s, 3, 20), kBlue);
  EXPECT_EQ(At(art.s, 2, 18), kBlue);

  // An outline two pixels thick, its right part off the surface: the edges
  // inwards, the inside and outside left.
  Owned outlined;
  outlined.s = raster::MakeSurface(21, 21, kBlue);
  raster::StrokeRect(&outlined.s, 4, 5, 20, 8, 2, kRed);
  for (auto [x, y] : {std::pair{4, 5}, std::pair{5, 6}, std::pair{20, 5}, std::pair{4, 12}, std::pair{10, 11}})
    EXPECT_EQ(At(outlined.s, x, y), kRed) << x << ", " << y;
  for (auto [x, y] : {std::pair{6, 7}, std::pair{3, 5}, std::pair{4, 4}, std::pair{4, 13}, std::pair{20, 8}})
    EXPECT_EQ(At(outlined.s, x, y), kBlue) << x << ", " << y;
}

TEST(ScaleArea, TransparentPixelsLendNoColourAndAPartMatchesTheWhole) {
  // Red beside clear, halved: half covered, and red, not dark red.
  uint32_t pair[] = {kRed, raster::kClear};
  Surface src{2, 1, pair};
  Owned one;
  one.s = raster::MakeSurface(1, 1, 0);
  raster::ScaleArea(src, &one.s);
  EXPECT_EQ(At(one.s, 0, 0), 0x80FF0000u);

  // Any part of a scaled picture is that part of the whole, up or down.
  Owned needle;
  needle.s = MakeNeedle();
  for (auto size : {std::pair{13, 7}, std::pair{3, 2}, std::pair{40, 30}}) {
    Owned whole, part;
    whole.s = raster::MakeSurface(size.first, size.second, 0);
    raster::ScaleArea(needle.s, &whole.s);
    part.s = raster::MakeSurface(size.first - 1, size.second - 1, 0);
    raster::ScaleAreaPart(needle.s, size.first, size.second, 1, 1, &part.s);
    for (int y = 0; y < part.s.height; ++y)
      for (int x = 0; x < part.s.width; ++x)
        ASSERT_EQ(At(part.s, x, y), At(whole.s, x + 1, y + 1)) << size.first << " at " << x << "," << y;
  }
}

TEST(ScaleArea, AveragesTheAreaEachPixelCovers) {
  struct Case {
    std::vector<uint32_t> src;
    int srcW, dstW;
    std::vector<uint32_t> expected;
  } cases[] = {
      {{0xFF000000, 0xFFFFFFFF, 0xFF00FF00, 0xFF00FF00}, 4, 2, {0xFF808080, 0xFF00FF00}},
      {{0xFF000000, 0xFFFF0000, 0xFF000000}, 3, 2, {0xFF550000, 0xFF550000}},
      {{0xFF102030, 0xFF405060}, 2, 2, {0xFF102030, 0xFF405060}},
      {{0xFF102030}, 1, 3, {0xFF102030, 0xFF102030, 0xFF102030}},
  };
  for (auto& c : cases) {
    Surface src{c.srcW, 1, c.src.data()};
    Owned dst;
    dst.s = raster::MakeSurface(c.dstW, 1, 0);
    raster::ScaleArea(src, &dst.s);
    EXPECT_EQ(std::vector<uint32_t>(dst.s.pixels, dst.s.pixels + c.dstW), c.expected) << c.srcW << "->" << c.dstW;
  }
}

TEST(Plot, StepsTicksAndTheLine) {
  struct Case {
    double span;
    int parts;
    double step;
  } steps[] = {{100, 10, 10}, {100, 12, 10}, {375, 12, 50}, {1, 10, 0.1}, {7, 10, 1}, {0, 10, 1}};
  for (auto& c : steps) EXPECT_NEAR(plot::NiceStep(c.span, c.parts), c.step, 1e-12) << c.span;

  // A flat line at 50 of 0..100 across the frame's middle, a gap at a NaN.
  std::vector<double> values(101, 50.0);
  values[60] = std::nan("");
  Owned picture;
  ASSERT_TRUE(plot::DrawPlot(&picture.s, "apuRpm", "%", values.data(), int(values.size()), 0, 100));
  plot::Frame f = plot::PlotFrame();
  int midY = (f.top + f.bottom) / 2;
  auto blue = [&](int x) {
    uint32_t p = At(picture.s, x, midY);
    return (p & 0xFF) > 0x90 && ((p >> 16) & 0xFF) < 0x60;
  };
  int x30 = f.left + (f.right - f.left) * 30 / 100, x60 = f.left + (f.right - f.left) * 60 / 100;
  EXPECT_TRUE(blue(x30));
  EXPECT_FALSE(blue(x60));
  int inked = 0;  // the title's glyphs
  for (int y = 10; y < 28; ++y)
    for (int x = 0; x < plot::kWidth; ++x) inked += (At(picture.s, x, y) & 0xFF) < 0x80;
  EXPECT_GT(inked, 20);

  // Range from the values when none is given; no values at all still draws axes.
  Owned autoRange, empty;
  const double two[] = {3, 3};
  EXPECT_TRUE(plot::DrawPlot(&autoRange.s, "flat", "", two, 2, 0, 0));
  EXPECT_TRUE(plot::DrawPlot(&empty.s, "none", "", nullptr, 0, 0, 0));
  EXPECT_TRUE(png::WriteSurface(picture.s, OUTPUT_DIR "/plot_flat.png"));
}

// The kept pictures: found for the state they were made from only, one
// entry a key, the least recently used giving way, and never what the
// drawing in progress was handed.
TEST(PictureCache, KeepsOnePictureAKeyForItsStateWithinItsBounds) {
  picture_cache::Clear();
  auto key = [](uint64_t n) { return picture_cache::Key{{7, n}}; };
  picture_cache::State one{{1}, 1}, two{{2}, 1};
  picture_cache::BeginDrawing();
  const Surface* kept = picture_cache::Keep(key(0), one, raster::MakeSurface(2, 2, kRed));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(picture_cache::Find(key(0), one), kept);
  EXPECT_EQ(picture_cache::Find(key(0), two), nullptr) << "another state: made again";
  EXPECT_EQ(picture_cache::Find(key(1), one), nullptr);
  picture_cache::BeginDrawing();
  ASSERT_NE(picture_cache::Keep(key(0), two, raster::MakeSurface(3, 3, kBlue)), nullptr);
  EXPECT_EQ(picture_cache::Find(key(0), one), nullptr);
  EXPECT_EQ(picture_cache::Stats().entries, 1) << "replaced in its entry";

  // Full of entries: the oldest gives way, the one handed out in this drawing stays.
  for (int i = 1; i <= picture_cache::kMaxEntries; ++i) {
    picture_cache::BeginDrawing();
    ASSERT_NE(picture_cache::Keep(key(uint64_t(i)), one, raster::MakeSurface(1, 1, kRed)), nullptr) << i;
  }
  EXPECT_EQ(picture_cache::Stats().entries, picture_cache::kMaxEntries);
  EXPECT_EQ(picture_cache::Find(key(0), two), nullptr) << "the least recently used went first";
  picture_cache::BeginDrawing();
  const Surface* held = picture_cache::Find(key(1), one);
  ASSERT_NE(held, nullptr);
  ASSERT_NE(picture_cache::Keep(key(9999), one, raster::MakeSurface(1, 1, kBlue)), nullptr);
  EXPECT_EQ(picture_cache::Find(key(1), one), held) << "held in this drawing";
  EXPECT_EQ(picture_cache::Find(key(2), one), nullptr) << "the next oldest gave way";

  EXPECT_LE(picture_cache::Stats().bytes, picture_cache::kMaxBytes);

  // Past the budget in bytes with every picture held by this drawing: the
  // new one is not kept (it stays the caller's), the held ones stay.
  picture_cache::Clear();
  picture_cache::BeginDrawing();
  const int side = 3200;  // 40 MB a picture: two fit, a third does not
  const Surface* big[2];
  for (int i = 0; i < 2; ++i) ASSERT_NE(big[i] = picture_cache::Keep(key(uint64_t(i)), one, raster::MakeSurface(side, side, kRed)), nullptr);
  Surface third = raster::MakeSurface(side, side, kBlue);
  EXPECT_EQ(picture_cache::Keep(key(2), one, third), nullptr);
  raster::FreeSurface(&third);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(picture_cache::Find(key(uint64_t(i)), one), big[i]) << i;
  EXPECT_EQ(picture_cache::Stats().entries, 2);
  picture_cache::Clear();
  EXPECT_EQ(picture_cache::Stats().entries, 0);
  EXPECT_EQ(picture_cache::Stats().bytes, 0u);
}

// A stale picture handed back to be mended: its entry now stands for the
// new state (Find hits it, nothing is kept anew), the state it was made for
// is told, and what this drawing was handed is never handed out to mend.
TEST(PictureCache, ReuseHandsAStaleEntryBackForItsNewState) {
  picture_cache::Clear();
  picture_cache::Key key{{7, 1}}, absent{{7, 2}};
  picture_cache::State one{{1}, 1}, two{{2, 3}, 2}, was{};
  picture_cache::BeginDrawing();
  const Surface* kept = picture_cache::Keep(key, one, raster::MakeSurface(2, 2, kRed));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(picture_cache::Reuse(key, two, &was), nullptr) << "handed out in this drawing";
  picture_cache::BeginDrawing();
  EXPECT_EQ(picture_cache::Reuse(absent, two, &was), nullptr);
  EXPECT_FALSE(picture_cache::StateOf(absent, &was));
  Surface* mended = picture_cache::Reuse(key, two, &was);
  ASSERT_EQ(mended, kept);
  EXPECT_EQ(was.count, 1);
  EXPECT_EQ(was.words[0], 1u);
  mended->pixels[0] = kBlue;
  picture_cache::BeginDrawing();
  EXPECT_EQ(picture_cache::Find(key, one), nullptr);
  ASSERT_EQ(picture_cache::Find(key, two), kept);
  EXPECT_EQ(kept->pixels[0], kBlue);
  ASSERT_TRUE(picture_cache::StateOf(key, &was));
  EXPECT_EQ(was.count, 2);
  EXPECT_EQ(was.words[1], 3u);
  picture_cache::Counts counts = picture_cache::Stats();
  EXPECT_EQ(counts.kept, 1u) << "composed once: the second picture was mended";
  EXPECT_EQ(counts.reused, 1u);
  EXPECT_EQ(counts.entries, 1);
  picture_cache::Clear();
}

// The box of what changed between two frames, and copying a box: a single
// pixel, a spread of changes, none, the surface's edges, sizes that differ.
TEST(ChangedBox, BoundsEveryChangedPixelAndCopiesClipped) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;
    raster::Box box;
  } cases[] = {
      {"nothing", {}, {0, 0, 0, 0}},
      {"one pixel", {{3, 4}}, {3, 4, 4, 5}},
      {"corners", {{0, 0}, {9, 7}}, {0, 0, 10, 8}},
      {"two apart in one row", {{2, 5}, {6, 5}}, {2, 5, 7, 6}},
      {"a column", {{8, 1}, {8, 2}, {8, 6}}, {8, 1, 9, 7}},
  };
  for (const Case& c : cases) {
    Surface a = raster::MakeSurface(10, 8, kRed), b = raster::MakeSurface(10, 8, kRed);
    for (auto [x, y] : c.changed) b.pixels[y * 10 + x] = kBlue;
    raster::Box box = raster::ChangedBox(a, b);
    EXPECT_EQ(box.x0, c.box.x0) << c.what;
    EXPECT_EQ(box.y0, c.box.y0) << c.what;
    EXPECT_EQ(box.x1, c.box.x1) << c.what;
    EXPECT_EQ(box.y1, c.box.y1) << c.what;
    EXPECT_EQ(raster::IsEmpty(box), c.changed.empty()) << c.what;
    raster::CopyBox(&a, b, box);
    EXPECT_TRUE(raster::IsEmpty(raster::ChangedBox(a, b))) << c.what << ": the box copied holds every change";
    raster::FreeSurface(&a);
    raster::FreeSurface(&b);
  }
  Surface small = raster::MakeSurface(4, 3, kRed), large = raster::MakeSurface(6, 5, kBlue);
  raster::Box whole = raster::ChangedBox(small, large);
  EXPECT_EQ(whole.x1, 4);
  EXPECT_EQ(whole.y1, 3);
  raster::CopyBox(&small, large, {-2, -2, 100, 100});  // clipped to both
  for (int i = 0; i < 12; ++i) EXPECT_EQ(small.pixels[i], kBlue);
  // Only the box: what lies beside it and below it is left as it was.
  Surface red = raster::MakeSurface(6, 4, kRed), blue = raster::MakeSurface(6, 4, kBlue);
  raster::CopyBox(&red, blue, {1, 1, 3, 2});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(At(red, x, y), x >= 1 && x < 3 && y == 1 ? kBlue : kRed) << x << "," << y;
  raster::FreeSurface(&red);
  raster::FreeSurface(&blue);
  raster::FreeSurface(&small);
  raster::FreeSurface(&large);
}

// The boxes of a frame's change: every changed pixel in one, none outside
// the box looked in; a turning needle's diagonal costs a strip of bands far
// smaller than its square, a straight bar one box; when the boxes run out
// the last grows to hold the rest.
TEST(ChangedBoxes, HoldEveryChangeInFewPixels) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;
    raster::Box within;
    int most;
    int boxes;          // -1: any number
    int mostArea;       // the boxes' area at most; 0: any
  } cases[] = {
      {"nothing", {}, {0, 0, 64, 64}, 8, 0, 0},
      {"one pixel", {{5, 9}}, {0, 0, 64, 64}, 8, 1, 1},
      {"a bar down", {}, {0, 0, 64, 64}, 8, 1, 2 * 58},
      {"the diagonal", {}, {0, 0, 64, 64}, 8, 4, 4 * 16 * 16},
      {"the diagonal, one box", {}, {0, 0, 64, 64}, 1, 1, 64 * 64},
      {"outside the box looked in", {{2, 2}, {40, 40}}, {30, 30, 50, 50}, 8, 1, 1},
      {"within past the edges", {{63, 63}}, {-10, -10, 100, 100}, 8, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface a = raster::MakeSurface(64, 64, kRed), b = raster::MakeSurface(64, 64, kRed);
    std::vector<std::pair<int, int>> changed = c.changed;
    if (std::strstr(c.what, "diagonal") != nullptr)
      for (int i = 0; i < 64; ++i) changed.push_back({i, i});
    if (std::strstr(c.what, "bar") != nullptr)
      for (int y = 3; y < 61; ++y) changed.push_back({20 + (y & 1), y});
    for (auto [x, y] : changed) b.pixels[y * 64 + x] = kBlue;
    raster::Box boxes[8];
    int count = 0;
    raster::ChangedBoxes(a, b, c.within, boxes, &count, c.most);
    if (c.boxes >= 0) {
      EXPECT_EQ(count, c.boxes);
    }
    int64_t area = 0;
    for (int i = 0; i < count; ++i) {
      area += int64_t(boxes[i].x1 - boxes[i].x0) * (boxes[i].y1 - boxes[i].y0);
      EXPECT_FALSE(raster::IsEmpty(boxes[i]));
      EXPECT_GE(boxes[i].x0, std::max(c.within.x0, 0));
      EXPECT_GE(boxes[i].y0, std::max(c.within.y0, 0));
      EXPECT_LE(boxes[i].x1, std::min(c.within.x1, 64));
      EXPECT_LE(boxes[i].y1, std::min(c.within.y1, 64));
    }
    if (c.mostArea > 0) {
      EXPECT_LE(area, c.mostArea);
    }
    for (auto [x, y] : changed) {
      bool looked = x >= c.within.x0 && x < c.within.x1 && y >= c.within.y0 && y < c.within.y1, held = false;
      for (int i = 0; i < count; ++i)
        held |= x >= boxes[i].x0 && x < boxes[i].x1 && y >= boxes[i].y0 && y < boxes[i].y1;
      EXPECT_EQ(held, looked) << x << "," << y;
    }
    raster::FreeSurface(&a);
    raster::FreeSurface(&b);
  }
  // Surfaces of two sizes: the box looked in, as it is.
  Surface small = raster::MakeSurface(4, 3, kRed), large = raster::MakeSurface(6, 5, kBlue);
  raster::Box box[2];
  int count = 0;
  raster::ChangedBoxes(small, large, {1, 1, 3, 2}, box, &count, 2);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(box[0].x0, 1);
  EXPECT_EQ(box[0].x1, 3);
  raster::FreeSurface(&small);
  raster::FreeSurface(&large);
}

// Boxes that overlap become one, until none does; boxes that only touch
// stay apart; every pixel held stays held.
TEST(ChangedBoxes, OverlappingBoxesAreJoined) {
  struct Case {
    const char* what;
    std::vector<raster::Box> boxes;
    int left;
  } cases[] = {
      {"apart", {{0, 0, 4, 4}, {10, 10, 12, 12}}, 2},
      {"touching", {{0, 0, 4, 4}, {4, 0, 8, 4}}, 2},
      {"overlapping", {{0, 0, 4, 4}, {3, 3, 8, 8}}, 1},
      {"a chain", {{0, 0, 4, 4}, {20, 20, 24, 24}, {3, 3, 10, 10}, {9, 9, 21, 21}}, 1},
      {"the same twice", {{1, 1, 2, 2}, {1, 1, 2, 2}, {30, 0, 31, 1}}, 2},
      {"joined meets another", {{0, 0, 2, 10}, {8, 0, 10, 10}, {0, 4, 10, 6}, {5, 12, 6, 13}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<raster::Box> boxes = c.boxes;
    int n = raster::MergeOverlapping(boxes.data(), int(boxes.size()));
    EXPECT_EQ(n, c.left);
    auto overlap = [](const raster::Box& a, const raster::Box& b) {
      return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) EXPECT_FALSE(overlap(boxes[size_t(i)], boxes[size_t(j)])) << i << " " << j;
    for (const raster::Box& was : c.boxes) {
      bool held = false;
      for (int i = 0; i < n; ++i) {
        const raster::Box& b = boxes[size_t(i)];
        held |= b.x0 <= was.x0 && b.y0 <= was.y0 && b.x1 >= was.x1 && b.y1 >= was.y1;
      }
      EXPECT_TRUE(held);
    }
  }
}

// Laid within a box, a picture changes the pixels of the box as laying it
// whole does, and no other.
TEST(BlendOverWithin, ChangesTheBoxAsTheWholeDrawingDoes) {
  const raster::Box boxes[] = {{0, 0, 12, 10}, {3, 2, 7, 6}, {-5, -5, 4, 3}, {8, 7, 40, 40}, {5, 5, 5, 9}};
  Surface src = raster::MakeSurface(7, 6, 0);
  for (int i = 0; i < 42; ++i) src.pixels[i] = uint32_t(i * 6) << 24 | uint32_t(i * 97 % 256) << 8 | 0x40;
  Surface background = raster::MakeSurface(9, 8, 0);
  for (int i = 0; i < 72; ++i) background.pixels[i] = kRed + uint32_t(i);
  for (const raster::Box& box : boxes) {
    SCOPED_TRACE(testing::Message() << box.x0 << "," << box.y0 << "," << box.x1 << "," << box.y1);
    Surface whole = raster::MakeSurface(12, 10, kWhite), part = raster::MakeSurface(12, 10, kWhite);
    Surface copied = raster::MakeSurface(12, 10, kWhite), copiedPart = raster::MakeSurface(12, 10, kWhite);
    raster::BlendOver(&whole, src, 3, 2);
    raster::BlendOverWithin(&part, src, 3, 2, box);
    raster::Blit(&copied, background, 0, 0, true);
    raster::CopyOpaqueWithin(&copiedPart, background, box);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        bool in = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
        EXPECT_EQ(part.pixels[y * 12 + x], in ? whole.pixels[y * 12 + x] : kWhite) << x << "," << y;
        EXPECT_EQ(copiedPart.pixels[y * 12 + x], in ? copied.pixels[y * 12 + x] : kWhite) << x << "," << y;
      }
    raster::FreeSurface(&whole);
    raster::FreeSurface(&part);
    raster::FreeSurface(&copied);
    raster::FreeSurface(&copiedPart);
  }
  raster::FreeSurface(&src);
  raster::FreeSurface(&background);
}

// Ranges that once hung the tick loop (the step no longer moved the value)
// or overflowed: each gives a bounded set of ticks, inside the range, each
// apart from the last; one that cannot be told apart is widened and says so.
// Plain data: the range drawn, the ticks asked for in parts of it, and
// their labels with as many decimals as the step has.
TEST(Plot, PlainRangesTicksAndLabels) {
  struct RangeCase {
    const char* what;
    bool anyData;
    double low, high;
    double drawnLow, drawnHigh;
  } ranges[] = {{"no data", false, 0, 0, -1, 1},
                {"a constant column", true, 5, 5, 4, 6},
                {"a constant zero", true, 0, 0, -1, 1},
                {"data", true, 2, 98, 2, 98}};
  for (const RangeCase& c : ranges) {
    plot::Range r = plot::ChooseRange(0, 0, c.anyData, c.low, c.high);
    EXPECT_EQ(r.low, c.drawnLow) << c.what;
    EXPECT_EQ(r.high, c.drawnHigh) << c.what;
  }
  struct TickCase {
    double low, high;
    int parts;
    double step, first;
    int count;
  } ticks[] = {{0, 110, 5, 50, 0, 3}, {0, 100, 10, 10, 0, 11}, {-1, 1, 4, 0.5, -2, 5}, {0, 375, 12, 50, 0, 8}};
  for (const TickCase& c : ticks) {
    plot::Ticks t = plot::TicksFor({c.low, c.high, false}, c.parts, 0);
    EXPECT_EQ(t.step, c.step) << c.low << ".." << c.high;
    EXPECT_EQ(t.firstIndex, c.first) << c.low << ".." << c.high;
    EXPECT_EQ(t.count, c.count) << c.low << ".." << c.high;
  }
  struct LabelCase {
    double value, step;
    const char* text;
  } labels[] = {{0.3, 0.1, "0.3"}, {1.25, 0.05, "1.25"}, {40, 20, "40"}, {-0.5, 0.5, "-0.5"}, {0.002, 0.001, "0.002"},
                 {-1e-17, 0.1, "0.0"}};  // a zero left by rounding, not "-0.0"
  for (const LabelCase& c : labels) {
    char text[64];
    text_builder::TextBuilder out(text, sizeof text);
    plot::FormatTick(&out, c.value, c.step);
    EXPECT_STREQ(text, c.text) << c.value << " by " << c.step;
  }
}

TEST(Plot, HostileRangesGiveBoundedTicksAndFinish) {
  const double kHuge = 1.7e308;
  struct Case {
    const char* what;
    double low, high;            // given
    std::vector<double> values;  // for a range from the data
    bool widened;
  } cases[] = {
      {"ends a few units apart at 1e17", 1e17, 1e17 + 32, {}, true},
      {"huge given range", -kHuge, kHuge, {}, false},
      {"a constant column of 1e200", 0, 0, {1e200, 1e200, 1e200}, false},
      {"a constant column near the largest double", 0, 0, {kHuge, kHuge}, false},
      {"a constant column at the lowest double", 0, 0, {-DBL_MAX, -DBL_MAX}, false},
      {"data up to the largest double", 0, 0, {-8.4e298, DBL_MAX}, false},
      {"data across all the doubles", 0, 0, {-kHuge, kHuge}, false},
      {"tiny range at 1", 1, 1 + 1e-12, {}, true},
      {"not finite given: from the data", -INFINITY, NAN, {5, 7}, false},
  };
  for (auto& c : cases) {
    bool any = !c.values.empty();
    double lo = any ? *std::min_element(c.values.begin(), c.values.end()) : 0;
    double hi = any ? *std::max_element(c.values.begin(), c.values.end()) : 0;
    plot::Range r = plot::ChooseRange(c.low, c.high, any, lo, hi);
    EXPECT_TRUE(std::isfinite(r.low) && std::isfinite(r.high) && r.low < r.high) << c.what;
    EXPECT_EQ(r.widened, c.widened) << c.what;
    for (int parts : {1, 3, 10}) {  // at 1 and 3 a nice step across all the doubles would be infinite
      plot::Ticks t = plot::TicksFor(r, parts, 0);
      EXPECT_GT(t.count, 0) << c.what;
      EXPECT_LE(t.count, plot::kMaxTicks) << c.what;
      for (int k = 0; k < t.count; ++k) {
        double v = t.At(k);
        EXPECT_TRUE(std::isfinite(v)) << c.what;
        EXPECT_GE(plot::Fraction(r, v), -1e-6) << c.what;
        EXPECT_LE(plot::Fraction(r, v), 1 + 1e-6) << c.what;
        if (k > 0) {
          EXPECT_GT(v, t.At(k - 1)) << c.what << " tick " << k;
        }
      }
    }
    // The whole picture too: it ends, and a widened range says so.
    Owned picture;
    char note[300] = "x";
    const double* data = any ? c.values.data() : nullptr;
    ASSERT_TRUE(plot::DrawPlot(&picture.s, c.what, "", data, int(c.values.size()), c.low, c.high, note,
                               sizeof note))
        << c.what;
    EXPECT_EQ(note[0] != '\0', c.widened) << c.what << ": " << note;
  }
  char label[64];
  text_builder::TextBuilder text(label, sizeof label);
  plot::FormatTick(&text, 1e200, 1e191);
  EXPECT_STREQ(label, "1e+200") << "no 200-digit number";
}

// The embedded font: proportional widths, ink inside the line box only, and
// text past the surface's edges clipped.
TEST(Text, DrawsTheEmbeddedFont) {
  EXPECT_GT(text::Width("WW"), text::Width("ii"));
  EXPECT_GT(text::Width("WWWW"), text::Width("WW"));
  EXPECT_EQ(text::Width(""), 0);
  EXPECT_GT(text::Width("W", 28), text::Width("W", 14));

  Owned s;
  s.s = raster::MakeSurface(60, 30, kWhite);
  ASSERT_TRUE(text::Draw(&s.s, 4, 5, "Hg", 0xFF000000u));
  int inked = 0, outside = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      bool ink = At(s.s, x, y) != kWhite;
      inked += ink;
      outside += ink && (y < 5 || y > 5 + 14 || x < 4 || x > 4 + text::Width("Hg"));
    }
  EXPECT_GT(inked, 30);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(text::Draw(&s.s, -20, -8, "clipped at every edge", 0xFF000000u));
  EXPECT_TRUE(text::Draw(&s.s, 50, 25, "\x01\xff", 0xFF000000u));  // not ASCII: '?'
}

// Two series: each in its own colour, and a legend that names them.
TEST(Plot, SeriesInTheirColoursWithALegend) {
  std::vector<double> low(50, 20.0), high(50, 80.0);
  plot::Series series[] = {{"low", low.data(), 50}, {"high", high.data(), 50}};
  Owned picture;
  ASSERT_TRUE(plot::DrawSeries(&picture.s, "two", "", series, 2, 0, 100));
  plot::Frame f = plot::PlotFrame();
  auto rowColour = [&](double value) {
    int y = f.bottom - int((f.bottom - f.top) * value / 100);
    return At(picture.s, (f.left + f.right) / 3, y);
  };
  uint32_t a = rowColour(20), b = rowColour(80);
  EXPECT_NE(a, kWhite);
  EXPECT_NE(b, kWhite);
  EXPECT_NE(a, b);
  int legendInk = 0;  // the legend's box, top right
  for (int y = f.top + 8; y < f.top + 50; ++y)
    for (int x = f.right - 120; x < f.right - 8; ++x) legendInk += (At(picture.s, x, y) & 0xFF) < 0x80;
  EXPECT_GT(legendInk, 20);
  EXPECT_TRUE(png::WriteSurface(picture.s, OUTPUT_DIR "/plot_two_series.png"));
}

TEST(Png, RoundTripsThroughADecoder) {
  uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF123456};
  Surface s{3, 2, pixels};
  const char* path = OUTPUT_DIR "/roundtrip.png";
  ASSERT_TRUE(png::WriteSurface(s, path));
  int w = 0, h = 0, n = 0;
  unsigned char* rgba = stbi_load(path, &w, &h, &n, 4);
  ASSERT_NE(rgba, nullptr);
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  for (int i = 0; i < 6; ++i) {
    uint32_t back = uint32_t(rgba[i * 4 + 3]) << 24 | uint32_t(rgba[i * 4]) << 16 |
                    uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    EXPECT_EQ(back, pixels[i]) << i;
  }
  stbi_image_free(rgba);
  EXPECT_FALSE(png::WriteSurface(s, OUTPUT_DIR "/no such folder/x.png"));
  EXPECT_FALSE(png::WriteSurface(Surface{0, 0, nullptr}, path));
}

}  // namespace
