// A rebuilt module loaded again while the panel runs, as the simulator
// does when a panel is reloaded: every gauge of the module removed, the
// module's deinit, unloaded; the file loaded again, its init, its gauges
// found for the same placements and installed. The variables, the world,
// the other modules and the trace stay; the trace gets a row "reload".
// Used by the live window's R and by the scenario step that replays it.
#pragma once

#include <cstddef>

#include "host/panel_host/session.h"

namespace panel_host {

// The layout's index of the module of that name (no case), or -1.
int ModuleNamed(const Layout& layout, const char* name);

// Reloads module m from the file it was loaded from. False, with why in
// words (as a failed load is reported), when it no longer loads: its
// gauges are then outlines and the rest of the panel goes on.
bool ReloadModule(Session* session, int module, char* why, size_t size);

}  // namespace panel_host
