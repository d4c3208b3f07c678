// Everything a session needs is read and checked first (panel file,
// scenario, modules, gauges); only then are the modules initialised and the
// steps run, so a bad line never leaves half a run behind.
#include "host/panel_host/panel_run.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "host/common/text_builder.h"
#include "host/common/path_parts.h"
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
  bool serverThread = false;
  bool desktop = false;
  bool window = false;
  bool sound = false;
  const char* root = nullptr;  // default: the folder that holds the gauges folder
  Limits limits;
  int screenWidth = kDefaultScreenWidth;  // which file_NNNN= background a window takes
};

using text_builder::TextBuilder;

const char kBenchUsage[] =
    "usage: panel_host.exe --panel PANEL_DIR|PANEL.cfg --gauges DIR [--gauges DIR...]\n"
    "                      [--scenario FILE] [--out DIR]\n"
    "                      [--server [--server-thread]] [--seed FILE] [--desktop] [--window]\n"
    "                      [--sound [--root DIR]] [--progress S] [--screen-width N]\n"
    "                      [--max-cycles N] [--max-trace-mb N] [--max-log-mb N]\n"
    "\n"
    "Reads an aircraft's panel folder (its panel.cfg and background bitmaps),\n"
    "loads every module it names from the panel folder, else the first DIR\n"
    "that has it (Module.gau; gauges of other modules are drawn as outlines), one\n"
    "service table for all, installs the gauges it places and runs the\n"
    "scenario's steps. Writes OUT\\trace.csv (one row per cycle) and the\n"
    "scenario's snapshots (one picture per window and VC texture) and plots.\n"
    "  --server    run the offset server in this program, its window on the\n"
    "              panel's thread as the simulator has it, its offsets from\n"
    "              host/offset_server/default_world.seed (fuel in the left main\n"
    "              tank) unless --seed is given\n"
    "  --server-thread  the server's window on a thread of its own instead\n"
    "  --seed F    the server's offsets from seed text F at start instead\n"
    "  --desktop   a desktop of this program's own, so that no other\n"
    "              program's offset server is found, nor ours by others\n"
    "  --window    after the scenario, the panel live in a window until closed:\n"
    "              the strip beside it lists and sets the variables read;\n"
    "              space pauses, N one cycle, O mouse areas, S snapshot;\n"
    "              OUT\\live.txt replays the session as a scenario\n"
    "  --sound     play the WAV files the modules load, from --root DIR (the\n"
    "              simulator's main folder; default: the folder above DIR;\n"
    "              without --sound the sounds' lengths still come from there)\n"
    "  --progress S  a progress line on stderr every S seconds of a long\n"
    "              cycles step (default 5; 0: after every cycle)\n"
    "  --screen-width N  the screen the backgrounds are chosen for: file_1024=\n"
    "              from 1024 wide on, else file= (default 1024)\n"
    "  --max-cycles N    the cycles of all steps together (default 1000000)\n"
    "  --max-trace-mb N  the size trace.csv may grow to (default 1024)\n"
    "  --max-log-mb N    the size the server's offsets.log may grow to (default 1024)\n"
    "Every file the run writes is a plain name in OUT that no other output of\n"
    "the run has (case and trailing dots aside) and no device name (CON, NUL,\n"
    "COM1, ...); the summary lists the files written.\n"
    "Exit status: 0; 1 when an expectation failed, a click met no mouse area\n"
    "or a trapped service was called; 2 for bad input (each error names its\n"
    "file and line), a module that does not load, a step that could not be\n"
    "carried out or a window that cannot open; 3 for a fault in module code.\n"
    "\n"
    "Scenario steps, one a line:\n";

// The options that raise a run's limits.
struct Limit {
  const char* option;
  long long Limits::*field;
  long long unit;
  long long most;
};

constexpr Limit kLimits[] = {
    {"--max-cycles", &Limits::cycles, 1, 1ll << 40},
    {"--max-trace-mb", &Limits::traceBytes, 1ll << 20, 1ll << 20},
    {"--max-log-mb", &Limits::logBytes, 1ll << 20, 1ll << 20},
};

