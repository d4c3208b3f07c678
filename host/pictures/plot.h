// A line plot of series against their index (panel cycles), with the time
// in seconds at the simulator's 18 cycles a second beside it: axes, grid,
// tick numbers, title, axis labels and a legend (text.h).
#pragma once

#include <cstddef>

#include "host/common/panel_constants.h"
#include "host/pictures/plot_axis.h"
#include "host/pictures/raster.h"

namespace plot {

constexpr int kWidth = 900;
constexpr int kHeight = 500;
using panel_constants::kCyclesPerSecond;

// One line of the plot: values against their index.
struct Series {
  const char* name;  // in the legend
  const double* values;
  int count;
};

// The plot's picture area, in surface pixels; values are drawn inside it.
struct Frame {
  int left, top, right, bottom;
};
Frame PlotFrame();

// Draws into a new kWidth x kHeight surface (the caller frees it). yMax <= yMin
// takes the range from the values. Values that are not finite break the line.
// A range whose ends cannot be told apart is widened (plot_axis.h), and then
// note, when given, says so (else it is left empty). False when memory is
// short.
bool DrawSeries(raster::Surface* out, const char* title, const char* yLabel, const Series* series,
                int seriesCount, double yMin, double yMax, char* note = nullptr, size_t noteSize = 0);
// One series, named by the title.
bool DrawPlot(raster::Surface* out, const char* title, const char* yLabel, const double* values,
              int count, double yMin, double yMax, char* note = nullptr, size_t noteSize = 0);

}  // namespace plot
