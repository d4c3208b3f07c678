// The plot's range and ticks against any doubles: a given range and up to
// a few data values from the input's bytes (any bit pattern: NaN, the
// infinities, 1e200, values a few units apart at 1e17). The range must be
// finite with its ends apart, every tick finite, inside it and above the
// one before, never more than kMaxTicks, and every call must end (the
// fuzzer's timeout catches a loop that does not).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/pictures/plot_axis.h"

namespace {

double DoubleAt(const uint8_t* data, size_t size, size_t index) {
  double v = 0;
  if ((index + 1) * 8 <= size) std::memcpy(&v, data + index * 8, 8);
  return v;
}

void CheckTicks(const plot::Range& range, int parts, double minStep) {
  plot::Ticks t = plot::TicksFor(range, parts, minStep);
  if (t.count < 0 || t.count > plot::kMaxTicks) std::abort();
  for (int k = 0; k < t.count; ++k) {
    double v = t.At(k);
    if (!std::isfinite(v)) std::abort();
    double f = plot::Fraction(range, v);
    if (!(f >= -1e-6 && f <= 1 + 1e-6)) std::abort();
    if (k > 0 && !(v > t.At(k - 1))) std::abort();
    char label[64];
    text_builder::TextBuilder text(label, sizeof label);
    plot::FormatTick(&text, v, t.step);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  int parts = 1 + data[0] % 20;
  double low = DoubleAt(data + 1, size - 1, 0), high = DoubleAt(data + 1, size - 1, 1);
  bool any = false;
  double dataLow = 0, dataHigh = 0;
  for (size_t i = 2; i < 10 && (i + 1) * 8 <= size - 1; ++i) {
    double v = DoubleAt(data + 1, size - 1, i);
    if (!std::isfinite(v)) continue;
    if (!any || v < dataLow) dataLow = v;
    if (!any || v > dataHigh) dataHigh = v;
    any = true;
  }
  plot::Range range = plot::ChooseRange(low, high, any, dataLow, dataHigh);
  if (!std::isfinite(range.low) || !std::isfinite(range.high) || !(range.low < range.high)) std::abort();
  CheckTicks(range, parts, 0);
  // The time axes: cycles from 0, with a least step.
  double last = std::fabs(std::fmod(low, 1e6)) + 1;
  CheckTicks(plot::Range{0, last, false}, 12, 1);
  CheckTicks(plot::Range{0, last / 18, false}, 12, 1.0 / 18);
  return 0;
}
