// panel_host.exe: a small stand-in of the simulator's panel host. It loads
// one gauge module as the host does, installs its gauges, runs the steps
// given on the command line (variables, cycles, clicks) and reports what
// the module did: values, key events, sound calls. See --help.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/panel_host/gauge_report.h"
#include "host/panel_host/panel_bench.h"
#include "host/panel_host/panel_demo.h"
#include "host/testing/sound_double.h"
#include "host/testing/test_host.h"

using test_host::AnyGaugeHeader;

namespace {

// main picks one of three modes: RunBench for a panel, RunDemo for the scripted runs, or RunModule
// for a single module. RunModule loads the library, resets the test doubles, calls moduleInit,
// collects the gauges in a Panel and feeds the steps one by one to RunStep. The Panel carries the
// state between steps, above all whether the gauges are installed yet, which the first step that
// needs them brings about. Teardown runs in the reverse order: gauges, moduleDeinit, library. The
// exit code is 0 for a good run, 1 if service calls were trapped and 2 for a usage, load or step
// error.
const char kUsage[] =
    "usage: panel_host.exe MODULE.gau [STEP...]\n"
    "       panel_host.exe --demo GAUGES_DIR\n"
    "       panel_host.exe --panel PANEL.cfg --gauges DIR [--scenario FILE] ...\n"
    "                      (a panel of several modules: --panel alone for its usage)\n"
    "\n"
    "Loads MODULE.gau, fills its ImportTable, calls moduleInit, prints every\n"
    "gauge's records, installs every gauge (services 2 and 3), runs the steps\n"
    "in order, then removes the gauges (12), calls moduleDeinit and unloads.\n"
    "Key events, sound calls and trapped service calls are printed after the\n"
    "step that caused them. Steps before the first --cycles, --click, --print\n"
    "or --service act before installation.\n"
    "\n"
    "Steps:\n"
    "  --set ID=VALUE          simulator variable ID (decimal or 0x..) = VALUE\n"
    "  --advance ID=DELTA      add DELTA to variable ID\n"
    "  --cycles N              N panel cycles: each gauge gets service 6, then\n"
    "                          every value callback, sourceVariable refreshed\n"
    "  --print GAUGE           the values of GAUGE's layers in the last cycle\n"
    "  --click GAUGE X Y       a left click at gauge pixel (X, Y)\n"
    "  --service GAUGE CODE    send GAUGE's callback the service CODE\n"
    "  --load-result PATH=R    later SoundLoad calls of PATH return R\n"
    "  --play-result PATH=R    later SoundPlay calls of PATH's sound return R\n"
    "  --sound-ended PATH      the sound of PATH stops playing\n"
    "  --say TEXT              print TEXT\n"
    "\n"
    "Example:\n"
    "  panel_host.exe Z:/path/Karvo_Clock.gau --set 557=45000 --set 5=15 \\\n"
    "      --cycles 1 --print Clock --click Clock 10 130 --cycles 1 --print Clock\n"
    "\n"
    "FSSound.dll beside panel_host.exe only keeps books; with FSSOUND_PLAY=1\n"
    "it also plays the WAV files it loads.\n";

constexpr int kMaxGauges = 64;

// State of one RunModule call. Only the first gaugeCount entries of gauges are filled, and they
// are valid only while the library stays loaded.
struct Panel {
  test_host::Module module;
  AnyGaugeHeader* gauges[kMaxGauges];
  int gaugeCount;
  int cycleCount;
  bool installed;
};

// Steps listed here leave the gauges uninstalled, so variables and sound results can be prepared
// first. Any other step name makes RunStep install them.
bool IsSetupStep(const char* step) {
  const char* setup[] = {"--set", "--advance", "--load-result", "--play-result", "--sound-ended", "--say"};
  for (const char* name : setup)
    if (std::strcmp(step, name) == 0) return true;
  return false;
}

// Number of strings that follow the step name. An unknown name counts as taking one; RunStep is
// what rejects it.
int ArgumentsOf(const char* step) {
  if (std::strcmp(step, "--click") == 0) return 3;
  if (std::strcmp(step, "--service") == 0) return 2;
  return 1;
}

// Must run once per Panel: the installed flag set at the end keeps RunStep and RunModule from
// calling it again.
void Install(Panel& panel) {
  for (int i = 0; i < panel.gaugeCount; ++i) {
    std::printf("install \"%s\"\n", panel.gauges[i]->gaugeName);
    test_host::Install(panel.gauges[i]);
    PrintNewEvents();
  }
  panel.installed = true;
}

// Reports a missing name itself; callers return false on null, which ends the run with status 2.
AnyGaugeHeader* FindGauge(const Panel& panel, const char* name) {
  AnyGaugeHeader* gauge = test_host::FindGauge(panel.module, name);
  if (gauge == nullptr) std::fprintf(stderr, "panel_host: no gauge \"%s\" in this module\n", name);
  return gauge;
}

// "ID=VALUE" -> id, value text. False if malformed.
bool SplitAssignment(const char* text, uint32_t* id, double* value) {
  // Base 0 accepts 0x as well as decimal. For "557=45015" the parse stops at '=', giving id 557,
  // and the rest must be a complete number: "557=" and "557=1x" both fail. The outputs may have
  // been written even when the result is false.
  char* end = nullptr;
  *id = static_cast<uint32_t>(std::strtoul(text, &end, 0));
  if (end == text || *end != '=') return false;
  const char* number = end + 1;
  *value = std::strtod(number, &end);
  return end != number && *end == '\0';
}

// "PATH=R" -> path (copied), result.
bool SplitSoundResult(const char* text, char* path, size_t size, int32_t* result) {
  // The last '=' separates the result, so the path may itself contain one: "a=b.wav=3" gives
  // "a=b.wav" and 3. The length must stay below size to leave room for the terminator.
  const char* equals = std::strrchr(text, '=');
  if (equals == nullptr || equals == text || static_cast<size_t>(equals - text) >= size) return false;
  std::memcpy(path, text, equals - text);
  path[equals - text] = '\0';
  char* end = nullptr;
  *result = static_cast<int32_t>(std::strtol(equals + 1, &end, 0));
  return end != equals + 1 && *end == '\0';
}

// Runs one step; false on a malformed step.
bool RunStep(Panel& panel, const char* step, char** args) {
  if (!panel.installed && !IsSetupStep(step)) Install(panel);
  uint32_t id = 0;
  double value = 0;
  char path[256];
  int32_t result = 0;
  if (std::strcmp(step, "--set") == 0 || std::strcmp(step, "--advance") == 0) {
    if (!SplitAssignment(args[0], &id, &value)) return false;
    // The character after the dashes tells the two steps apart. An advance of 600 on a variable at
    // 45015 stores 45615.
    if (step[2] == 'a') value += test_host::Variable(id);
    test_host::SetVariable(id, value);
  } else if (std::strcmp(step, "--cycles") == 0) {
    int count = std::atoi(args[0]);
    // atoi gives 0 for text that is not a number, so this rejects that along with zero and
    // negative counts.
    if (count <= 0) return false;
    for (int cycle = 0; cycle < count; ++cycle) {
      // The count lives in the Panel, so numbering goes on across steps: "--cycles 2" then
      // "--cycles 1" prints 1, 2, 3.
      std::printf("cycle %d\n", ++panel.cycleCount);
      for (int i = 0; i < panel.gaugeCount; ++i) test_host::Cycle(panel.gauges[i]);
      PrintNewEvents();
    }
  } else if (std::strcmp(step, "--print") == 0) {
    AnyGaugeHeader* gauge = FindGauge(panel, args[0]);
    if (gauge == nullptr) return false;
    PrintValues(gauge);
  } else if (std::strcmp(step, "--click") == 0) {
    AnyGaugeHeader* gauge = FindGauge(panel, args[0]);
    if (gauge == nullptr) return false;
    int32_t x = std::atoi(args[1]), y = std::atoi(args[2]);
    int32_t answer = test_host::Click(gauge, x, y);
    // A click that hits nothing is reported but is not a bad step; the run goes on.
    if (answer == -1)
      std::printf("click \"%s\" (%d, %d): no mouse area there\n", gauge->gaugeName, x, y);
    else
      std::printf("click \"%s\" (%d, %d) -> %d\n", gauge->gaugeName, x, y, answer);
  } else if (std::strcmp(step, "--service") == 0) {
    AnyGaugeHeader* gauge = FindGauge(panel, args[0]);
    if (gauge == nullptr) return false;
    uint32_t code = static_cast<uint32_t>(std::strtoul(args[1], nullptr, 0));
    test_host::SendService(gauge, code);
    std::printf("service %u to \"%s\"\n", code, gauge->gaugeName);
  } else if (std::strcmp(step, "--load-result") == 0 || std::strcmp(step, "--play-result") == 0) {
    if (!SplitSoundResult(args[0], path, sizeof path, &result)) return false;
    if (step[2] == 'l')
      sound_double::SetLoadResult(path, result);
    else
      sound_double::SetPlayResult(path, result);
  } else if (std::strcmp(step, "--sound-ended") == 0) {
    sound_double::SetPlaying(args[0], false);
  } else if (std::strcmp(step, "--say") == 0) {
    std::printf("# %s\n", args[0]);
  } else {
    return false;
  }
  PrintNewEvents();
  return true;
}

}  // namespace

