// Pictures of gauges as the host draws them, and the panel window.
//
// A gauge is drawn from its module's own BITMAP resources: the element chain
// bottom layer first, icons by image index, needles turned about their pivot
// by the angle their value callback returned or, with a calibration table,
// towards the interpolated calibration point; black in upper layers is
// transparent. Values are those of the last cycle (test_host::LastValue).
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/testing/test_host.h"

namespace render {

// 0xAARRGGBB pixels, row by row from the top.
struct Canvas {
  int width;
  int height;
  uint32_t* pixels;
};

// A canvas of the given size, cleared to colour; null pixels when out of memory.
Canvas MakeCanvas(int width, int height, uint32_t colour);
void FreeCanvas(Canvas* canvas);

// Size at which a gauge is drawn: width 0 means its defaultWidth; height 0
// keeps the background bitmap's aspect.
void GaugeSize(HMODULE module, test_host::AnyGaugeHeader* gauge, int width, int height,
               int* outWidth, int* outHeight);

// Draws the gauge at (x, y) of the canvas, scaled to width x height (0 as
// above). False when a bitmap is missing or unreadable.
bool RenderGauge(HMODULE module, test_host::AnyGaugeHeader* gauge, Canvas* canvas,
                 int x, int y, int width, int height);

// PNG through a well-kept encoder.
bool WritePng(const Canvas& canvas, const char* path);

// A line plot of values against their index (panel cycles), as PNG.
bool WritePlot(const char* path, const char* title, const char* yLabel,
               const double* values, int count, double yMin, double yMax);

// The panel in a real window at 18 cycles a second until it is closed.
struct WindowPanel {
  int width;
  int height;
  void* context;
  void (*cycle)(void* context);                    // one panel cycle
  void (*draw)(void* context, Canvas* canvas);     // the whole panel
  void (*click)(void* context, int x, int y);      // a left click, panel pixels
};
int RunPanelWindow(const WindowPanel& panel);

}  // namespace render
