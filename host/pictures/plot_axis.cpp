#include "host/pictures/plot_axis.h"

#include <cmath>
#include <initializer_list>
#include <limits>


namespace plot {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// The nice step at or above raw (positive, finite); raw itself where the
// nice one would pass the largest double.
// (Overflow is tested before multiplying: on x87 the product may be held
// wider than a double, and look finite, until it is stored.)
double NiceAbove(double raw) {
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (power > kLargest / m) return raw;
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  }
  return raw;
}

bool ToldApart(double low, double high) {
  if (!(high > low)) return false;
  double magnitude = std::fmax(std::fabs(low), std::fabs(high));
  return high / 2 - low / 2 >= magnitude * kResolution / 2;
}

Range Widened(double low, double high) {
  double middle = low / 2 + high / 2;
  double magnitude = std::fabs(middle);
  double half = magnitude < 1e9 ? 1.0 : magnitude * kResolution;
  // At the largest doubles the widened end stops there.
  double from = middle < -(kLargest - half) ? -kLargest : middle - half;
  double to = middle > kLargest - half ? kLargest : middle + half;
  return {from, to, true};
}

}  // namespace

Range ChooseRange(double givenLow, double givenHigh, bool anyData, double dataLow, double dataHigh) {
  bool given = givenHigh > givenLow && std::isfinite(givenLow) && std::isfinite(givenHigh);
  if (given) return ToldApart(givenLow, givenHigh) ? Range{givenLow, givenHigh, false} : Widened(givenLow, givenHigh);
  if (!anyData || !std::isfinite(dataLow) || !std::isfinite(dataHigh) || dataHigh < dataLow) return {-1, 1, false};
  if (ToldApart(dataLow, dataHigh)) return {dataLow, dataHigh, false};
  Range r = Widened(dataLow, dataHigh);
  r.widened = false;  // the data's own range: nothing the user asked for was changed
  return r;
}

double Fraction(const Range& range, double v) {
  return (v / 2 - range.low / 2) / (range.high / 2 - range.low / 2);
}

double NiceStep(double span, int parts) {
  if (!(span > 0) || !std::isfinite(span) || parts < 1) return 1.0;
  return NiceAbove(span / parts);
}

Ticks TicksFor(const Range& range, int parts, double minStep) {
  if (parts < 1) parts = 1;
  if (parts > kMaxTicks - 1) parts = kMaxTicks - 1;
  // The span's share in halves, so that it stays finite; past half the
  // largest double the half share itself is the step.
  double halfShare = (range.high / 2 - range.low / 2) / parts;
  double step = 1.0;
  if (halfShare > kLargest / 2) step = halfShare;
  else if (halfShare > 0) step = NiceAbove(halfShare * 2);
  if (minStep > 0 && step < minStep) step = minStep;
  Ticks t{step, 0, 0};
  for (;;) {
    double first = std::ceil(range.low / t.step - 1e-9);
    double last = std::floor(range.high / t.step + 1e-9);
    double count = last - first + 1;
    if (!(count > 0)) return t;  // no multiple inside
    if (count <= kMaxTicks) {
      // The slack at the ends may reach past the largest double: such a
      // tick is left out (tested in halves, so nothing overflows).
      while (count > 0 && first / 2 * t.step < -kLargest / 2) {
        first += 1;
        count -= 1;
      }
      while (count > 0 && (first + count - 1) / 2 * t.step > kLargest / 2) count -= 1;
      t.firstIndex = first;
      t.count = int(count);
      return t;
    }
    // Only with a minStep far below the range, or rounding at its edges; a
    // step near the largest double leaves fewer ticks than the limit.
    if (t.step > kLargest / 10) return t;
    t.step *= 10;
  }
}

void FormatTick(text_builder::TextBuilder* out, double value, double step) {
  if (std::fabs(value) < step * 1e-6) value = 0;
  double magnitude = std::fmax(std::fabs(value), step);
  if (magnitude < 1e12 && step >= 1e-6) {
    int decimals = 0;
    for (double st = step; decimals < 6 && std::fabs(st - std::round(st)) > 1e-9; st *= 10) ++decimals;
    out->Format("%.*f", decimals, value);
    return;
  }
  int digits = int(std::ceil(std::log10(magnitude / step))) + 1;
  if (!(digits >= 1)) digits = 1;
  if (digits > 17) digits = 17;
  out->Format("%.*g", digits, value);
}

}  // namespace plot
