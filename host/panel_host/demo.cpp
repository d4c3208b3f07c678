// panel_host --demo: a short run of each module that has a demo scenario,
// SCENARIOS\Module.txt run on GAUGES\Module.gau, in the order of the names.
#include "host/panel_host/demo.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/panel_host/input_text.h"
#include "host/panel_host/module_run.h"

namespace panel_host {

namespace {

// Files found past this number are skipped by ListDemos.
constexpr int kMaxDemos = 32;

// The buffers are shared by all demos of a run: each scenario read replaces the text and steps of
// the one before, so a module's run has to end before the next file is read.
struct Demos {
  char names[kMaxDemos][MAX_PATH];  // Module, from Module.txt
  int count;
  scenario_file::Scenario steps;
  char text[1 << 16];
};

// qsort passes the address of a whole row of names, which is also the address of its text.
int ByName(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

bool ListDemos(const char* scenarios, Demos* demos) {
  char pattern[MAX_PATH];
  std::snprintf(pattern, sizeof pattern, "%s\\*.txt", scenarios);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "panel_host: no demo scenario (*.txt) in %s\n", scenarios);
    return false;
  }
  do {
    size_t length = std::strlen(found.cFileName);
    // In a do-while, continue goes to the FindNextFileA test, so the search still moves on. ".txt"
    // alone is four characters, so a shorter length than five leaves no name.
    if (demos->count == kMaxDemos || length < 5) continue;
    // Cuts the four characters of the extension: "Fuel.txt" is 8 long, so 4 are kept, "Fuel".
    std::snprintf(demos->names[demos->count++], MAX_PATH, "%.*s", int(length - 4), found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::qsort(demos->names, size_t(demos->count), sizeof demos->names[0], ByName);
  return true;
}

}  // namespace

int RunDemo(const char* gauges, const char* scenarios) {
  static Demos demos;
  // demos is static and keeps its contents between calls, and ListDemos appends.
  demos.count = 0;
  if (!ListDemos(scenarios, &demos)) return 2;
  int status = 0;
  for (int i = 0; i < demos.count; ++i) {
    const char* name = demos.names[i];
    char module[MAX_PATH], scenario[MAX_PATH];
    std::snprintf(module, sizeof module, "%s\\%s.gau", gauges, name);
    std::snprintf(scenario, sizeof scenario, "%s\\%s.txt", scenarios, name);
    if (GetFileAttributesA(module) == INVALID_FILE_ATTRIBUTES) continue;  // not built (yet)
    if (!ReadScenario(scenario, demos.text, sizeof demos.text, &demos.steps)) return 2;
    std::printf("==== %s.gau\n", name);
    std::fflush(stdout);
    int result = RunModule(module, &demos.steps, scenario);
    // A failing run does not stop the later demos, and the last result that is not 0 is returned.
    if (result != 0) status = result;
    std::printf("\n");
  }
  return status;
}

}  // namespace panel_host
