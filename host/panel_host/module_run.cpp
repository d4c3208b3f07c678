/*
 * Runs a single module without a panel file, by building a panel of one window in memory from the
 * gauges the module exports. That panel goes through the same layout and session as a real one, so
 * the steps act on it as on any panel. RunModule owns the memory, and RunWith does the work and
 * may return early, leaving the cleanup to its caller.
 */
#include "host/panel_host/module_run.h"

#include <cstdio>
#include <new>

#include "host/panel_host/gauge_report.h"
#include "host/panel_host/session.h"

namespace panel_host {

namespace {

// Kept in one piece because the session points to the layout beside it, so a Run must not be moved
// or copied once set up.
struct Run {
  panel_file::Panel panel;
  Layout layout;
  Session session;
};

// One window, every gauge of the module side by side, in its own order.
bool PlaceEveryGauge(const char* path, Run* run) {
  // The module is opened first, since its gauges decide what the panel holds. The word "module"
  // stands for its name both in the layout and in each placement, which ties the two together.
  char error[400];
  if (!sim_host::OpenModule(path, &run->layout.modules[0], error, sizeof error)) {
    std::fprintf(stderr, "panel_host: %s\n", error);
    return false;
  }
  std::snprintf(run->layout.moduleNames[0], sizeof run->layout.moduleNames[0], "module");
  run->layout.moduleCount = 1;
  const sim_host::Module& module = run->layout.modules[0].module;
  panel_file::Panel& panel = run->panel;
  panel.windowCount = 1;
  panel.windows[0] = {};
  std::snprintf(panel.windows[0].name, sizeof panel.windows[0].name, "Window00");
  panel.windows[0].background = panel_file::kDefaultBackground;
  int count = sim_host::GaugeCount(module);
  // Gauges past the room for placements are left out of the panel.
  if (count > panel_file::kMaxPlacements) count = panel_file::kMaxPlacements;
  int x = 0;
  for (int i = 0; i < count; ++i) {
    sim_host::AnyGaugeHeader* gauge = sim_host::GaugeAt(module, i);
    panel_file::Placement& p = panel.placements[panel.placementCount++];
    p = {};
    std::snprintf(p.module, sizeof p.module, "module");
    std::snprintf(p.gauge, sizeof p.gauge, "%s", gauge->gaugeName);
    p.x = x;
    p.key = i;
    // Each gauge starts where the one before it ends. A width of zero or less, or of 4096 and
    // more, counts as 32: default widths 120, 0 and 60 give x = 0, 120 and 152.
    x += gauge->defaultWidth > 0 && gauge->defaultWidth < 4096 ? int(gauge->defaultWidth) : 32;
  }
  Sources sources = {path, ".", nullptr, 0, path};
  return LoadLayout(panel, sources, &run->layout);
}

int RunWith(Run* run, const char* path, scenario_file::Scenario* steps, const char* origin) {
  if (!PlaceEveryGauge(path, run)) return 2;
  Session& session = run->session;
  // The steps arrive already parsed, so origin goes where the path of a scenario file would.
  session.options = {.scenarioPath = origin, .outDir = ".", .server = false, .echo = true, .lateInstall = true,
                     .progressMs = -1, .serverLog = nullptr};
  session.layout = &run->layout;
  session.scenario = steps;
  // Both checks come before the session starts, so a refusal returns 2 with nothing to end.
  if (!ClaimInput(&session, "the module", path) || !CheckSession(&session)) return 2;

  const sim_host::Module& module = run->layout.modules[0].module;
  PrintModule(path, module);
  StartSession(&session);
  for (int i = 0; i < run->panel.placementCount; ++i) PrintGauge(run->layout.placed[i].gauge);
  // The session is ended before the totals and the exit status are taken, and it is ended whatever
  // status the steps gave.
  int status = RunSteps(&session);
  EndSession(&session);
  PrintEventTotals();
  if (session.expectHeld + session.expectFailed > 0)
    std::printf("expectations: %d held, %d failed\n", session.expectHeld, session.expectFailed);
  return ExitStatus(session, status);
}

}  // namespace

int RunModule(const char* path, scenario_file::Scenario* steps, const char* origin) {
  // The braces zero everything, which the building relies on: placementCount is raised from 0 and
  // never set.
  Run* run = new (std::nothrow) Run{};
  if (run == nullptr) return 2;
  int status = RunWith(run, path, steps, origin);
  // Reached also when the module did not open or a check refused it. The layout is closed before
  // the memory that holds it is freed.
  CloseLayout(&run->layout);
  delete run;
  return status;
}

}  // namespace panel_host
