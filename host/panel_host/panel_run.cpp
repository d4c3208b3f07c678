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
#include "host/common/text_lines.h"
#include "host/panel_host/aircraft_choice.h"
#include "host/panel_host/input_text.h"
#include "host/panel_host/live/live.h"
#include "host/panel_host/live/live_strip.h"
#include "host/panel_host/load_report.h"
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
  unsigned callLimitMs = module_guard::kDefaultCallLimitMs;
  const char* seedPath = nullptr;
  bool server = false;
  bool serverThread = false;
  bool desktop = false;
  bool window = false;
  bool sound = false;
  const char* root = nullptr;  // default: the folder that holds the gauges folder
  Limits limits;
  int screenWidth = kDefaultScreenWidth;  // which file_NNNN= background a window takes
  const char* variation = nullptr;  // of an aircraft folder: N or its title; null: the first
  bool check = false;               // the load report only
};

using text_builder::TextBuilder;

// --- the options: one row each, which reads it and prints its usage ------------

// A value's reader: false when it is not one the option takes.
using Take = bool (*)(Options* options, const char* value);

struct Option {
  const char* name;
  const char* value;   // its value in the usage, null for a flag
  const char* needs;   // what a missing or bad value is said to need
  bool Options::*flag;
  const char* Options::*text;
  Take take;           // for a value that is not plain text
  bool required;       // in the synopsis without brackets
  const char* help;    // for the usage; null: in the synopsis only
};

bool TakeGauges(Options* o, const char* value) {
  if (o->gaugeFolderCount == kMaxGaugeFolders) return false;
  o->gaugeFolders[o->gaugeFolderCount++] = value;
  return true;
}

bool TakeNumber(const char* text, long long low, long long high, long long* out) {
  return text_lines::ParseInt(text, low, high, out);
}

bool TakeProgress(Options* o, const char* value) {
  long long seconds = 0;
  if (!TakeNumber(value, 0, 3600, &seconds)) return false;
  o->progressMs = int(seconds * 1000);
  return true;
}

bool TakeCallLimit(Options* o, const char* value) {
  long long seconds = 0;
  if (!TakeNumber(value, 0, 86400, &seconds)) return false;
  o->callLimitMs = unsigned(seconds * 1000);
  return true;
}

bool TakeScreenWidth(Options* o, const char* value) {
  long long pixels = 0;
  if (!TakeNumber(value, 320, 16384, &pixels)) return false;
  o->screenWidth = int(pixels);
  return true;
}

template <long long Limits::*field, long long unit, long long most>
bool TakeLimit(Options* o, const char* value) {
  long long number = 0;
  if (!TakeNumber(value, 1, most, &number)) return false;
  o->limits.*field = number * unit;
  return true;
}

constexpr long long kMostCycles = 1ll << 40, kMostMegabytes = 1ll << 20;

