// A rebuilt module loaded again while the panel runs, as the simulator
// does when a panel is reloaded: every gauge of the module removed, the
// module's deinit, unloaded; the file loaded again, its init, its gauges
// placed anew on the same lines and installed. The variables, the world,
// the other modules stay. Works on the layout alone: the session keeps its
// trace (a row "reload") and its echo around it.
// Used by the live window's R and by the scenario step that replays it.
#pragma once

#include <cstddef>

#include "host/panel_host/panel_layout.h"

namespace panel_host {

// Reloads module m from the file it was loaded from; when its gauges are
// installed, they are removed first and installed again, each call within
// the hook. False, with why in words (as a failed load is reported), when
// it no longer loads: its gauges are then outlines and the rest of the
// panel goes on.
bool ReloadModule(Layout* layout, int module, bool installed, const PlacementHook& hook, char* why, size_t size);

}  // namespace panel_host
