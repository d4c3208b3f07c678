/*
 * Draws and measures single lines of text with a font held in memory. Draw and Width both fetch
 * the font through Font(), which prepares it on first use, and walk the string with the same
 * advances and kerning, so a measured width matches what is drawn. Draw also rasterises each glyph
 * into a shared buffer of coverage values and mixes it into the surface pixel by pixel, clipped at
 * the edges.
 */
#include "host/pictures/text.h"

#include <cmath>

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

}  // namespace

bool Draw(raster::Surface* surface, int x, int y, const char* text, uint32_t colour, double height) {
  const stbtt_fontinfo* font = Font();
  if (font == nullptr) return false;
  float scale = stbtt_ScaleForPixelHeight(font, float(height));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
  // y is the top of the line, while glyph boxes are measured from the baseline.
  int baseline = y + TruncateToInt32(std::lround(ascent * scale));
  double pen = x;
  static unsigned char glyph[kMaxGlyph * kMaxGlyph];
  for (const char* p = text; *p != '\0'; ++p) {
    int code = Printable(*p);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(font, code, &advance, &bearing);
    // The pen keeps its fraction: at 12.25 the glyph is rasterised shifted by 0.25 and placed from
    // pixel 12, which keeps the spacing even.
    float shift = float(pen - std::floor(pen));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBoxSubpixel(font, code, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    // A blank or oversized glyph is not drawn, but the pen still advances.
    if (w > 0 && h > 0 && w <= kMaxGlyph && h <= kMaxGlyph) {
      stbtt_MakeCodepointBitmapSubpixel(font, glyph, w, h, w, scale, scale, shift, 0, code);
      int left = TruncateToInt32(std::floor(pen)) + x0, top = baseline + y0;
      for (int gy = 0; gy < h; ++gy)
        for (int gx = 0; gx < w; ++gx) Blend(surface, left + gx, top + gy, colour, glyph[gy * w + gx]);
    }
    pen += advance * scale;
    if (p[1] != '\0') pen += scale * stbtt_GetCodepointKernAdvance(font, code, Printable(p[1]));
  }
  return true;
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