const Limit* LimitNamed(const char* option) {
  for (const Limit& limit : kLimits)
    if (std::strcmp(option, limit.option) == 0) return &limit;
  return nullptr;
}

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
    else if (const Limit* limit = LimitNamed(arg); limit != nullptr) {
      const char* text = nullptr;
      long long number = 0;
      if (!value(&text) || !text_lines::ParseInt(text, 1, limit->most, &number)) {
        std::fprintf(stderr, "panel_host: %s needs a whole number from 1 to %lld\n", arg, limit->most);
        return false;
      }
      options->limits.*(limit->field) = number * limit->unit;
    }
    else if (std::strcmp(arg, "--server") == 0) options->server = true;
    else if (std::strcmp(arg, "--server-thread") == 0) options->serverThread = true;
    else if (std::strcmp(arg, "--desktop") == 0) options->desktop = true;
    else if (std::strcmp(arg, "--window") == 0) options->window = true;
    else if (std::strcmp(arg, "--sound") == 0) options->sound = true;
    else if (std::strcmp(arg, "--root") == 0) ok = value(&options->root);
    else if (const char* width = nullptr; std::strcmp(arg, "--screen-width") == 0) {
      long long number = 0;
      if (!value(&width) || !text_lines::ParseInt(width, 320, 16384, &number)) {
        std::fprintf(stderr, "panel_host: --screen-width needs pixels from 320 to 16384\n");
        return false;
      }
      options->screenWidth = int(number);
    } else ok = false;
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
  if (options->serverThread && !options->server) {
    std::fprintf(stderr, "panel_host: --server-thread needs --server\n");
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
  // On the panel's thread a gauge's exchange is a call, as in the simulator.
  server.callerThread = !options.serverThread;
  if (!offset_server::Start(server)) {
    std::fprintf(stderr, "panel_host: the offset server could not start\n");  // the server said why
    return false;
  }
  return true;
}

