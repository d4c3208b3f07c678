/*
 * Paints a line chart into a newly made surface, with every pixel after the white fill going
 * through one blending routine that drops whatever falls outside. DrawPlot settles the value range
 * first, because the coordinate mapping and the tick steps both depend on it. It then paints back
 * to front: grid and tick labels, axes, texts, and last the values, so the curve lies on top.
 * Nothing is kept between calls.
 */
#include "host/panel_host/plot.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "frame/numeric.h"
#include "host/panel_host/plot_font.h"

namespace plot {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF202020u;
constexpr uint32_t kGrid = 0xFFDDDDDDu;
constexpr uint32_t kLine = 0xFF1F5FBFu;

void Blend(raster::Surface* s, int x, int y, uint32_t colour, double cover) {
  // Callers rely on this test: labels may run over the surface's edge, and Segment passes zero or
  // negative cover for pixels beyond the line.
  if (x < 0 || y < 0 || x >= s->width || y >= s->height || cover <= 0) return;
  if (cover > 1) cover = 1;
  uint32_t& d = s->pixels[size_t(y) * size_t(s->width) + size_t(x)];
  auto mix = [&](int shift) {
    // Adding 0.5 before truncating rounds to the nearest level: half cover of 0 over 255 gives
    // 127.5, stored as 128. The colour's own alpha is ignored and the result is opaque.
    double a = (d >> shift) & 0xFF, b = (colour >> shift) & 0xFF;
    return uint32_t(TruncateToInt32(a + (b - a) * cover + 0.5)) & 0xFF;
  };
  d = raster::kOpaqueBlack | mix(16) << 16 | mix(8) << 8 | mix(0);
}

// x1 and y1 are exclusive, unlike the clip edges in Segment, which are drawn.
void FillRect(raster::Surface* s, int x0, int y0, int x1, int y1, uint32_t colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Blend(s, x, y, colour, 1.0);
}

// An anti-aliased segment `thickness` pixels wide, clipped to the frame.
void Segment(raster::Surface* s, const Frame& clip, double x0, double y0, double x1, double y1,
             double thickness, uint32_t colour) {
  double half = thickness / 2;
  // The extra pixel on each side leaves room for the soft edge.
  int bx0 = TruncateToInt32(std::floor(std::fmin(x0, x1) - half - 1));
  int bx1 = TruncateToInt32(std::ceil(std::fmax(x0, x1) + half + 1));
  int by0 = TruncateToInt32(std::floor(std::fmin(y0, y1) - half - 1));
  int by1 = TruncateToInt32(std::ceil(std::fmax(y0, y1) + half + 1));
  if (bx0 < clip.left) bx0 = clip.left;
  if (by0 < clip.top) by0 = clip.top;
  if (bx1 > clip.right) bx1 = clip.right;
  if (by1 > clip.bottom) by1 = clip.bottom;
  double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
  for (int y = by0; y <= by1; ++y) {
    for (int x = bx0; x <= bx1; ++x) {
      double px = x + 0.5 - x0, py = y + 0.5 - y0;
      // t is the nearest point's place along the segment, 0 to 1 once clamped, which rounds the
      // ends. A zero-length segment keeps t at 0 and comes out as a round dot.
      double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
      t = std::fmax(0.0, std::fmin(1.0, t));
      double ex = px - t * dx, ey = py - t * dy;
      double distance = std::sqrt(ex * ex + ey * ey);
      // With thickness 2, cover is full up to 0.5 pixels from the centre line, half at 1 and gone
      // at 1.5.
      Blend(s, x, y, colour, half + 0.5 - distance);
    }
  }
}

void FormatTick(char* buffer, size_t size, double value, double step) {
  // As many decimals as the step needs, and no "-0".
  int decimals = 0;
  // A step of 0.05 becomes 0.5, then 5, so two decimals; the tolerance absorbs rounding from the
  // multiplications.
  for (double st = step; decimals < 6 && std::fabs(st - std::round(st)) > 1e-9; st *= 10) ++decimals;
  if (std::fabs(value) < step * 1e-6) value = 0;
  std::snprintf(buffer, size, "%.*f", decimals, value);
}

}  // namespace

Frame PlotFrame() { return {80, 44, kWidth - 24, kHeight - 56}; }

int TextWidth(const char* text) { return int(std::strlen(text)) * plot_font::kCellWidth; }

void DrawText(raster::Surface* surface, int x, int y, const char* text, uint32_t colour) {
  for (; *text != '\0'; ++text, x += plot_font::kCellWidth) {
    // Without the unsigned cast, bytes above 127 could turn negative; here they become '?', still
    // one cell each, so TextWidth stays right.
    int code = static_cast<unsigned char>(*text);
    if (code < plot_font::kFirst || code > plot_font::kLast) code = '?';
    const uint8_t* glyph = plot_font::kGlyphs[code - plot_font::kFirst];
    for (int gy = 0; gy < plot_font::kCellHeight; ++gy)
      for (int gx = 0; gx < plot_font::kCellWidth; ++gx)
        Blend(surface, x + gx, y + gy, colour, glyph[gy * plot_font::kCellWidth + gx] / 255.0);
  }
}

