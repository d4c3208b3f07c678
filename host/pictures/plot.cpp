/*
 * Draws line series into a picture, blending the lines pixel by pixel. DrawSeries makes the
 * surface, settles the value range and the longest index into one Mapping, and hands that to the
 * grid, the time axes and the lines, so that a tick and a value of the same number land on the
 * same spot. Ranges and ticks come from plot_axis, while the grid, axes and legend box are plain
 * filled rectangles. The passes paint over one another, so their order decides what stays visible.
 */
#include "host/pictures/plot.h"

#include <cmath>

#include "frame/numeric.h"
#include "host/common/text_builder.h"
#include "host/pictures/plot_axis.h"
#include "host/pictures/text.h"

namespace plot {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF202020u;
constexpr uint32_t kGrid = 0xFFDDDDDDu;
// Line colours in series order; the first is the plot's own blue.
constexpr uint32_t kLines[] = {0xFF1F5FBFu, 0xFFD0581Cu, 0xFF2E9A3Eu, 0xFF9B3FB5u, 0xFFB8A010u, 0xFF505050u};
constexpr int kColours = int(sizeof kLines / sizeof kLines[0]);
constexpr int kTextHeight = 14;

// Mixes colour into the pixel by cover, 0 to 1, and ignores pixels off the surface. The 0.5 rounds
// to nearest: red 255 towards 31 at cover 0.5 gives 143.5, stored as 143.
void Blend(raster::Surface* s, int x, int y, uint32_t colour, double cover) {
  if (x < 0 || y < 0 || x >= s->width || y >= s->height || cover <= 0) return;
  if (cover > 1) cover = 1;
  uint32_t& d = s->pixels[size_t(y) * size_t(s->width) + size_t(x)];
  auto mix = [&](int shift) {
    double a = (d >> shift) & 0xFF, b = (colour >> shift) & 0xFF;
    return uint32_t(TruncateToInt32(a + (b - a) * cover + 0.5)) & 0xFF;
  };
  d = raster::kOpaqueBlack | mix(16) << 16 | mix(8) << 8 | mix(0);
}

// An anti-aliased segment `thickness` pixels wide, clipped to the frame.
void Segment(raster::Surface* s, const Frame& clip, double x0, double y0, double x1, double y1,
             double thickness, uint32_t colour) {
  double half = thickness / 2;
  // The box of pixels to test: the segment's bounds grown by half its thickness and one pixel more
  // for the soft edge, then cut to clip, which also bounds the work for a long segment.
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
      // t is the place along the segment nearest to the pixel's centre, held to 0 .. 1 so that the
      // ends come out round. A segment of no length takes t = 0, which turns it into a dot.
      double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
      t = std::fmax(0.0, std::fmin(1.0, t));
      double ex = px - t * dx, ey = py - t * dy;
      double distance = std::sqrt(ex * ex + ey * ey);
      // Cover falls from 1 to 0 across one pixel at the edge: at thickness 2, half is 1, so a
      // centre up to 0.5 away is fully covered, one at 1 gets half, and one at 1.5 none.
      Blend(s, x, y, colour, half + 0.5 - distance);
    }
  }
}

}  // namespace

Frame PlotFrame() { return {80, 44, kWidth - 24, kHeight - 56}; }

// The series name is passed on but not drawn, because DrawLegend returns at once for a single
// series.
bool DrawPlot(raster::Surface* out, const char* title, const char* yLabel, const double* values,
              int count, double yMin, double yMax, char* note, size_t noteSize) {
  Series one{title, values, count};
  return DrawSeries(out, title, yLabel, &one, 1, yMin, yMax, note, noteSize);
}

