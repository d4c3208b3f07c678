// Everything a session needs is read and checked first (panel file,
// scenario, modules, gauges); only then are the modules initialised and the
// steps run, so a bad line never leaves half a run behind.
#include "host/panel_host/panel_run.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "host/offset_server/offset_server.h"
#include "host/panel_files/text_lines.h"
#include "host/panel_host/input_text.h"
#include "host/panel_host/live.h"
#include "host/panel_host/session.h"
#include "host/pictures/render.h"
#include "host/simulator/module_guard.h"
#include "host/simulator/sound_stand_in.h"

namespace panel_host {

namespace {

struct Options {
  const char* panelPath = nullptr;
  const char* gaugeFolders[kMaxGaugeFolders] = {};
  int gaugeFolderCount = 0;
  const char* scenarioPath = nullptr;
  const char* outDir = ".";
  int progressMs = 5000;
  const char* seedPath = nullptr;
  bool server = false;
  bool desktop = false;
  bool window = false;
  bool sound = false;
  const char* root = nullptr;  // default: the folder that holds the gauges folder
};

const char kBenchUsage[] =
    "usage: panel_host.exe --panel PANEL_DIR|PANEL.cfg --gauges DIR [--gauges DIR...]\n"
    "                      [--scenario FILE] [--out DIR]\n"
    "                      [--server] [--seed FILE] [--desktop] [--window]\n"
    "                      [--sound [--root DIR]] [--progress S]\n"
    "\n"
    "Reads an aircraft's panel folder (its panel.cfg and background bitmaps),\n"
    "loads every module it names from the first DIR that has it\n"
    "(DIR\\Module.gau; gauges of other modules are drawn as outlines), one\n"
    "service table for all, installs the gauges it places and runs the\n"
    "scenario's steps. Writes OUT\\trace.csv (one row per cycle) and the\n"
    "scenario's snapshots (one picture per window and VC texture) and plots.\n"
    "  --server    run the offset server on a thread of this program\n"
    "  --seed F    the server's offsets from seed text F at start\n"
    "  --desktop   a desktop of this program's own, so that no other\n"
    "              program's offset server is found, nor ours by others\n"
    "  --window    after the scenario, the panel live in a window until closed:\n"
    "              the strip beside it lists and sets the variables read;\n"
    "              space pauses, N one cycle, O mouse areas, S snapshot;\n"
    "              OUT\\live.txt replays the session as a scenario\n"
    "  --sound     play the WAV files the modules load, from --root DIR (the\n"
    "              simulator's main folder; default: the folder above DIR)\n"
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
    auto value = [&](const char** out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    bool ok = true;
    if (std::strcmp(arg, "--panel") == 0) ok = value(&options->panelPath);
    else if (std::strcmp(arg, "--gauges") == 0 && options->gaugeFolderCount == kMaxGaugeFolders) {
      std::fprintf(stderr, "panel_host: at most %d --gauges folders\n", kMaxGaugeFolders);
      return false;
    } else if (std::strcmp(arg, "--gauges") == 0)
      ok = value(&options->gaugeFolders[options->gaugeFolderCount++]);
    else if (std::strcmp(arg, "--scenario") == 0) ok = value(&options->scenarioPath);
    else if (std::strcmp(arg, "--out") == 0) ok = value(&options->outDir);
    else if (std::strcmp(arg, "--seed") == 0) ok = value(&options->seedPath);
    else if (std::strcmp(arg, "--progress") == 0) {
      constexpr long long kMostSeconds = 3600;
      const char* seconds = nullptr;
      long long number = 0;
      if (!value(&seconds) || !text_lines::ParseInt(seconds, 0, kMostSeconds, &number)) {
        std::fprintf(stderr, "panel_host: --progress needs whole seconds from 0 to %lld\n", kMostSeconds);
        return false;
      }
      options->progressMs = int(number * 1000);
    }
    else if (std::strcmp(arg, "--server") == 0) options->server = true;
    else if (std::strcmp(arg, "--desktop") == 0) options->desktop = true;
    else if (std::strcmp(arg, "--window") == 0) options->window = true;
    else if (std::strcmp(arg, "--sound") == 0) options->sound = true;
    else if (std::strcmp(arg, "--root") == 0) ok = value(&options->root);
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "panel_host: bad option %s\n\n", arg);
      PrintPanelUsage(stderr);
      return false;
    }
  }
  if (options->panelPath == nullptr || options->gaugeFolderCount == 0) {
    PrintPanelUsage(stderr);
    return false;
  }
  if (options->seedPath != nullptr && !options->server) {
    std::fprintf(stderr, "panel_host: --seed needs --server\n");
    return false;
  }
  if (options->root != nullptr && !options->sound) {
    std::fprintf(stderr, "panel_host: --root needs --sound\n");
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
  server.defaultWorld = true;  // fuel in a tank when no --seed is given (default_world.seed)
  server.logPath = logPath;
  server.onBlock = OnServedBlock;
  server.onBlockContext = watch;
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
  for (char* p = partial + 1; *p != '\0'; ++p) {
    if (*p != '\\' && *p != '/') continue;
    if (p[-1] == ':') continue;  // a drive: "Z:\"
    char kept = *p;
    *p = '\0';
    CreateDirectoryA(partial, nullptr);
    *p = kept;
  }
  CreateDirectoryA(partial, nullptr);
}