constexpr Option kOptions[] = {
    {.name = "--panel", .value = "PANEL_DIR|PANEL.cfg", .needs = "the aircraft's panel folder or its panel.cfg",
     .text = &Options::panelPath, .required = true},
    {.name = "--gauges", .value = "DIR", .needs = "a gauges folder (at most 8 --gauges)", .take = TakeGauges,
     .required = true},
    {.name = "--scenario", .value = "FILE", .needs = "a scenario file", .text = &Options::scenarioPath},
    {.name = "--out", .value = "DIR", .needs = "the output folder", .text = &Options::outDir},
    {.name = "--server", .flag = &Options::server,
     .help = "run the offset server in this program, its window on the panel's thread as the simulator has "
             "it, its offsets those of its own default world (fuel in the left main tank: 0x0B7C 4 8388608, "
             "capacity 0x0B80 4 100) unless --seed is given"},
    {.name = "--server-thread", .flag = &Options::serverThread,
     .help = "the server's window on a thread of its own instead"},
    {.name = "--seed", .value = "FILE", .needs = "a seed file (OFFSET SIZE VALUE lines)", .text = &Options::seedPath,
     .help = "the server's offsets from seed text FILE at start instead"},
    {.name = "--desktop", .flag = &Options::desktop,
     .help = "a desktop of this program's own, so that no other program's offset server is found, nor ours "
             "by others"},
    {.name = "--window", .flag = &Options::window,
     .help = "after the scenario, the panel live in a window until closed, the strip beside it (its keys "
             "below); each session's files in a folder of its own, OUT\\session_N, whose live.txt replays the "
             "session as a scenario"},
    {.name = "--sound", .flag = &Options::sound,
     .help = "play the WAV files the modules load, from --root DIR"},
    {.name = "--root", .value = "DIR", .needs = "the simulator's main folder", .text = &Options::root,
     .help = "the simulator's main folder, where the sounds' paths begin (default: the folder above the "
             "first --gauges DIR; without --sound the sounds' lengths still come from there)"},
    {.name = "--progress", .value = "S", .needs = "whole seconds from 0 to 3600", .take = TakeProgress,
     .help = "a progress line on stderr every S seconds of a long cycles step (default 5; 0: after every "
             "cycle)"},
    {.name = "--call-limit", .value = "S", .needs = "whole seconds from 0 to 86400", .take = TakeCallLimit,
     .help = "a module call that has not returned after S seconds ends the run as a fault in module code "
             "(default 10; 0: none)"},
    {.name = "--screen-width", .value = "N", .needs = "pixels from 320 to 16384", .take = TakeScreenWidth,
     .help = "the screen the backgrounds are chosen for: file_1024= from 1024 wide on, else file= (default "
             "1024)"},
    {.name = "--max-cycles", .value = "N", .needs = "a whole number from 1 to 1099511627776",
     .take = TakeLimit<&Limits::cycles, 1, kMostCycles>,
     .help = "the cycles of all steps together (default 1000000)"},
    {.name = "--max-trace-mb", .value = "N", .needs = "a whole number from 1 to 1048576",
     .take = TakeLimit<&Limits::traceBytes, 1ll << 20, kMostMegabytes>,
     .help = "the size trace.csv may grow to (default 1024)"},
    {.name = "--max-log-mb", .value = "N", .needs = "a whole number from 1 to 1048576",
     .take = TakeLimit<&Limits::logBytes, 1ll << 20, kMostMegabytes>,
     .help = "the size the server's offsets.log may grow to (default 1024)"},
    {.name = "--variation", .value = "N|TITLE", .needs = "a variation's number or title", .text = &Options::variation,
     .help = "of an aircraft folder, the variation [fltsim.N], or the one titled TITLE, whose panel folder "
             "is opened (default: the first)"},
    {.name = "--check", .flag = &Options::check,
     .help = "print the load report and stop: 0 when the 2000/2002 simulator shows every gauge line as "
             "written, 1 when it would not show some, 2 when a file cannot be read"},
};

const char kBenchAbout[] =
    "\n"
    "Reads an aircraft's panel folder (its panel.cfg and background bitmaps),\n"
    "or an aircraft folder's (aircraft.cfg: its first variation's panel folder),\n"
    "loads every module it names from the panel folder, else the first DIR\n"
    "that has it (Module.gau; gauges of other modules are drawn as outlines), one\n"
    "service table for all, installs the gauges it places and runs the\n"
    "scenario's steps. Writes OUT\\trace.csv (one row per cycle) and the\n"
    "scenario's snapshots (one picture per window and VC texture) and plots.\n";

const char kBenchRules[] =
    "Every file the run writes is a plain name in OUT that no other output of\n"
    "the run has (case and trailing dots aside) and no device name (CON, NUL,\n"
    "COM1, ...); the summary lists the files written.\n"
    "Exit status: 0; 1 when an expectation failed, a click met no mouse area\n"
    "or a trapped service was called; 2 for bad input (each error names its\n"
    "file and line), a module that does not load, a step that could not be\n"
    "carried out or a window that cannot open; 3 for a fault in module code\n"
    "or a module call past --call-limit.\n";

const Option* OptionNamed(const char* name) {
  for (const Option& option : kOptions)
    if (std::strcmp(option.name, name) == 0) return &option;
  return nullptr;
}