int RunModule(const char* path, int stepCount, char** steps) {
  HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) {
    std::fprintf(stderr, "panel_host: cannot load %s (error %lu)\n", path, GetLastError());
    return 2;
  }
  // The exports are looked up by ordinal, which MAKEINTRESOURCEA packs into the name argument.
  auto* importTable = reinterpret_cast<ImportTableRecord*>(GetProcAddress(library, MAKEINTRESOURCEA(1)));
  auto* linkage = reinterpret_cast<uint32_t*>(GetProcAddress(library, MAKEINTRESOURCEA(2)));
  if (importTable == nullptr || linkage == nullptr) {
    std::fprintf(stderr, "panel_host: %s lacks export ordinal 1 (ImportTable) or 2 (Linkage)\n", path);
    FreeLibrary(library);
    return 2;
  }

  Panel panel{};
  panel.module = {importTable, linkage};
  // The doubles and the report outlive a call, and RunDemo calls this function repeatedly in one
  // process, so each run clears them before any module code executes.
  test_host::Reset(panel.module);  // writes ImportTable word 1
  sound_double::Reset();
  ResetReport();
  test_host::SetKeyEventHook(PrintKeyEventNow);
  // The words hold addresses as 32-bit integers, widened to pointer size before the cast. A zero
  // word means the module has no such routine, and its call is skipped.
  auto moduleInit = reinterpret_cast<ModuleRoutine>(static_cast<uintptr_t>(linkage[1]));
  auto moduleDeinit = reinterpret_cast<ModuleRoutine>(static_cast<uintptr_t>(linkage[2]));

  PrintModule(path, panel.module);
  if (moduleInit != nullptr) moduleInit();
  panel.gaugeCount = test_host::GaugeCount(panel.module);
  // Keeps the index inside the gauges array; gauges past the limit are neither printed nor
  // installed.
  if (panel.gaugeCount > kMaxGauges) panel.gaugeCount = kMaxGauges;
  for (int i = 0; i < panel.gaugeCount; ++i) {
    panel.gauges[i] = test_host::GaugeAt(panel.module, i);
    PrintGauge(panel.gauges[i]);
  }

  int status = 0;
  for (int i = 0; i < stepCount && status == 0;) {
    const char* step = steps[i];
    int count = ArgumentsOf(step);
    // The bounds test comes first so RunStep never reads past the list. "--click Clock 10" alone
    // has i = 0, count = 3 and stepCount = 3, so it is refused without running.
    if (i + count >= stepCount || !RunStep(panel, step, steps + i + 1)) {
      std::fprintf(stderr, "panel_host: bad step \"%s\" (see --help)\n", step);
      status = 2;
    }
    // Skips the name and its arguments, four strings for --click.
    i += 1 + count;
  }
  // Reached without installation when there were only setup steps, none at all, or an early bad
  // one. Installing here means each removal below has a matching installation.
  if (!panel.installed) Install(panel);

  for (int i = 0; i < panel.gaugeCount; ++i) {
    std::printf("remove \"%s\"\n", panel.gauges[i]->gaugeName);
    test_host::Remove(panel.gauges[i]);
    PrintNewEvents();
  }
  if (moduleDeinit != nullptr) moduleDeinit();
  PrintNewEvents();
  PrintEventTotals();
  // Unloaded only after the last use of the gauges and moduleDeinit, since the exported tables lie
  // in the library's image.
  FreeLibrary(library);
  // A bad step keeps its 2 even if calls were trapped as well.
  if (status == 0 && test_host::TrapCount() > 0) status = 1;
  return status;
}

int main(int argc, char** argv) {
  // Help that was asked for goes to stdout with 0; a missing argument is an error, so the same
  // text goes to stderr with 2.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  // --panel is looked for in every position, so other options may come before it, and it takes
  // precedence over the other modes.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--panel") == 0) return RunBench(argc, argv);
  if (std::strcmp(argv[1], "--demo") == 0) {
    if (argc != 3) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return RunDemo(argv[2]);
  }
  // Skips the program and module names. With no steps left, the module is still loaded, installed
  // and removed.
  return RunModule(argv[1], argc - 2, argv + 2);
}
