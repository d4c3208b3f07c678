#include "host/pictures/plot.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "frame/numeric.h"
#include "host/pictures/text.h"

namespace plot {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF202020u;
constexpr uint32_t kGrid = 0xFFDDDDDDu;
// Line colours in series order; the first is the plot's own blue.
constexpr uint32_t kLines[] = {0xFF1F5FBFu, 0xFFD0581Cu, 0xFF2E9A3Eu, 0xFF9B3FB5u, 0xFFB8A010u, 0xFF505050u};
constexpr int kTextHeight = 14;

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

void FillRect(raster::Surface* s, int x0, int y0, int x1, int y1, uint32_t colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Blend(s, x, y, colour, 1.0);
}

// An anti-aliased segment `thickness` pixels wide, clipped to the frame.
void Segment(raster::Surface* s, const Frame& clip, double x0, double y0, double x1, double y1,
             double thickness, uint32_t colour) {
  double half = thickness / 2;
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
      double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
      t = std::fmax(0.0, std::fmin(1.0, t));
      double ex = px - t * dx, ey = py - t * dy;
      double distance = std::sqrt(ex * ex + ey * ey);
      Blend(s, x, y, colour, half + 0.5 - distance);
    }
  }
}

void FormatTick(char* buffer, size_t size, double value, double step) {
  // As many decimals as the step needs, and no "-0".
  int decimals = 0;
  for (double st = step; decimals < 6 && std::fabs(st - std::round(st)) > 1e-9; st *= 10) ++decimals;
  if (std::fabs(value) < step * 1e-6) value = 0;
  std::snprintf(buffer, size, "%.*f", decimals, value);
}

}  // namespace

Frame PlotFrame() { return {80, 44, kWidth - 24, kHeight - 56}; }

double NiceStep(double span, int parts) {
  if (!(span > 0) || !std::isfinite(span) || parts < 1) return 1.0;
  double raw = span / parts;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  return 10 * power;
}

bool DrawPlot(raster::Surface* out, const char* title, const char* yLabel, const double* values,
              int count, double yMin, double yMax) {
  Series one{title, values, count};
  return DrawSeries(out, title, yLabel, &one, 1, yMin, yMax);
}