// A desktop of our own: FindWindow on this thread then sees only our server.
bool UsePrivateDesktop() {
  char name[64];
  std::snprintf(name, sizeof name, "panel_host_%lu", GetCurrentProcessId());
  HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (desktop == nullptr || !SetThreadDesktop(desktop)) {
    std::fprintf(stderr, "panel_host: cannot make a desktop of its own (error %lu)\n", GetLastError());
    return false;
  }
  return true;
}

// The simulator's main folder, where the sounds' paths begin: the one given,
// else the folder that holds the first gauges folder.
// Without an audio device the library says so once, and the run goes on.
void StartPlayback(const Options& options) {
  char root[MAX_PATH];
  if (options.root != nullptr) {
    std::snprintf(root, sizeof root, "%s", options.root);
  } else {
    std::snprintf(root, sizeof root, "%s", options.gaugeFolders[0]);
    size_t length = std::strlen(root);
    while (length > 1 && (root[length - 1] == '\\' || root[length - 1] == '/')) root[--length] = '\0';
    char* slash = std::strrchr(root, '\\');
    char* other = std::strrchr(root, '/');
    if (other > slash) slash = other;
    if (slash == nullptr) std::snprintf(root, sizeof root, ".");
    else if (slash > root && slash[-1] == ':') slash[1] = '\0';  // "Z:\"
    else *slash = '\0';
  }
  if (sound_stand_in::PlayFrom(root)) std::printf("sounds played from %s\n", root);
}

// What one bench run owns, apart from the stack for its size.
struct Run {
  Options options;
  char panelPath[MAX_PATH];
  char panelFolder[MAX_PATH];
  panel_file::Panel panel;
  scenario_file::Scenario scenario;
  Layout layout;
  Trace trace;
  OffsetWatch offsets;
  Session session;
  char tracePath[MAX_PATH];
  char serverLog[MAX_PATH];
  char panelText[1 << 18];
  char scenarioText[1 << 18];
};

// The folder above path ("" when there is none).
void Parent(const char* path, char* parent, size_t size) {
  std::snprintf(parent, size, "%s", path);
  char* cut = std::strrchr(parent, '\\');
  if (char* slash = std::strrchr(parent, '/'); slash != nullptr && (cut == nullptr || slash > cut)) cut = slash;
  if (cut != nullptr) *cut = '\0';
  else parent[0] = '\0';
}

// --panel DIR or DIR\panel.cfg, read as the simulator does: an [fltsim]
// alias takes the panel of another aircraft, relative to the folder that
// holds the aircraft folders.
bool ReadPanelFolder(const char* given, Run* run) {
  DWORD attributes = GetFileAttributesA(given);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    std::snprintf(run->panelFolder, sizeof run->panelFolder, "%s", given);
    std::snprintf(run->panelPath, sizeof run->panelPath, "%s\\panel.cfg", given);
  } else {
    std::snprintf(run->panelPath, sizeof run->panelPath, "%s", given);
    Parent(given, run->panelFolder, sizeof run->panelFolder);
    if (run->panelFolder[0] == '\0') std::snprintf(run->panelFolder, sizeof run->panelFolder, ".");
  }
  constexpr int kMaxAliases = 4;
  for (int hop = 0;; ++hop) {
    if (!ReadPanel(run->panelPath, run->panelText, sizeof run->panelText, &run->panel)) return false;
    if (run->panel.alias[0] == '\0') return true;
    if (hop == kMaxAliases) {
      std::fprintf(stderr, "%s:%d: more than %d aliases in a row\n", run->panelPath, run->panel.aliasLine, kMaxAliases);
      return false;
    }
    char aircraft[MAX_PATH], aircraftFolders[MAX_PATH];
    Parent(run->panelFolder, aircraft, sizeof aircraft);
    Parent(aircraft, aircraftFolders, sizeof aircraftFolders);
    std::printf("%s: alias of %s\n", run->panelPath, run->panel.alias);
    std::snprintf(run->panelFolder, sizeof run->panelFolder, "%s\\%s", aircraftFolders[0] != '\0' ? aircraftFolders : ".",
                  run->panel.alias);
    std::snprintf(run->panelPath, sizeof run->panelPath, "%s\\panel.cfg", run->panelFolder);
  }
}