// The synopsis and each option's lines, from the rows.
void WriteOptionUsage(FILE* out) {
  constexpr int kIndent = 22, kWidth = 79, kHelpColumn = 21;
  std::fputs("usage: panel_host.exe", out);
  int column = kIndent - 1;
  for (const Option& o : kOptions) {
    char word[96];
    TextBuilder w(word, sizeof word);
    const char* space = o.value != nullptr ? " " : "";
    w.Format(o.required ? "%s%s%s" : "[%s%s%s]", o.name, space, o.value != nullptr ? o.value : "");
    if (o.take == TakeGauges) w.Format(" [%s %s...]", o.name, o.value);
    int length = int(std::strlen(word));
    if (column + 1 + length > kWidth) {
      std::fprintf(out, "\n%*s", kIndent - 1, "");
      column = kIndent - 1;
    }
    std::fprintf(out, " %s", word);
    column += 1 + length;
  }
  std::fputs("\n", out);
  std::fputs(kBenchAbout, out);
  for (const Option& o : kOptions) {
    if (o.help == nullptr) continue;
    char label[64];
    TextBuilder(label, sizeof label).Format("  %s%s%s", o.name, o.value != nullptr ? " " : "", o.value ? o.value : "");
    int length = int(std::strlen(label));
    std::fputs(label, out);
    if (length + 2 > kHelpColumn) std::fprintf(out, "\n%*s", kHelpColumn, "");
    else std::fprintf(out, "%*s", kHelpColumn - length, "");
    char help[512];
    TextBuilder lines(help, sizeof help);
    text_builder::AppendWrapped(&lines, o.help, kHelpColumn, kHelpColumn, kWidth);
    std::fputs(help, out);
  }
  std::fputs(kBenchRules, out);
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const Option* option = OptionNamed(arg);
    if (option == nullptr) {
      std::fprintf(stderr, "panel_host: unknown option %s\n\n", arg);
      PrintPanelUsage(stderr);
      return false;
    }
    if (option->flag != nullptr) {
      options->*(option->flag) = true;
      continue;
    }
    // A value: the next word, unless there is none or it is an option itself.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr || (std::strncmp(value, "--", 2) == 0 && OptionNamed(value) != nullptr)) {
      std::fprintf(stderr, "panel_host: %s needs %s (%s %s)\n\n", arg, option->needs, arg, option->value);
      PrintPanelUsage(stderr);
      return false;
    }
    ++i;
    if (option->text != nullptr) {
      options->*(option->text) = value;
    } else if (!option->take(options, value)) {
      std::fprintf(stderr, "panel_host: %s needs %s: %s\n", arg, option->needs, value);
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
  AircraftChoice aircraft;
  LoadWarnings warnings;  // for the load report
  char panelPath[MAX_PATH];
  char panelFolder[MAX_PATH];
  char sessionFolder[MAX_PATH];  // --window: OUT\session_N, this session's own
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
bool ReadPanelFolder(const char* asked, Run* run) {
  if (!ChooseAircraftPanel(asked, run->options.variation, &run->aircraft, &run->warnings)) return false;
  const char* given = run->aircraft.folder;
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
    if (!ReadPanel(run->panelPath, run->panelText, sizeof run->panelText, &run->panel, &run->warnings)) return false;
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
  session.options = {.scenarioPath = options.scenarioPath != nullptr ? options.scenarioPath : "(no scenario)",
                     .outDir = options.outDir,
                     .server = options.server,
                     .echo = false,
                     .lateInstall = false,
                     .progressMs = options.progressMs,
                     .serverLog = nullptr,
                     .limits = options.limits};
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

// What the run reads, so that no output is one of them: the panel file, its
// backgrounds, the scenario and the seed file first, the modules once loaded.
bool ClaimInputs(Run* run, bool modules) {
  Session& session = run->session;
  if (modules) {
    for (int m = 0; m < run->layout.moduleCount; ++m) {
      char path[MAX_PATH];
      DWORD length = GetModuleFileNameA(static_cast<HMODULE>(run->layout.modules[m].library), path, sizeof path);
      if (length > 0 && length < sizeof path && !ClaimInput(&session, "a module", path)) return false;
    }
    return true;
  }
  const Options& options = run->options;
  if (!ClaimInput(&session, "the panel file", run->panelPath)) return false;
  if (options.scenarioPath != nullptr && !ClaimInput(&session, "the scenario", options.scenarioPath)) return false;
  if (options.seedPath != nullptr && !ClaimInput(&session, "the seed file", options.seedPath)) return false;
  for (int w = 0; w < run->panel.windowCount; ++w) {
    panel_file::Candidate candidates[panel_file::kMaxCandidates];
    int count = panel_file::BackgroundCandidates(run->panel.windows[w], options.screenWidth, candidates);
    for (int c = 0; c < count; ++c) {
      char path[MAX_PATH];
      if (TextBuilder(path, sizeof path).Format("%s\\%s", run->panelFolder, candidates[c].name) &&
          !ClaimInput(&session, "a background of the panel", path))
        return false;
    }
  }
  return true;
}

// A live session's files go to a folder of their own in OUT, the one after
// the highest session_N there, so that no session writes over another's
// (nor over the live.txt it replays). False, with why, when its path would
// not fit.
bool ChooseSessionFolder(Run* run) {
  Options& options = run->options;
  char pattern[MAX_PATH];
  char separator = path_parts::SeparatorOf(options.outDir);
  int highest = 0;
  if (TextBuilder(pattern, sizeof pattern).Format("%s%csession_*", options.outDir, separator)) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found) != 0) {
      long long n = 0;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
          text_lines::ParseInt(found.cFileName + 8, 1, 999999, &n) && n > highest)
        highest = int(n);
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
  }
  if (highest == 999999 || !TextBuilder(run->sessionFolder, sizeof run->sessionFolder)
                                .Format("%s%csession_%d", options.outDir, separator, highest + 1)) {
    char shown[120];
    std::fprintf(stderr, "panel_host: --window: no folder for this session in %s: %s\n",
                 path_parts::Shortened(options.outDir, shown, sizeof shown),
                 highest == 999999 ? "session_999999 is there already" : "its path would be longer than 259 characters");
    return false;
  }
  options.outDir = run->sessionFolder;
  return true;
}

