// The panel in a real window at the simulator's panel rate until it is
// closed; with live hooks, the live strip beside it and its keys.
#pragma once

#include "host/panel_host/live/live_strip.h"
#include "host/pictures/raster.h"

namespace live_window {

struct WindowPanel {
  int width;
  int height;
  void* context;
  void (*cycle)(void* context);                          // one panel cycle
  void (*draw)(void* context, raster::Surface* canvas);  // the whole panel
  void (*click)(void* context, int x, int y);            // a left click, panel pixels
  const live_strip::Hooks* live;                         // null: the panel alone
};

// Whether a window can open here, and if not, why.
struct WindowResult {
  bool ok;
  char reason[256];
};
// Checked before anything runs: no display, or Wine's null graphics driver.
WindowResult WindowCanOpen();
// Runs the window until it is closed; not ok when it could not open.
WindowResult RunPanelWindow(const WindowPanel& panel);

}  // namespace live_window
