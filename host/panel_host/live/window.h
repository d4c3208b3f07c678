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
  // The panel on canvas, which holds the last frame's picture: with whole,
  // all of it, and -1; else only when something changed since, the number
  // of boxes (panel pixels, at most most, in changed) outside which nothing
  // did, 0 for nothing at all, -1 for anywhere.
  int (*draw)(void* context, raster::Surface* canvas, bool whole, raster::Box* changed, int most);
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