double NiceStep(double span, int parts) {
  // Written as !(span > 0) so that NaN is caught too.
  if (!(span > 0) || !std::isfinite(span) || parts < 1) return 1.0;
  double raw = span / parts;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  // For span 30 in 12 parts, raw is 2.5 and power 1, so 5 is chosen, giving six pieces.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  return 10 * power;
}

bool DrawPlot(raster::Surface* out, const char* title, const char* yLabel, const double* values,
              int count, double yMin, double yMax) {
  *out = raster::MakeSurface(kWidth, kHeight, kWhite);
  if (out->pixels == nullptr) return false;
  // Without values the grid, axes and texts are still drawn.
  if (values == nullptr || count < 0) count = 0;
  if (!(yMax > yMin) || !std::isfinite(yMin) || !std::isfinite(yMax)) {
    yMin = 0;
    yMax = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
      if (!std::isfinite(values[i])) continue;
      if (!any || values[i] < yMin) yMin = values[i];
      if (!any || values[i] > yMax) yMax = values[i];
      any = true;
    }
    // A constant 5 gets the range 4 to 6, and no finite values at all get -1 to 1, so toY does not
    // divide by zero.
    if (!(yMax > yMin)) { yMin -= 1; yMax += 1; }
  }
  const Frame f = PlotFrame();
  const double plotW = f.right - f.left, plotH = f.bottom - f.top;
  // At least 1, so a single value does not divide by zero in toX.
  const double xMax = count > 1 ? count - 1 : 1;
  auto toX = [&](double i) { return f.left + i / xMax * plotW; };
  // Surface rows grow downwards, hence the subtraction: in a range of 0 to 10, 2.5 lands at 444 -
  // 100 = 344.
  auto toY = [&](double v) { return f.bottom - (v - yMin) / (yMax - yMin) * plotH; };
  char label[64];

  // Grid and tick numbers.
  double yStep = NiceStep(yMax - yMin, 10);
  // Starts at the first multiple of the step inside the range: -3 to 12 with step 2 starts at -2.
  // The tolerances keep an end tick that rounding would lose.
  for (double v = std::ceil(yMin / yStep - 1e-9) * yStep; v <= yMax + yStep * 1e-9; v += yStep) {
    int y = TruncateToInt32(std::floor(toY(v)));
    FillRect(out, f.left, y, f.right + 1, y + 1, kGrid);
    FillRect(out, f.left - 5, y, f.left, y + 1, kInk);
    FormatTick(label, sizeof label, v, yStep);
    DrawText(out, f.left - 8 - TextWidth(label), y - plot_font::kCellHeight / 2, label, kInk);
  }
  double xStep = NiceStep(xMax, 12);
  // Cycles are whole: five values would give a step of 0.5, raised to 1 here.
  if (xStep < 1) xStep = 1;
  for (double i = 0; i <= xMax + 1e-9; i += xStep) {
    int x = TruncateToInt32(std::floor(toX(i)));
    FillRect(out, x, f.top, x + 1, f.bottom, kGrid);
    FillRect(out, x, f.bottom, x + 1, f.bottom + 6, kInk);
    FormatTick(label, sizeof label, i, xStep);
    DrawText(out, x - TextWidth(label) / 2, f.bottom + 8, label, kInk);
  }

  // Axes.
  FillRect(out, f.left - 1, f.top, f.left + 1, f.bottom + 1, kInk);
  FillRect(out, f.left - 1, f.bottom, f.right + 1, f.bottom + 2, kInk);

  // Texts.
  if (title != nullptr) DrawText(out, (kWidth - TextWidth(title)) / 2, 12, title, kInk);
  if (yLabel != nullptr) DrawText(out, 8, 12, yLabel, kInk);
  const char* xLabel = "panel cycles";
  DrawText(out, f.left + (f.right - f.left - TextWidth(xLabel)) / 2, kHeight - 24, xLabel, kInk);

  // The values, a single point drawn as a dot; the line may reach a little
  // past the frame so that values at the range's ends show whole.
  Frame clip{f.left, f.top - 3, f.right + 3, f.bottom + 3};
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) continue;
    bool joined = i + 1 < count && std::isfinite(values[i + 1]);
    double x0 = toX(i), y0 = toY(values[i]);
    // Each finite value draws the stretch to its successor. For 1, NaN, 3, 4 the first becomes a
    // dot, 3 draws the line to 4, and 4 adds nothing, being that line's end.
    if (joined) {
      Segment(out, clip, x0, y0, toX(i + 1), toY(values[i + 1]), 2.0, kLine);
    } else if (i == 0 || !std::isfinite(values[i - 1])) {
      Segment(out, clip, x0, y0, x0, y0, 3.0, kLine);
    }
  }
  return true;
}

}  // namespace plot