namespace {

// Where the values go: the frame, the range and the index axis.
struct Mapping {
  Frame frame;
  Range range;
  // Being at least 1, it keeps X from dividing by zero; a lone value then sits at the frame's left
  // edge.
  double xMax;  // the last index, at least 1
  double X(double i) const { return frame.left + i / xMax * (frame.right - frame.left); }
  // Rows grow downwards, so the fraction is taken off the bottom: with the frame's 44 .. 444, a
  // value a quarter up the range lands at 444 - 0.25 * 400 = 344.
  double Y(double v) const { return frame.bottom - Fraction(range, v) * (frame.bottom - frame.top); }
};

// The longest series sets the index axis; shorter ones end part of the way across instead of being
// stretched.
int LongestSeries(const Series* series, int seriesCount) {
  int count = 0;
  for (int s = 0; s < seriesCount; ++s)
    if (series[s].values != nullptr && series[s].count > count) count = series[s].count;
  return count;
}

// The given range, else the finite values' own.
Range RangeOf(const Series* series, int seriesCount, double yMin, double yMax) {
  // low and high mean something only once any is set. With no finite value and no usable given
  // range, ChooseRange falls back to -1 .. 1.
  double low = 0, high = 0;
  bool any = false;
  for (int s = 0; s < seriesCount; ++s)
    for (int i = 0; series[s].values != nullptr && i < series[s].count; ++i) {
      double v = series[s].values[i];
      if (!std::isfinite(v)) continue;
      if (!any || v < low) low = v;
      if (!any || v > high) high = v;
      any = true;
    }
  return ChooseRange(yMin, yMax, any, low, high);
}

// A pixel row or column of a tick inside the frame's span, else false (no
// coordinate outside the picture is ever computed with).
bool PixelOf(double at, int from, int to, int* pixel) {
  // The negated comparisons also turn away NaN, which fails each of them. One pixel of slack at
  // both ends keeps a tick that rounding has pushed just past the frame.
  if (!(at >= from - 1) || !(at <= to + 1)) return false;
  *pixel = TruncateToInt32(std::floor(at));
  return true;
}

void DrawValueGrid(raster::Surface* out, const Mapping& m) {
  const Frame& f = m.frame;
  Ticks ticks = TicksFor(m.range, 10, 0);
  char label[64];
  for (int k = 0; k < ticks.count; ++k) {
    double v = ticks.At(k);
    int y;
    if (!PixelOf(m.Y(v), f.top, f.bottom, &y)) continue;
    raster::FillRect(out, f.left, y, f.right + 1, y + 1, kGrid);
    raster::FillRect(out, f.left - 5, y, f.left, y + 1, kInk);
    text_builder::TextBuilder text(label, sizeof label);
    FormatTick(&text, v, ticks.step);
    text::Draw(out, f.left - 8 - text::Width(label, kTextHeight), y - kTextHeight / 2, label, kInk, kTextHeight);
  }
}

// The index axis in panel cycles, and below it the same in seconds.
void DrawTimeAxes(raster::Surface* out, const Mapping& m) {
  const Frame& f = m.frame;
  char label[64];
  Range cycles{0, m.xMax, false};
  // A minimum step of 1 keeps the ticks on whole cycles, even when the plot holds only a few
  // values.
  Ticks ticks = TicksFor(cycles, 12, 1);
  for (int k = 0; k < ticks.count; ++k) {
    double i = ticks.At(k);
    int x;
    if (!PixelOf(m.X(i), f.left, f.right, &x)) continue;
    raster::FillRect(out, x, f.top, x + 1, f.bottom, kGrid);
    raster::FillRect(out, x, f.bottom, x + 1, f.bottom + 6, kInk);
    text_builder::TextBuilder text(label, sizeof label);
    FormatTick(&text, i, ticks.step);
    text::Draw(out, x - text::Width(label, kTextHeight) / 2, f.bottom + 8, label, kInk, kTextHeight);
  }
  Range seconds{0, m.xMax / kCyclesPerSecond, false};
  // The smallest step is one cycle, 1/18 s. Each tick is turned back into cycles for X, so 2 s
  // stands exactly under cycle 36.
  Ticks secondTicks = TicksFor(seconds, 12, 1.0 / kCyclesPerSecond);
  for (int k = 0; k < secondTicks.count; ++k) {
    double t = secondTicks.At(k);
    int x;
    if (!PixelOf(m.X(t * kCyclesPerSecond), f.left, f.right, &x)) continue;
    raster::FillRect(out, x, f.bottom + 24, x + 1, f.bottom + 28, kInk);
    text_builder::TextBuilder text(label, sizeof label);
    FormatTick(&text, t, secondTicks.step);
    text.Append(" s");
    text::Draw(out, x - text::Width(label, kTextHeight - 2) / 2, f.bottom + 28, label, kInk, kTextHeight - 2);
  }
}

void DrawAxesAndTexts(raster::Surface* out, const Frame& f, const char* title, const char* yLabel) {
  raster::FillRect(out, f.left - 1, f.top, f.left + 1, f.bottom + 1, kInk);
  raster::FillRect(out, f.left - 1, f.bottom, f.right + 1, f.bottom + 2, kInk);
  if (title != nullptr) text::Draw(out, (kWidth - text::Width(title, 16)) / 2, 12, title, kInk, 16);
  if (yLabel != nullptr) text::Draw(out, 8, 12, yLabel, kInk, kTextHeight);
  const char* xLabel = "panel cycles, and seconds at 18 cycles a second";
  text::Draw(out, f.left + (f.right - f.left - text::Width(xLabel, kTextHeight)) / 2, kHeight - 14, xLabel, kInk,
             kTextHeight);
}

// The values, a single point drawn as a dot; the line may reach a little
// past the frame so that values at the range's ends show whole.
void DrawLines(raster::Surface* out, const Mapping& m, const Series* series, int seriesCount) {
  const Frame& f = m.frame;
  Frame clip{f.left, f.top - 3, f.right + 3, f.bottom + 3};
  for (int s = 0; s < seriesCount; ++s) {
    const double* values = series[s].values;
    uint32_t colour = kLines[s % kColours];
    for (int i = 0; values != nullptr && i < series[s].count; ++i) {
      if (!std::isfinite(values[i])) continue;
      // Each value draws the segment to its right neighbour, so the last of a run needs nothing
      // more, and only a value with no finite neighbour gets a dot. For 1, NaN, 3, 4 that is a dot
      // at 1, a segment from 3 to 4, and nothing further at 4.
      bool joined = i + 1 < series[s].count && std::isfinite(values[i + 1]);
      double x0 = m.X(i), y0 = m.Y(values[i]);
      if (joined) {
        Segment(out, clip, x0, y0, m.X(i + 1), m.Y(values[i + 1]), 2.0, colour);
      } else if (i == 0 || !std::isfinite(values[i - 1])) {
        Segment(out, clip, x0, y0, x0, y0, 3.0, colour);
      }
    }
  }
}

// Top right inside the frame, when there is more than a title's worth.
void DrawLegend(raster::Surface* out, const Frame& f, const Series* series, int seriesCount) {
  if (seriesCount <= 1) return;
  int width = 0;
  for (int s = 0; s < seriesCount; ++s)
    if (series[s].name != nullptr && text::Width(series[s].name, kTextHeight) > width)
      width = text::Width(series[s].name, kTextHeight);
  // Names start 32 pixels into the box and the box stops 8 short of the frame, so of the 44 added
  // here 4 are left as a margin after the widest name.
  int left = f.right - width - 44, top = f.top + 8;
  raster::FillRect(out, left, top, f.right - 8, top + seriesCount * 18 + 8, kWhite);
  for (int s = 0; s < seriesCount; ++s) {
    int y = top + 4 + s * 18;
    raster::FillRect(out, left + 6, y + 8, left + 26, y + 10, kLines[s % kColours]);
    if (series[s].name != nullptr) text::Draw(out, left + 32, y, series[s].name, kInk, kTextHeight);
  }
}

}  // namespace

