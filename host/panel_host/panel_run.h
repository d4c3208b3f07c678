// panel_host --panel: a gauge developer's bench. Loads the modules that a
// panel configuration names from a gauges folder (one service table for
// all), places their gauges, and runs a scenario on them, optionally with
// the offset server on a thread of its own; writes a per-cycle trace, the
// scenario's snapshots and plots into an output folder.
#pragma once

#include <cstdio>

namespace panel_host {

void PrintPanelUsage(FILE* out);

// argv[0] is the program; the options follow (see the usage text).
int RunPanel(int argc, char** argv);

}  // namespace panel_host
