// panel_host MODULE.gau [STEP...]: one module, every gauge of it, driven by
// steps (from the command line, or a demo's scenario) and reported as it
// goes: its records, installs, cycles, key events, sound calls and traps.
#pragma once

#include "host/panel_files/scenario_file.h"

namespace panel_host {

// origin names the steps in messages ("command line"). Exit status: 0, 1
// when an expectation failed, a click met no mouse area or the module
// called a trapped service, 2 for a module that does not load or a step
// that names no gauge of it.
int RunModule(const char* path, scenario_file::Scenario* steps, const char* origin);

}  // namespace panel_host
