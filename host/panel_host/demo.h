// The scripted runs of panel_host --demo.
#pragma once

namespace panel_host {

// For each SCENARIOS\Module.txt whose GAUGES\Module.gau exists: the module's
// gauges and the scenario's run.
int RunDemo(const char* gauges, const char* scenarios);

}  // namespace panel_host