bool DrawSeries(raster::Surface* out, const char* title, const char* yLabel, const Series* series,
                int seriesCount, double yMin, double yMax, char* note, size_t noteSize) {
  text_builder::TextBuilder notes(note, noteSize);
  *out = raster::MakeSurface(kWidth, kHeight, kWhite);
  if (out->pixels == nullptr) return false;
  // Without series the plot is still drawn, as empty axes over the given or fallback range.
  if (series == nullptr || seriesCount < 0) seriesCount = 0;
  int count = LongestSeries(series, seriesCount);
  Mapping m{PlotFrame(), RangeOf(series, seriesCount, yMin, yMax), count > 1 ? double(count - 1) : 1.0};
  // Set only when the caller's own range was changed; ChooseRange clears the flag for a range
  // taken from the data.
  if (m.range.widened)
    notes.Format("its range %.17g .. %.17g cannot be told apart at that magnitude: drawn as %.12g .. %.12g", yMin,
                 yMax, m.range.low, m.range.high);
  // Back to front: axes cover the ends of the grid lines, the series run over both, and the
  // legend's white box comes last so that no line crosses its names.
  DrawValueGrid(out, m);
  DrawTimeAxes(out, m);
  DrawAxesAndTexts(out, m.frame, title, yLabel);
  DrawLines(out, m, series, seriesCount);
  DrawLegend(out, m.frame, series, seriesCount);
  return true;
}

}  // namespace plot