// Everything read and checked, nothing started: the panel, the scenario,
// the modules and gauges, the session's steps, the window to show.
bool Prepare(Run* run, int argc, char** argv, int* picture) {
  Options& options = run->options;
  if (!ParseOptions(argc, argv, &options)) return false;
  if (options.window && !options.check) {  // --check stops before a window
    live_window::WindowResult can = live_window::WindowCanOpen();
    if (!can.ok) {
      std::fprintf(stderr, "panel_host: --window: %s\n", can.reason);
      return false;
    }
  }
  if (!ReadPanelFolder(options.panelPath, run)) return false;
  if (options.window && !options.check && !ChooseSessionFolder(run)) return false;
  if (options.scenarioPath != nullptr &&
      !ReadScenario(options.scenarioPath, run->scenarioText, sizeof run->scenarioText, &run->scenario))
    return false;
  if (!MakeSession(run)) return false;
  Sources sources = {run->panelPath, run->panelFolder, options.gaugeFolders, options.gaugeFolderCount, nullptr,
                     options.screenWidth, &run->scenario, &run->warnings};
  if (!ClaimInputs(run, false) || !LoadLayout(run->panel, sources, &run->layout) || !ClaimInputs(run, true) ||
      !CheckSession(&run->session))
    return false;
  *picture = ChosenWindow(run->layout, run->scenario, run->session.options.scenarioPath);
  return *picture >= 0;
}

// The output folder, the trace, the guard that writes it after a fault,
// the desktop, the server and the sound: false (with a message) when one
// cannot be had.
bool Start(Run* run) {
  const Options& options = run->options;
  if (!MakeFolders(options.outDir) || !OpenTrace(&run->trace, run->tracePath)) return false;
  if (options.window) {
    std::printf("live: this session's files go to %s (each session a folder of its own, the earlier ones kept)\n",
                options.outDir);
    std::fflush(stdout);
  }
  guarded = run;
  module_guard::Install(FlushAfterFault);
  module_guard::SetCallLimit(options.callLimitMs);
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
  if (!Prepare(run, argc, argv, &picture)) {
    PrintAircraftChoice(stderr, run->aircraft);  // what was opened, and what was said of it
    PrintLoadWarnings(stderr, run->warnings);
    return 2;
  }
  ReportInput report = {run->panelPath, run->panelFolder, &run->aircraft, &run->layout, &run->warnings};
  bool asWritten = PrintLoadReport(run->options.check ? stdout : stderr, report);
  if (run->options.check) return asWritten ? 0 : 1;
  if (!Start(run)) return 2;
  Session& session = run->session;
  StartSession(&session);
  int status = RunSteps(&session);
  if (status == 0 && run->options.window) {
    live_window::WindowResult shown = RunLive(&session, &run->panel, picture, run->options.scenarioPath);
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
  return ExitStatus(session, status);
}

}  // namespace

void PrintPanelUsage(FILE* out) {
  WriteOptionUsage(out);
  static char keys[8192];
  text_builder::TextBuilder keyTable(keys, sizeof keys);
  live_strip::WriteKeyTable(&keyTable, live_strip::KeyTableFormat::Usage);
  std::fprintf(out, "\nKeys of the live window (--window):\n%s\nScenario steps, one a line:\n", keys);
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
