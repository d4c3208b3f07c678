// panel_host --demo: a short run of each module found in a gauges folder,
// written as the same steps a user would give on the command line.
#include "host/panel_host/panel_demo.h"

#include <windows.h>

#include <cstdio>

namespace {

// Each script is a flat list of strings, an option followed by its arguments, laid out as argv
// would hold them. kModules pairs the scripts with module file names, and RunDemo passes those
// found in the folder to RunModule one after another. Order matters within a script: here 557
// starts at 12*3600 + 30*60 + 15 = 45015, and the later advances of 600 and 900 add up to the 25
// minutes.
const char* const kClockSteps[] = {
    "--say", "Clock at 12:30:15: variable 557 = 45015 (time of day), 5 = 15 (seconds)",
    "--say", "layers: 3 upper state window, 4-5 lower sub-dial, 6-7 upper sub-dial, 8 hour, 9 minute, 10 second",
    "--set", "557=45015", "--set", "5=15",
    "--cycles", "2", "--print", "Clock",
    "--say", "left button: the upper stopwatch runs; 25 minutes pass (the sub-dial hands follow",
    "--say", "the main hands' values of the cycle before, so they show the time one cycle late)",
    "--click", "Clock", "10", "130", "--cycles", "1",
    "--advance", "557=600", "--cycles", "1",
    "--advance", "557=900", "--cycles", "2", "--print", "Clock",
    "--say", "left button: hold; 10 more minutes pass, the stopwatch stays at 25 minutes",
    "--click", "Clock", "10", "130",
    "--advance", "557=600", "--cycles", "2", "--print", "Clock",
    "--say", "left button: reset",
    "--click", "Clock", "10", "130", "--cycles", "1", "--print", "Clock",
};

const char* const kEventSoundSteps[] = {
    "--say", "variable 400 set for three cycles: the first fires the start-up key event 65927 and arms",
    "--say", "trigger 1; each of the next two plays Sound\\qdx1.wav and fires 65927",
    "--set", "400=1", "--cycles", "1", "--cycles", "1", "--cycles", "1",
    "--say", "variable 400 back to 0: nothing more",
    "--set", "400=0", "--cycles", "1",
};

const char* const kApuSteps[] = {
    "--say", "two cycles with the panel switched off (no offset server runs here)",
    "--cycles", "2", "--print", "RI",
};

struct DemoModule {
  const char* file;
  const char* const* steps;
  // Counts strings, not steps: kApuSteps has three steps but a count of 6.
  int stepCount;
};

// Taking the array by reference lets N be deduced, so the count follows the script when strings
// are added.
template <int N>
constexpr DemoModule Demo(const char* file, const char* const (&steps)[N]) {
  return {file, steps, N};
}

const DemoModule kModules[] = {
    Demo("Karvo_Clock.gau", kClockSteps),
    Demo("Orvane.gau", kEventSoundSteps),
    Demo("ZK8_N1_APU.gau", kApuSteps),
};

}  // namespace

int RunDemo(const char* dir) {
  int status = 0;
  for (const DemoModule& demo : kModules) {
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s\\%s", dir, demo.file);
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) continue;  // not built (yet)
    std::printf("==== %s\n", demo.file);
    // Flushed so the heading comes out before anything RunModule writes to stderr.
    std::fflush(stdout);
    int result = RunModule(path, demo.stepCount, const_cast<char**>(demo.steps));
    // A failing module does not stop the later ones; the last nonzero result is returned, and 0 if
    // no module is present.
    if (result != 0) status = result;
    std::printf("\n");
  }
  return status;
}