// The run whose trace the module guard writes out after a fault.
constinit Run* guarded = nullptr;

void FlushAfterFault() {
  if (guarded != nullptr) WriteTraceSoFar(&guarded->session);
}

void PrintFile(const char* what, const char* path) {
  char size[32];
  DescribeFileSize(path, size, sizeof size);
  std::printf("%s %s (%s)\n", what, path, size);
}

int RunWith(Run* run, int argc, char** argv) {
  Options& options = run->options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  if (options.window) {
    render::WindowResult can = render::WindowCanOpen();
    if (!can.ok) {
      std::fprintf(stderr, "panel_host: --window: %s\n", can.reason);
      return 2;
    }
  }
  if (!ReadPanelFolder(options.panelPath, run)) return 2;
  if (options.scenarioPath != nullptr &&
      !ReadScenario(options.scenarioPath, run->scenarioText, sizeof run->scenarioText, &run->scenario))
    return 2;

  Session& session = run->session;
  std::snprintf(run->tracePath, sizeof run->tracePath, "%s\\trace.csv", options.outDir);
  std::snprintf(run->serverLog, sizeof run->serverLog, "%s\\offsets.log", options.outDir);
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
  Sources sources = {run->panelPath, run->panelFolder, options.gaugeFolders, options.gaugeFolderCount, nullptr};
  if (!LoadLayout(run->panel, sources, &run->layout) || !CheckSession(&session)) return 2;
  int picture = ChosenWindow(run->layout, run->scenario, session.options.scenarioPath);
  if (picture < 0) return 2;
  MakeFolders(options.outDir);
  if (!OpenTrace(&run->trace, run->tracePath)) return 2;
  guarded = run;
  module_guard::Install(FlushAfterFault);
  if (options.desktop && !UsePrivateDesktop()) return 2;
  if (options.server) {
    StartWatch(&run->offsets);
    if (!StartServer(options, run->serverLog, &run->offsets)) {
      StopWatch(&run->offsets);
      return 2;
    }
  }

  if (options.sound) StartPlayback(options);

  StartSession(&session);
  int status = RunSteps(&session);
  if (status == 0 && options.window) {
    render::WindowResult shown = RunLive(&session, picture, options.scenarioPath);
    if (!shown.ok) {
      std::fprintf(stderr, "panel_host: --window: %s\n", shown.reason);
      status = 2;
    }
  }
  EndSession(&session);
  CloseTrace(&run->trace);
  if (options.server) {
    offset_server::Stop();
    StopWatch(&run->offsets);
  }

  std::printf("\n%d cycles, %d key events, %d sound calls, %d offset writes, %d trapped calls\n", session.cycle,
              sim_host::KeyEventCount(), sound_stand_in::CallCount(), run->trace.writeCount, sim_host::TrapCount());
  PrintFile("trace", run->tracePath);
  if (options.server) PrintFile("server log", run->serverLog);
  for (int i = 0; i < session.outputCount; ++i) PrintFile("wrote", session.outputs[i]);
  if (session.outputsUnlisted > 0)
    std::printf("and %d more files in %s (at most %d are listed)\n", session.outputsUnlisted, options.outDir,
                kMaxOutputs);
  if (session.expectHeld + session.expectFailed > 0)
    std::printf("expectations: %d held, %d failed\n", session.expectHeld, session.expectFailed);
  if (status == 0 && (session.expectFailed > 0 || sim_host::TrapCount() > 0)) status = 1;
  return status;
}

}  // namespace

void PrintPanelUsage(FILE* out) {
  std::fputs(kBenchUsage, out);
  char steps[4096];
  scenario_file::Usage(steps, sizeof steps, "  ");
  std::fputs(steps, out);
}

int RunPanel(int argc, char** argv) {
  Run* run = new (std::nothrow) Run{};
  if (run == nullptr) {
    std::fprintf(stderr, "panel_host: out of memory\n");
    return 2;
  }
  int status = RunWith(run, argc, argv);
  module_guard::Install(nullptr);
  guarded = nullptr;
  CloseLayout(&run->layout);
  delete run;
  return status;
}

}  // namespace panel_host
