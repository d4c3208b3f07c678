// A panel laid out: the modules its file names, loaded through the one
// loader, every placed gauge found in them, and where each is drawn (the
// windows one below the other). All of it before any module is initialised.
#pragma once

#include <windows.h>

#include "host/panel_files/panel_file.h"
#include "host/pictures/raster.h"
#include "host/testing/module_loader.h"

namespace bench {

inline constexpr int kMaxModules = 8;

struct Placed {
  int module;  // index into Layout::modules
  test_host::AnyGaugeHeader* gauge;
  bool first;                     // first placement of this gauge: installed and cycled
  int left, top;                  // on the whole panel
  int width, height;              // as drawn
  int gridWidth, gridHeight;      // background bitmap: the gauge's own pixels
};

struct Layout {
  const panel_file::Panel* panel;
  const char* panelPath;  // for messages
  char moduleNames[kMaxModules][panel_file::kNameSize];
  test_host::LoadedModule modules[kMaxModules];
  int moduleCount;
  Placed placed[panel_file::kMaxPlacements];
  int windowTop[panel_file::kMaxWindows];
  int windowWidth[panel_file::kMaxWindows];
  int windowHeight[panel_file::kMaxWindows];
  int width, height;  // the whole panel
};

// Loads DIR\Module.gau for each module the panel names (modulePath instead,
// when given, for a panel of one module), finds every placed gauge and lays
// the panel out. False with the panel file's line and the fault.
bool LoadLayout(const panel_file::Panel& panel, const char* panelPath, const char* gaugesDir,
                const char* modulePath, Layout* layout);
// Unloads the modules.
void CloseLayout(Layout* layout);

// The placement a scenario names: "Gauge" (unique on the panel) or
// "Module!Gauge". -1 when absent, -2 when ambiguous.
int FindPlacement(const Layout& layout, const char* name);

// The whole panel as drawn now (the values of the last cycle).
void DrawPanel(const Layout& layout, raster::Surface* canvas);
// The top-most placement under panel pixel (x, y), with the point in the
// gauge's own pixels; -1 when none.
int PlacementAt(const Layout& layout, int x, int y, int* gaugeX, int* gaugeY);

}  // namespace bench
