// Everything a session needs is read and checked first (panel file,
// scenario, modules, gauges); only then are the modules initialised and the
// steps run, so a bad line never leaves half a run behind.
#include "host/panel_host/bench.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "host/offset_server/offset_server.h"
#include "host/panel_files/text_lines.h"
#include "host/panel_host/input_text.h"
#include "host/panel_host/session.h"
#include "host/pictures/render.h"
#include "host/testing/module_guard.h"
#include "host/testing/sound_double.h"

namespace bench {

namespace {

// The paths point into argv or at literals and are not owned. A null panelPath or gaugesDir means
// the option was not given, and ParseOptions refuses the run without them.
struct Options {
  const char* panelPath = nullptr;
  const char* gaugesDir = nullptr;
  const char* scenarioPath = nullptr;
  const char* outDir = ".";
  int progressMs = 5000;
  const char* seedPath = nullptr;
  bool server = false;
  bool desktop = false;
  bool window = false;
};

const char kBenchUsage[] =
    "usage: panel_host.exe --panel PANEL.cfg --gauges DIR [--scenario FILE] [--out DIR]\n"
    "                      [--server] [--seed FILE] [--desktop] [--window] [--progress S]\n"
    "\n"
    "Loads every module that PANEL.cfg names from DIR (DIR\\Module.gau), one\n"
    "service table for all, installs the gauges it places and runs the\n"
    "scenario's steps. Writes OUT\\trace.csv (one row per cycle) and the\n"
    "scenario's snapshots and plots.\n"
    "  --server    run the offset server on a thread of this program\n"
    "  --seed F    the server's offsets from seed text F at start\n"
    "  --desktop   a desktop of this program's own, so that no other\n"
    "              program's offset server is found, nor ours by others\n"
    "  --window    after the scenario, the panel in a window until closed\n"
    "  --progress S  a progress line on stderr every S seconds of a long\n"
    "              cycles step (default 5; 0: after every cycle)\n"
    "Exit status: 0; 1 when an expectation failed, a click met no mouse area\n"
    "or a trapped service was called; 2 for bad input (each error names its\n"
    "file and line), a module that does not load, a step that could not be\n"
    "carried out or a window that cannot open; 3 for a fault in module code.\n"
    "\n"
    "Scenario steps, one a line:\n";

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Takes the word after the option and moves i past it, so the loop does not read it as an
    // option. It returns false when the option is the last word, which ends in the "bad option"
    // message below.
    auto value = [&](const char** out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    bool ok = true;
    if (std::strcmp(arg, "--panel") == 0) ok = value(&options->panelPath);
    else if (std::strcmp(arg, "--gauges") == 0) ok = value(&options->gaugesDir);
    else if (std::strcmp(arg, "--scenario") == 0) ok = value(&options->scenarioPath);
    else if (std::strcmp(arg, "--out") == 0) ok = value(&options->outDir);
    else if (std::strcmp(arg, "--seed") == 0) ok = value(&options->seedPath);
    else if (std::strcmp(arg, "--progress") == 0) {
      constexpr long long kMostSeconds = 3600;
      const char* seconds = nullptr;
      long long number = 0;
      // Returns at once with its own message, so the general one is not printed as well. The limit
      // also keeps the milliseconds within an int: 3600 seconds are 3,600,000.
      if (!value(&seconds) || !text_lines::ParseInt(seconds, 0, kMostSeconds, &number)) {
        std::fprintf(stderr, "panel_host: --progress needs whole seconds from 0 to %lld\n", kMostSeconds);
        return false;
      }
      options->progressMs = int(number * 1000);
    }
    else if (std::strcmp(arg, "--server") == 0) options->server = true;
    else if (std::strcmp(arg, "--desktop") == 0) options->desktop = true;
    else if (std::strcmp(arg, "--window") == 0) options->window = true;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "panel_host: bad option %s\n\n", arg);
      PrintBenchUsage(stderr);
      return false;
    }
  }
  if (options->panelPath == nullptr || options->gaugesDir == nullptr) {
    PrintBenchUsage(stderr);
    return false;
  }
  if (options->seedPath != nullptr && !options->server) {
    std::fprintf(stderr, "panel_host: --seed needs --server\n");
    return false;
  }
  if (options->window && options->desktop) {
    std::fprintf(stderr, "panel_host: --window shows nothing on a desktop of its own\n");
    return false;
  }
  return true;
}

