#include "host/pictures/text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/numeric.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

// The font file, made into a source of the build tree (embed_file.cmake).
extern const unsigned char kEmbeddedFont[];
extern const unsigned kEmbeddedFontSize;

namespace text {

namespace {

constexpr int kMaxGlyph = 96;  // a glyph's bitmap at the heights in use fits this square

// The outcome is remembered either way, so an unreadable font is not tried again.
const stbtt_fontinfo* Font() {
  static stbtt_fontinfo font;
  static int state = 0;  // 0 not read yet, 1 ready, -1 unreadable
  if (state == 0)
    state = kEmbeddedFontSize > 0 && stbtt_InitFont(&font, kEmbeddedFont, stbtt_GetFontOffsetForIndex(kEmbeddedFont, 0))
                ? 1 : -1;
  return state == 1 ? &font : nullptr;
}

// The unsigned cast keeps bytes above 127 from turning negative. Each such byte becomes its own
// '?', so a two-byte UTF-8 character shows as two.
int Printable(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 32 && u < 127 ? u : '?';
}

// Glyph bitmaps as stb_truetype made them, kept by character, size and
// the pen's fraction of a pixel: text drawn again in every frame (the
// live strip's) is made once, then only blended. One thread, the panel's.
struct Glyph {
  bool used;
  int code;
  float scale, shift;
  int x0, y0, w, h;
  unsigned char* pixels;  // w x h coverage; null when the glyph has none
};
constexpr int kKeptGlyphs = 2048;
constexpr int kWays = 4;  // a glyph may sit in any of the 4 places of its set
Glyph kept[kKeptGlyphs];
unsigned char nextOut[kKeptGlyphs / kWays];  // the place of a set given up next

const Glyph* GlyphOf(const stbtt_fontinfo* font, int code, float scale, float shift) {
  uint32_t scaleBits, shiftBits;
  std::memcpy(&scaleBits, &scale, sizeof scaleBits);
  std::memcpy(&shiftBits, &shift, sizeof shiftBits);
  uint32_t hash = (uint32_t(code) * 2654435761u) ^ (scaleBits * 40503u) ^ (shiftBits * 2246822519u);
  uint32_t set = (hash ^ (hash >> 15)) % (kKeptGlyphs / kWays);
  Glyph* ways = &kept[set * kWays];
  for (int w = 0; w < kWays; ++w) {
    const Glyph& g = ways[w];
    if (g.used && g.code == code && std::memcmp(&g.scale, &scale, sizeof scale) == 0 &&
        std::memcmp(&g.shift, &shift, sizeof shift) == 0)
      return &g;
  }
  int way = 0;
  while (way < kWays && ways[way].used) ++way;
  if (way == kWays) {
    way = nextOut[set];
    nextOut[set] = static_cast<unsigned char>((way + 1) % kWays);
  }
  Glyph& g = ways[way];
  std::free(g.pixels);
  g = Glyph{};
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBoxSubpixel(font, code, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  if (w > 0 && h > 0 && w <= kMaxGlyph && h <= kMaxGlyph) {
    g.pixels = static_cast<unsigned char*>(std::malloc(size_t(w) * size_t(h)));
    if (g.pixels == nullptr) return nullptr;  // not kept: drawn without this glyph
    stbtt_MakeCodepointBitmapSubpixel(font, g.pixels, w, h, w, scale, scale, shift, 0, code);
  } else {
    w = h = 0;
  }
  g.used = true;
  g.code = code;
  g.scale = scale;
  g.shift = shift;
  g.x0 = x0;
  g.y0 = y0;
  g.w = w;
  g.h = h;
  return &g;
}

void Blend(raster::Surface* s, int x, int y, uint32_t colour, int cover) {
  if (x < 0 || y < 0 || x >= s->width || y >= s->height || cover <= 0) return;
  uint32_t& d = s->pixels[size_t(y) * size_t(s->width) + size_t(x)];
  auto mix = [&](int shift) {
    int a = int((d >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
    // Moves from the old channel towards the new by cover / 255: from 0 to 255 at cover 128 gives
    // 32767 / 255 = 128.
    return uint32_t(a + ((b - a) * cover + 127) / 255) & 0xFF;
  };
  d = raster::kOpaqueBlack | mix(16) << 16 | mix(8) << 8 | mix(0);
}

// Each glyph of the text with its bitmap's left-top pixel, as Draw lays them.
template <typename Each>
bool EachGlyph(int x, int y, const char* text, double height, Each each) {
  const stbtt_fontinfo* font = Font();
  if (font == nullptr) return false;
  float scale = stbtt_ScaleForPixelHeight(font, float(height));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
  int baseline = y + TruncateToInt32(std::lround(ascent * scale));
  double pen = x;
  for (const char* p = text; *p != '\0'; ++p) {
    int code = Printable(*p);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(font, code, &advance, &bearing);
    float shift = float(pen - std::floor(pen));
    const Glyph* g = GlyphOf(font, code, scale, shift);
    if (g != nullptr && g->pixels != nullptr) each(*g, TruncateToInt32(std::floor(pen)) + g->x0, baseline + g->y0);
    pen += advance * scale;
    if (p[1] != '\0') pen += scale * stbtt_GetCodepointKernAdvance(font, code, Printable(p[1]));
  }
  return true;
}

}  // namespace

bool Draw(raster::Surface* surface, int x, int y, const char* text, uint32_t colour, double height) {
  return EachGlyph(x, y, text, height, [&](const Glyph& g, int left, int top) {
    for (int gy = 0; gy < g.h; ++gy)
      for (int gx = 0; gx < g.w; ++gx) Blend(surface, left + gx, top + gy, colour, g.pixels[gy * g.w + gx]);
  });
}

raster::Box Extent(int x, int y, const char* text, double height) {
  raster::Box box = {0, 0, 0, 0};
  EachGlyph(x, y, text, height, [&](const Glyph& g, int left, int top) {
    raster::Box glyph = {left, top, left + g.w, top + g.h};
    if (raster::IsEmpty(box)) {
      box = glyph;
      return;
    }
    if (glyph.x0 < box.x0) box.x0 = glyph.x0;
    if (glyph.y0 < box.y0) box.y0 = glyph.y0;
    if (glyph.x1 > box.x1) box.x1 = glyph.x1;
    if (glyph.y1 > box.y1) box.y1 = glyph.y1;
  });
  return box;
}

int Width(const char* text, double height) {
  const stbtt_fontinfo* font = Font();
  if (font == nullptr) return 0;
  float scale = stbtt_ScaleForPixelHeight(font, float(height));
  double pen = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    int code = Printable(*p);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(font, code, &advance, &bearing);
    pen += advance * scale;
    if (p[1] != '\0') pen += scale * stbtt_GetCodepointKernAdvance(font, code, Printable(p[1]));
  }
  // Rounded up so that a fraction of a pixel still counts; empty text gives 0.
  return TruncateToInt32(std::ceil(pen));
}

}  // namespace text
