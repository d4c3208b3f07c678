// panel_host --demo: a short run of each module found in a gauges folder,
// written as the scenario lines a user would give.
#include "host/panel_host/demo.h"

#include <windows.h>

#include <cstdio>

#include "host/panel_host/module_run.h"

namespace bench {

namespace {

const char kClockSteps[] =
    "say Clock at 12:30:15: variable 557 = 45015 (time of day), 5 = 15 (seconds)\n"
    "say layers: 3 upper state window, 4-5 lower sub-dial, 6-7 upper sub-dial, 8 hour, 9 minute, 10 second\n"
    "set 557 45015\n"
    "set 5 15\n"
    "cycles 2\n"
    "print Clock\n"
    "say left button: the upper stopwatch runs; 25 minutes pass (the sub-dial hands follow\n"
    "say the main hands' values of the cycle before, so they show the time one cycle late)\n"
    "click Clock 10 130\n"
    "cycles 1\n"
    "advance 557 600\n"
    "cycles 1\n"
    "advance 557 900\n"
    "cycles 2\n"
    "print Clock\n"
    "say left button: hold; 10 more minutes pass, the stopwatch stays at 25 minutes\n"
    "click Clock 10 130\n"
    "advance 557 600\n"
    "cycles 2\n"
    "print Clock\n"
    "say left button: reset\n"
    "click Clock 10 130\n"
    "cycles 1\n"
    "print Clock\n";

const char kEventSoundSteps[] =
    "say variable 400 set for three cycles: the first fires the start-up key event 65927 and arms\n"
    "say trigger 1; each of the next two plays Sound\\qdx1.wav and fires 65927\n"
    "set 400 1\n"
    "cycles 1\n"
    "cycles 1\n"
    "cycles 1\n"
    "say variable 400 back to 0: nothing more\n"
    "set 400 0\n"
    "cycles 1\n";

const char kApuSteps[] =
    "say two cycles with the panel switched off (no offset server runs here)\n"
    "cycles 2\n"
    "print RI\n";

struct DemoModule {
  const char* file;
  const char* steps;
};

const DemoModule kModules[] = {
    {"Karvo_Clock.gau", kClockSteps},
    {"Orvane.gau", kEventSoundSteps},
    {"ZK8_N1_APU.gau", kApuSteps},
};

scenario_file::Scenario steps;  // large: not on the stack

}  // namespace

int RunDemo(const char* dir) {
  int status = 0;
  for (const DemoModule& demo : kModules) {
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s\\%s", dir, demo.file);
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) continue;  // not built (yet)
    scenario_file::Error error;
    if (!scenario_file::Parse(demo.steps, &steps, &error)) {
      std::fprintf(stderr, "panel_host: demo of %s:%d: %s\n", demo.file, error.line, error.message);
      return 2;
    }
    std::printf("==== %s\n", demo.file);
    std::fflush(stdout);
    int result = RunModule(path, steps, demo.file);
    if (result != 0) status = result;
    std::printf("\n");
  }
  return status;
}

}  // namespace bench