// The server's own log of every block is for the user; the trace takes the
// writes from the blocks the server hands over.
bool StartServer(const Options& options, const char* logPath, OffsetWatch* watch) {
  offset_server::Options server;
  server.seedPath = options.seedPath;
  server.logPath = logPath;
  server.onBlock = OnServedBlock;
  server.onBlockContext = watch;
  // The server runs on a thread of its own and has to be told which desktop to use. With --desktop
  // this thread has already moved to the private one, so its current desktop is the right one to
  // pass on.
  server.desktop = options.desktop ? GetThreadDesktop(GetCurrentThreadId()) : nullptr;
  if (!offset_server::Start(server)) {
    std::fprintf(stderr, "panel_host: the offset server could not start%s\n",
                 options.seedPath != nullptr ? " (is the seed file sound?)" : "");
    return false;
  }
  return true;
}

// The output folder and any missing folder above it.
void MakeFolders(const char* path) {
  char partial[MAX_PATH];
  std::snprintf(partial, sizeof partial, "%s", path);
  // Starts at the second character, so a leading separator is never cut down to an empty path. For
  // "Z:\out\run1" the separator after the drive is skipped, "Z:\out" is made in the loop and the
  // full path after it.
  for (char* p = partial + 1; *p != '\0'; ++p) {
    if (*p != '\\' && *p != '/') continue;
    if (p[-1] == ':') continue;  // a drive: "Z:\"
    char kept = *p;
    *p = '\0';
    // The result is ignored because the call also fails for a folder that already exists, which is
    // the usual case.
    CreateDirectoryA(partial, nullptr);
    *p = kept;
  }
  CreateDirectoryA(partial, nullptr);
}

// A desktop of our own: FindWindow on this thread then sees only our server.
bool UsePrivateDesktop() {
  char name[64];
  // The process id keeps the names of two programs running at the same time apart.
  std::snprintf(name, sizeof name, "panel_host_%lu", GetCurrentProcessId());
  HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  // Windows refuses to change the desktop of a thread that already has windows or hooks, so this
  // has to run before anything on this thread makes one.
  if (desktop == nullptr || !SetThreadDesktop(desktop)) {
    std::fprintf(stderr, "panel_host: cannot make a desktop of its own (error %lu)\n", GetLastError());
    return false;
  }
  return true;
}

// --- the window -------------------------------------------------------------

void WindowCycle(void* context) { Cycle(static_cast<Session*>(context)); }
void WindowDraw(void* context, raster::Surface* canvas) { DrawPanel(*static_cast<Session*>(context)->layout, canvas); }
void WindowClick(void* context, int x, int y) {
  const Layout& layout = *static_cast<Session*>(context)->layout;
  int gx = 0, gy = 0;
  // Turns a point of the panel into a gauge and a point within that gauge. The index is negative
  // where no gauge lies, and such a click is dropped.
  int i = PlacementAt(layout, x, y, &gx, &gy);
  if (i >= 0) test_host::Click(layout.placed[i].gauge, gx, gy);
}

// What one bench run owns, apart from the stack for its size.
struct Run {
  Options options;
  panel_file::Panel panel;
  scenario_file::Scenario scenario;
  Layout layout;
  Trace trace;
  OffsetWatch offsets;
  Session session;
  char tracePath[MAX_PATH];
  char serverLog[MAX_PATH];
  // This text and the next take 256 KiB each, the reason Run is made on the heap.
  char panelText[1 << 18];
  char scenarioText[1 << 18];
};

// The run whose trace the module guard writes out after a fault.
constinit Run* guarded = nullptr;

// The guard calls this without an argument, so the run is reached through guarded. While that is
// null, before the trace is open or after the run is over, there is nothing to write.
void FlushAfterFault() {
  if (guarded != nullptr) WriteTraceSoFar(&guarded->session);
}

void PrintFile(const char* what, const char* path) {
  char size[32];
  DescribeFileSize(path, size, sizeof size);
  std::printf("%s %s (%s)\n", what, path, size);
}

