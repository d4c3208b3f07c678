// A line plot of values against their index (panel cycles): axes, grid,
// tick numbers, title and axis labels in a built-in font.
#pragma once

#include "host/panel_host/raster.h"

namespace plot {

constexpr int kWidth = 900;
constexpr int kHeight = 500;

// The plot's picture area, in surface pixels; values are drawn inside it.
struct Frame {
  int left, top, right, bottom;
};
Frame PlotFrame();

// Draws into a new kWidth x kHeight surface (the caller frees it). yMax <= yMin
// takes the range from the values. Values that are not finite break the line.
// False when memory is short.
bool DrawPlot(raster::Surface* out, const char* title, const char* yLabel, const double* values,
              int count, double yMin, double yMax);

// Text in the built-in font with its top-left corner at (x, y).
void DrawText(raster::Surface* surface, int x, int y, const char* text, uint32_t colour);
int TextWidth(const char* text);

// A step of 1, 2 or 5 times a power of ten that cuts span into at most about
// `parts` pieces.
double NiceStep(double span, int parts);

}  // namespace plot
