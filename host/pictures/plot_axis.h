// A plot's value range and the ticks of its axes, apart from any drawing so
// that they can be fuzzed: whatever the numbers (huge, a few units apart at
// 1e17, all the same at 1e200, near the largest double), the range is one
// whose ends can be told apart, every intermediate stays finite, and there
// are at most kMaxTicks ticks, each computed from its index.
#pragma once

#include <cstddef>

#include "host/common/text_builder.h"

namespace plot {

inline constexpr int kMaxTicks = 64;
// Ends closer than this part of their magnitude cannot be told apart on the
// axis (nor in its numbers): such a range is widened to it.
inline constexpr double kResolution = 1e-9;

struct Range {
  double low, high;  // low < high, both finite, high - low may overflow: use Fraction
  bool widened;      // the given range was widened (its ends could not be told apart)
};

// The range drawn: the given one (givenLow < givenHigh, both finite), else
// that of the data (dataLow .. dataHigh, when any); either widened about its
// middle when its ends cannot be told apart: by 1 each way below a
// magnitude of 1e9, else by kResolution of the magnitude.
Range ChooseRange(double givenLow, double givenHigh, bool anyData, double dataLow, double dataHigh);

// Where v lies in the range: 0 at low, 1 at high; computed in halves so that
// a range across the whole of the doubles does not overflow.
double Fraction(const Range& range, double v);

// A step of 1, 2 or 5 times a power of ten that cuts span into at most about
// `parts` pieces; 1 for a span that is not positive and finite.
double NiceStep(double span, int parts);

// The ticks of low .. high: multiples of a nice step (at least minStep when
// that is positive), about `parts` of them and never more than kMaxTicks.
struct Ticks {
  double step;
  double firstIndex;  // the first tick is firstIndex * step
  int count;
  double At(int i) const { return (firstIndex + i) * step; }
};
Ticks TicksFor(const Range& range, int parts, double minStep);

// A tick's number as text: as many decimals as the step needs and no "-0";
// at magnitudes past 1e12, or steps below 1e-6, in exponent form with the
// digits that set neighbouring ticks apart.
// Appended to out.
void FormatTick(text_builder::TextBuilder* out, double value, double step);

}  // namespace plot
