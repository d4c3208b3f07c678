// Pictures of gauges as the host draws them.
//
// A gauge is drawn from its module's own BITMAP resources: the element chain
// bottom layer first, icons by image index, needles turned about their pivot
// by the angle their value callback returned or, with a calibration table,
// towards the interpolated calibration point; black in upper layers is
// transparent where the element's imageFlags say so (bit 0x1: pure black is
// transparent, over the layers below and over the panel art). Values are
// those of the last cycle (sim_host::LastValue).
//
// Every picture of a gauge is drawn here, whatever it is for: snapshots, the
// live window, VC textures, the archive's preview (the window itself is
// host/panel_host/live/window.h). Decoded bitmaps and each
// gauge's scaled picture per size are kept between drawings (picture_cache.h)
// and made again only when what the gauge shows has changed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/pictures/picture_cache.h"
#include "host/pictures/plot.h"
#include "host/pictures/raster.h"
#include "host/simulator/sim_host.h"

namespace render {

// The gauge's own pixel grid: its background bitmap's size. False when the
// bitmap is missing or unreadable.
bool GaugeGrid(HMODULE module, sim_host::AnyGaugeHeader* gauge, int* width, int* height);

// Size at which a gauge is drawn: width 0 means its defaultWidth; height 0
// keeps the background bitmap's aspect.
void GaugeSize(HMODULE module, sim_host::AnyGaugeHeader* gauge, int width, int height,
               int* outWidth, int* outHeight);

// Draws the gauge at (x, y) of the canvas, scaled to width x height (0 as
// above), laid over what the canvas holds by the picture's transparency;
// only the part that lands on the canvas is scaled. False when a bitmap is
// missing or unreadable (FindBadBitmap names it before a run), or when the
// gauge is larger than raster::kMaxGaugeSide a side or its picture cannot be
// made: those are also a warning on stderr that names the gauge and its
// size, once.
// With within, only the canvas pixels of that box are laid (the picture is
// made and kept as for the whole canvas, so they are those of a whole drawing).
bool RenderGauge(HMODULE module, sim_host::AnyGaugeHeader* gauge, raster::Surface* canvas,
                 int x, int y, int width, int height, const raster::Box* within = nullptr);

// What the gauge's picture is drawn from now: each layer's bitmap and a
// needle's angle, by the values of the last cycle. Two equal states at one
// size draw the same pixels, so a frame whose gauges all kept theirs need
// not be drawn. False when a bitmap is missing (state then holds nothing).
bool GaugeState(HMODULE module, sim_host::AnyGaugeHeader* gauge, picture_cache::State* state);

// Frees the kept pictures: at the end of a run, and before the modules
// whose bitmaps they were are unloaded.
void ReleasePictures();

// The first bitmap that the gauge's elements name (every image of an icon
// with a value callback) and that cannot be drawn, with *missing when the
// module lacks it (else it is there but unreadable, why in words when why is
// given); false when every one can be drawn.
bool FindBadBitmap(HMODULE module, sim_host::AnyGaugeHeader* gauge, uint32_t* id, bool* missing,
                   char* why = nullptr, size_t whySize = 0);

// PNG through a well-kept encoder.
bool WritePng(const raster::Surface& canvas, const char* path);
// (png::WriteDrawn: a picture drawn onto a fresh canvas, as PNG, with why it
// failed in words.)

// A plot of series against panel cycles and seconds, as PNG (plot.h); note,
// when given, says how its range was widened (else it is left empty).
bool WriteSeries(const char* path, const char* title, const char* yLabel, const plot::Series* series,
                 int seriesCount, double yMin, double yMax, char* note = nullptr, size_t noteSize = 0);
// One series.
bool WritePlot(const char* path, const char* title, const char* yLabel, const double* values, int count,
               double yMin, double yMax, char* note = nullptr, size_t noteSize = 0);

}  // namespace render
