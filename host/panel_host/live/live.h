// The live window: after the scenario, the panel and the live strip in a
// real window (live_window::RunPanelWindow). The simulator's clock runs, the
// user's clicks, entries and snapshots go into the trace as steps would,
// and OUT\live.txt holds the scenario followed by what the user did, in the
// scenario vocabulary, so that the session can be replayed.
#pragma once

#include "host/panel_host/session.h"
#include "host/panel_host/live/window.h"

namespace panel_host {

// panel: the layout's, which edit mode moves. picture: the window shown
// (the layout's picture index). scenarioPath: the file that ran first,
// copied to the head of live.txt (null: none). Not ok, with why, when the
// window could not open.
live_window::WindowResult RunLive(Session* session, panel_file::Panel* panel, int picture, const char* scenarioPath);

}  // namespace panel_host