// The output folder and any missing folder above it; false for a path that
// does not fit (its claims have refused it already).
bool MakeFolders(const char* path) {
  char partial[MAX_PATH];
  if (!TextBuilder(partial, sizeof partial).Append(path)) return false;
  for (char* p = partial + 1; *p != '\0'; ++p) {
    if (*p != '\\' && *p != '/') continue;
    if (p[-1] == ':') continue;  // a drive: "Z:\"
    char kept = *p;
    *p = '\0';
    CreateDirectoryA(partial, nullptr);
    *p = kept;
  }
  CreateDirectoryA(partial, nullptr);
  return true;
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
// else the folder that holds the first gauges folder. The sound library
// takes the sounds' lengths from there, played or not.
// Without an audio device the library says so once, and the run goes on.
void StartSounds(const Options& options) {
  char root[MAX_PATH];
  if (options.root != nullptr) {
    std::snprintf(root, sizeof root, "%s", options.root);
  } else {
    std::snprintf(root, sizeof root, "%s", options.gaugeFolders[0]);
    if (!path_parts::CutToFolder(root)) std::snprintf(root, sizeof root, ".");
  }
  sound_stand_in::SetRoot(root);
  if (options.sound && sound_stand_in::PlayFrom(root)) std::printf("sounds played from %s\n", root);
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
  const char* tracePath;  // claimed in the output folder
  const char* serverLog;
  char panelText[1 << 18];
  char scenarioText[1 << 18];
};

// The folder above path ("" when there is none).
void Parent(const char* path, char* parent, size_t size) {
  std::snprintf(parent, size, "%s", path);
  if (!path_parts::CutToFolder(parent)) parent[0] = '\0';
}

// --panel DIR or DIR\panel.cfg, read as the simulator does: an [fltsim]
// alias takes the panel of another aircraft, relative to the folder that
// holds the aircraft folders.
bool ReadPanelFolder(const char* given, Run* run) {
  // A path cut to fit would name another file: refused whole.
  // A name joined to a folder with the folder's own separator.
  auto Joined = [](const char* folder) { return path_parts::SeparatorOf(folder) == '/' ? "%s/%s" : "%s\\%s"; };
  auto fits = [](char* path, const char* format, const char* a, const char* b) {
    if (TextBuilder(path, MAX_PATH).Format(format, a, b)) return true;
    std::fprintf(stderr, "panel_host: the panel's path is longer than %d characters: %s\n", MAX_PATH - 1, a);
    return false;
  };
  DWORD attributes = GetFileAttributesA(given);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (!fits(run->panelFolder, "%s%s", given, "") || !fits(run->panelPath, Joined(given), given, "panel.cfg"))
      return false;
  } else {
    if (!fits(run->panelPath, "%s%s", given, "")) return false;
    Parent(given, run->panelFolder, sizeof run->panelFolder);
    if (run->panelFolder[0] == '\0') fits(run->panelFolder, "%s%s", ".", "");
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
    const char* folders = aircraftFolders[0] != '\0' ? aircraftFolders : ".";
    if (!fits(run->panelFolder, Joined(folders), folders, run->panel.alias) ||
        !fits(run->panelPath, Joined(run->panelFolder), run->panelFolder, "panel.cfg"))
      return false;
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

// The session on the run's panel, trace and server, its own files claimed
// in the output folder: false (with a message) when one cannot be.
bool MakeSession(Run* run) {
  const Options& options = run->options;
  Session& session = run->session;
  session.options = {options.scenarioPath != nullptr ? options.scenarioPath : "(no scenario)",
                     options.outDir,
                     options.server,
                     false,
                     false,
                     options.progressMs,
                     nullptr,
                     options.limits};
  session.layout = &run->layout;
  session.scenario = &run->scenario;
  session.trace = &run->trace;
  session.offsets = options.server ? &run->offsets : nullptr;
  run->tracePath = ClaimOutput(&session, "trace.csv");
  if (run->tracePath == nullptr) return false;
  if (options.server) {
    session.options.serverLog = run->serverLog = ClaimOutput(&session, "offsets.log");
    if (run->serverLog == nullptr) return false;
  }
  return !options.window || ClaimOutput(&session, "live.txt") != nullptr;
}

// Everything read and checked, nothing started: the panel, the scenario,
// the modules and gauges, the session's steps, the window to show.
bool Prepare(Run* run, int argc, char** argv, int* picture) {
  Options& options = run->options;
  if (!ParseOptions(argc, argv, &options)) return false;
  if (options.window) {
    render::WindowResult can = render::WindowCanOpen();
    if (!can.ok) {
      std::fprintf(stderr, "panel_host: --window: %s\n", can.reason);
      return false;
    }
  }
  if (!ReadPanelFolder(options.panelPath, run)) return false;
  if (options.scenarioPath != nullptr &&
      !ReadScenario(options.scenarioPath, run->scenarioText, sizeof run->scenarioText, &run->scenario))
    return false;
  if (!MakeSession(run)) return false;
  Sources sources = {run->panelPath, run->panelFolder, options.gaugeFolders, options.gaugeFolderCount, nullptr,
                     options.screenWidth, &run->scenario};
  if (!LoadLayout(run->panel, sources, &run->layout) || !CheckSession(&run->session)) return false;
  *picture = ChosenWindow(run->layout, run->scenario, run->session.options.scenarioPath);
  return *picture >= 0;
}

// The output folder, the trace, the guard that writes it after a fault,
// the desktop, the server and the sound: false (with a message) when one
// cannot be had.
bool Start(Run* run) {
  const Options& options = run->options;
  if (!MakeFolders(options.outDir) || !OpenTrace(&run->trace, run->tracePath)) return false;
  guarded = run;
  module_guard::Install(FlushAfterFault);
  if (options.desktop && !UsePrivateDesktop()) return false;
  if (options.server) {
    StartWatch(&run->offsets);
    if (!StartServer(options, run->serverLog, &run->offsets)) {
      StopWatch(&run->offsets);
      return false;
    }
  }
  StartSounds(options);
  return true;
}

// Counts, the files written and the expectations.
void PrintSummary(const Run* run) {
  const Session& session = run->session;
  std::printf("\n%d cycles, %d key events, %d sound calls, %d offset writes, %d trapped calls\n", session.cycle,
              sim_host::KeyEventCount(), sound_stand_in::CallCount(), run->trace.writeCount, sim_host::TrapCount());
  PrintFile("trace", run->tracePath);
  if (run->options.server) PrintFile("server log", run->serverLog);
  for (int i = 0; i < session.writtenCount; ++i) PrintFile("wrote", session.outputs.outputs[session.written[i]].path);
  if (session.expectHeld + session.expectFailed > 0)
    std::printf("expectations: %d held, %d failed\n", session.expectHeld, session.expectFailed);
}

int RunWith(Run* run, int argc, char** argv) {
  int picture = 0;
  if (!Prepare(run, argc, argv, &picture) || !Start(run)) return 2;
  Session& session = run->session;
  StartSession(&session);
  int status = RunSteps(&session);
  if (status == 0 && run->options.window) {
    render::WindowResult shown = RunLive(&session, &run->panel, picture, run->options.scenarioPath);
    if (!shown.ok) {
      std::fprintf(stderr, "panel_host: --window: %s\n", shown.reason);
      status = 2;
    }
  }
  EndSession(&session);
  CloseTrace(&run->trace);
  if (run->options.server) {
    offset_server::Stop();
    StopWatch(&run->offsets);
  }
  PrintSummary(run);
  if (status == 0 && (session.expectFailed > 0 || sim_host::TrapCount() > 0)) status = 1;
  return status;
}

}  // namespace

void PrintPanelUsage(FILE* out) {
  std::fputs(kBenchUsage, out);
  static char steps[16384];
  text_builder::TextBuilder table(steps, sizeof steps);
  scenario_file::WriteStepTable(&table, scenario_file::TableFormat::Usage, "  ");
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