// Each return of 2 up to OpenTrace is an input or setup fault found before a step has run. The
// result is the program's exit status.
int RunWith(Run* run, int argc, char** argv) {
  Options& options = run->options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  if (!ReadPanel(options.panelPath, run->panelText, sizeof run->panelText, &run->panel)) return 2;
  if (options.scenarioPath != nullptr &&
      !ReadScenario(options.scenarioPath, run->scenarioText, sizeof run->scenarioText, &run->scenario))
    return 2;

  Session& session = run->session;
  std::snprintf(run->tracePath, sizeof run->tracePath, "%s\\trace.csv", options.outDir);
  std::snprintf(run->serverLog, sizeof run->serverLog, "%s\\offsets.log", options.outDir);
  // The fields are filled by position, so a change to their order in the session's options has to
  // be followed here.
  session.options = {options.scenarioPath != nullptr ? options.scenarioPath : "(no scenario)",
                     options.outDir,
                     options.server,
                     false,
                     false,
                     options.progressMs,
                     options.server ? run->serverLog : nullptr};
  session.layout = &run->layout;
  session.scenario = &run->scenario;
  session.trace = &run->trace;
  session.offsets = options.server ? &run->offsets : nullptr;
  // Comes before MakeFolders, so that a panel or scenario refused here leaves no output folder and
  // no trace file behind.
  if (!LoadLayout(run->panel, options.panelPath, options.gaugesDir, nullptr, &run->layout) ||
      !CheckSession(&session))
    return 2;
  MakeFolders(options.outDir);
  if (!OpenTrace(&run->trace, run->tracePath)) return 2;
  // Set only once the trace is open, since the fault handler writes to it, and before the session
  // starts.
  guarded = run;
  module_guard::Install(FlushAfterFault);
  // Must come before StartServer, which passes on the desktop this thread is on at that moment.
  if (options.desktop && !UsePrivateDesktop()) return 2;
  if (options.server) {
    // The watch starts before the server, whose thread may hand over blocks as soon as it runs. If
    // the server fails to start, the watch is stopped again.
    StartWatch(&run->offsets);
    if (!StartServer(options, run->serverLog, &run->offsets)) {
      StopWatch(&run->offsets);
      return 2;
    }
  }

  StartSession(&session);
  int status = RunSteps(&session);
  // The window opens only after steps that ended with status 0. A failed expectation is counted in
  // the session and turned into a status further down.
  if (status == 0 && options.window) {
    render::WindowPanel window = {run->layout.width, run->layout.height, &session, WindowCycle, WindowDraw,
                                  WindowClick};
    render::RunPanelWindow(window);
  }
  EndSession(&session);
  CloseTrace(&run->trace);
  // The server is stopped first because it hands each block to OnServedBlock with this watch as
  // its context. The watch has to outlast the last such call.
  if (options.server) {
    offset_server::Stop();
    StopWatch(&run->offsets);
  }

  std::printf("\n%d cycles, %d key events, %d sound calls, %d offset writes, %d trapped calls\n", session.cycle,
              test_host::KeyEventCount(), sound_double::CallCount(), run->trace.writeCount, test_host::TrapCount());
  PrintFile("trace", run->tracePath);
  if (options.server) PrintFile("server log", run->serverLog);
  for (int i = 0; i < session.outputCount; ++i) PrintFile("wrote", session.outputs[i]);
  // The list of outputs has a fixed size. Files beyond it were still written, so they are counted
  // here instead of named.
  if (session.outputsUnlisted > 0)
    std::printf("and %d more files in %s (at most %d are listed)\n", session.outputsUnlisted, options.outDir,
                kMaxOutputs);
  if (session.expectHeld + session.expectFailed > 0)
    std::printf("expectations: %d held, %d failed\n", session.expectHeld, session.expectFailed);
  // Only a status of 0 is lowered to 1. A run that already ended with 2 keeps it, even if
  // expectations failed too.
  if (status == 0 && (session.expectFailed > 0 || test_host::TrapCount() > 0)) status = 1;
  return status;
}

}  // namespace

void PrintBenchUsage(FILE* out) {
  std::fputs(kBenchUsage, out);
  char steps[4096];
  // The step list comes from the scenario parser and not from the text above, whose last line is
  // the heading for it.
  scenario_file::Usage(steps, sizeof steps, "  ");
  std::fputs(steps, out);
}

int RunBench(int argc, char** argv) {
  // The braces zero the members that have no default of their own, so counters and pointers start
  // at 0 and null.
  Run* run = new (std::nothrow) Run{};
  if (run == nullptr) {
    std::fprintf(stderr, "panel_host: out of memory\n");
    return 2;
  }
  int status = RunWith(run, argc, argv);
  // The handler is removed and guarded cleared before the run is deleted, so a later fault cannot
  // lead FlushAfterFault to freed memory.
  module_guard::Install(nullptr);
  guarded = nullptr;
  // Reached for every result of RunWith, even when the options were refused and no layout was
  // loaded, so CloseLayout has to accept a layout that is still all zero.
  CloseLayout(&run->layout);
  delete run;
  return status;
}

}  // namespace bench
