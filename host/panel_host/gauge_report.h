// What panel_host prints about a module: its records, and the host-side
// events (key events, sound calls, traps) since the last report.
#pragma once

#include <cstdio>

#include "host/simulator/sim_host.h"

namespace panel_host {

void PrintModule(const char* path, const sim_host::Module& module);
void PrintGauge(sim_host::AnyGaugeHeader* gauge);
// The values each layer's callback returned in the last cycle.
void PrintValues(sim_host::AnyGaugeHeader* gauge);
// Forgets what was reported, after the logs have been cleared.
void ResetReport();
// Key events, sound calls and trapped service calls not yet reported.
void PrintNewEvents();
// A key event hook for sim_host that prints each event as it comes.
void PrintKeyEventNow(uint32_t id, uint32_t value);
void PrintEventTotals();

}  // namespace panel_host
