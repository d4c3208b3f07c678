// The bench's input files: read whole and parsed, each fault reported with
// its file and line.
#pragma once

#include <cstddef>

#include "host/panel_files/panel_file.h"
#include "host/panel_files/scenario_file.h"
#include "host/panel_host/load_warnings.h"

namespace panel_host {

// The whole file as text in buffer, or null (with a message).
char* ReadText(const char* path, char* buffer, size_t size);
// The panel's warnings go to warnings (null: printed at once).
bool ReadPanel(const char* path, char* buffer, size_t size, panel_file::Panel* panel,
               LoadWarnings* warnings = nullptr);
bool ReadScenario(const char* path, char* buffer, size_t size, scenario_file::Scenario* scenario);

}  // namespace panel_host