bool DrawSeries(raster::Surface* out, const char* title, const char* yLabel, const Series* series,
                int seriesCount, double yMin, double yMax) {
  *out = raster::MakeSurface(kWidth, kHeight, kWhite);
  if (out->pixels == nullptr) return false;
  if (series == nullptr || seriesCount < 0) seriesCount = 0;
  int count = 0;
  for (int s = 0; s < seriesCount; ++s)
    if (series[s].values != nullptr && series[s].count > count) count = series[s].count;
  if (!(yMax > yMin) || !std::isfinite(yMin) || !std::isfinite(yMax)) {
    yMin = 0;
    yMax = 0;
    bool any = false;
    for (int s = 0; s < seriesCount; ++s)
      for (int i = 0; series[s].values != nullptr && i < series[s].count; ++i) {
        double v = series[s].values[i];
        if (!std::isfinite(v)) continue;
        if (!any || v < yMin) yMin = v;
        if (!any || v > yMax) yMax = v;
        any = true;
      }
    if (!(yMax > yMin)) { yMin -= 1; yMax += 1; }
  }
  const Frame f = PlotFrame();
  const double plotW = f.right - f.left, plotH = f.bottom - f.top;
  const double xMax = count > 1 ? count - 1 : 1;
  auto toX = [&](double i) { return f.left + i / xMax * plotW; };
  auto toY = [&](double v) { return f.bottom - (v - yMin) / (yMax - yMin) * plotH; };
  char label[64];

  // Grid and tick numbers.
  double yStep = NiceStep(yMax - yMin, 10);
  for (double v = std::ceil(yMin / yStep - 1e-9) * yStep; v <= yMax + yStep * 1e-9; v += yStep) {
    int y = TruncateToInt32(std::floor(toY(v)));
    FillRect(out, f.left, y, f.right + 1, y + 1, kGrid);
    FillRect(out, f.left - 5, y, f.left, y + 1, kInk);
    FormatTick(label, sizeof label, v, yStep);
    text::Draw(out, f.left - 8 - text::Width(label, kTextHeight), y - kTextHeight / 2, label, kInk, kTextHeight);
  }
  double xStep = NiceStep(xMax, 12);
  if (xStep < 1) xStep = 1;
  for (double i = 0; i <= xMax + 1e-9; i += xStep) {
    int x = TruncateToInt32(std::floor(toX(i)));
    FillRect(out, x, f.top, x + 1, f.bottom, kGrid);
    FillRect(out, x, f.bottom, x + 1, f.bottom + 6, kInk);
    FormatTick(label, sizeof label, i, xStep);
    text::Draw(out, x - text::Width(label, kTextHeight) / 2, f.bottom + 8, label, kInk, kTextHeight);
  }
  // The same axis in seconds, its ticks below the cycles' ones.
  double seconds = xMax / kCyclesPerSecond;
  double sStep = NiceStep(seconds, 12);
  if (sStep * kCyclesPerSecond < 1) sStep = 1.0 / kCyclesPerSecond;
  for (double t = 0; t <= seconds + 1e-9; t += sStep) {
    int x = TruncateToInt32(std::floor(toX(t * kCyclesPerSecond)));
    FillRect(out, x, f.bottom + 24, x + 1, f.bottom + 28, kInk);
    FormatTick(label, sizeof label, t, sStep);
    std::snprintf(label + std::strlen(label), sizeof label - std::strlen(label), " s");
    text::Draw(out, x - text::Width(label, kTextHeight - 2) / 2, f.bottom + 28, label, kInk, kTextHeight - 2);
  }

  // Axes.
  FillRect(out, f.left - 1, f.top, f.left + 1, f.bottom + 1, kInk);
  FillRect(out, f.left - 1, f.bottom, f.right + 1, f.bottom + 2, kInk);

  // Texts.
  if (title != nullptr) text::Draw(out, (kWidth - text::Width(title, 16)) / 2, 12, title, kInk, 16);
  if (yLabel != nullptr) text::Draw(out, 8, 12, yLabel, kInk, kTextHeight);
  const char* xLabel = "panel cycles, and seconds at 18 cycles a second";
  text::Draw(out, f.left + (f.right - f.left - text::Width(xLabel, kTextHeight)) / 2, kHeight - 14, xLabel, kInk,
             kTextHeight);

  // The values, a single point drawn as a dot; the line may reach a little
  // past the frame so that values at the range's ends show whole.
  Frame clip{f.left, f.top - 3, f.right + 3, f.bottom + 3};
  constexpr int kColours = int(sizeof kLines / sizeof kLines[0]);
  for (int s = 0; s < seriesCount; ++s) {
    const double* values = series[s].values;
    uint32_t colour = kLines[s % kColours];
    for (int i = 0; values != nullptr && i < series[s].count; ++i) {
      if (!std::isfinite(values[i])) continue;
      bool joined = i + 1 < series[s].count && std::isfinite(values[i + 1]);
      double x0 = toX(i), y0 = toY(values[i]);
      if (joined) {
        Segment(out, clip, x0, y0, toX(i + 1), toY(values[i + 1]), 2.0, colour);
      } else if (i == 0 || !std::isfinite(values[i - 1])) {
        Segment(out, clip, x0, y0, x0, y0, 3.0, colour);
      }
    }
  }

  // The legend, top right inside the frame, when there is more than a title's worth.
  if (seriesCount > 1) {
    int width = 0;
    for (int s = 0; s < seriesCount; ++s)
      if (series[s].name != nullptr && text::Width(series[s].name, kTextHeight) > width)
        width = text::Width(series[s].name, kTextHeight);
    int left = f.right - width - 44, top = f.top + 8;
    FillRect(out, left, top, f.right - 8, top + seriesCount * 18 + 8, kWhite);
    for (int s = 0; s < seriesCount; ++s) {
      int y = top + 4 + s * 18;
      FillRect(out, left + 6, y + 8, left + 26, y + 10, kLines[s % kColours]);
      if (series[s].name != nullptr) text::Draw(out, left + 32, y, series[s].name, kInk, kTextHeight);
    }
  }
  return true;
}

}  // namespace plot
