// A session: a scenario's steps run on a laid-out panel. The run that owns
// it (the bench, or one module from the command line) makes the layout, the
// trace and the session, and hands them in; nothing here is global.
#pragma once

#include "host/panel_files/scenario_file.h"
#include "host/panel_host/offset_watch.h"
#include "host/panel_host/output_names.h"
#include "host/panel_host/panel_layout.h"
#include "host/panel_host/trace.h"
#include "host/panel_host/world.h"

namespace panel_host {

inline constexpr int kMaxRules = 16;
using panel_constants::kOutsidePanel;

// What one run may spend, whatever its steps: the cycles of all its steps
// (known before it starts) and the size its trace and the server's log may
// grow to (watched as it runs). Each message names the option that raises it.
struct Limits {
  long long cycles = 1000000;
  long long traceBytes = 1024ll << 20;
  long long logBytes = 1024ll << 20;
};

struct SessionOptions {
  const char* scenarioPath;  // in messages: "FILE:LINE: ..."
  const char* outDir;        // where snapshots, dumps and plots go
  bool server;               // the offset server runs on a thread
  bool echo;                 // print installs, cycles and the host's events as they come
  bool lateInstall;          // install before the first step that needs installed gauges
  int progressMs;            // a progress line on stderr this often in long steps; -1: none
  const char* serverLog;     // the offset server's log, whose size progress shows; null: none
  Limits limits;
};

// The simulator's answer to a key event, as an on-event line set it up.
struct Rule {
  uint32_t event;
  uint32_t variable;
  bool toggle;
  double value;
};

struct Session {
  SessionOptions options;
  Layout* layout;
  const scenario_file::Scenario* scenario;
  Trace* trace;          // null: no trace
  OffsetWatch* offsets;  // null: no server
  int stepGauge[scenario_file::kMaxSteps];   // the placement a step names
  int stepOutput[scenario_file::kMaxSteps];  // its first output (a snapshot: one per picture)
  Rule rules[kMaxRules];
  int ruleCount;
  bool installed;
  int cycle;
  unsigned long long progressAt;  // the tick of the last progress line
  int expectHeld, expectFailed;  // expect and click-miss lines, and clicks that met no area
  output_names::Outputs outputs;  // every file the run writes, claimed before it starts
  int written[output_names::kMaxOutputs];  // the scenario's outputs, in the order written
  int writtenCount;
  world::Clocks clocks;
  // Each variable a module looks up, also to the live window (null: none).
  void (*readHook)(void* context, uint32_t id, double value);
  void* readHookContext;
};

// Before anything runs: every gauge a step names is on the panel, every
// step has what it needs, every plotted column is traced, every file a step
// writes is claimed, the cycles fit the run's limit. Adds the trace's
// columns. False with the scenario's line and the fault. A gauge that names
// a bitmap it cannot draw is a warning, once.
bool CheckSession(Session* session);
// One service table for every module, the watcher, each module's init and,
// unless late, every placed gauge installed (a row "install").
void StartSession(Session* session);
// The steps in order; 0, or 2 when a step could not be carried out or the
// run went past a limit.
int RunSteps(Session* session);
// One panel cycle: the clocks, every gauge in panel order, then a trace row.
void Cycle(Session* session);
// The run's own file NAME (the trace, the server's log, live.txt) claimed
// in the output folder; its path, or null (with a message).
const char* ClaimOutput(Session* session, const char* name);
// The plots, every gauge removed, each module's deinit (a row "remove").
void EndSession(Session* session);
// Module m reloaded on the session's layout (module_reload.h), echoed; the
// trace's columns follow their gauges, and it gets a row "reload".
bool ReloadModule(Session* session, int module, char* why, size_t size);
// The run's exit status from what RunSteps (or the window) ended with: that
// when not 0, else 1 when an expectation failed or a service call
// trapped, else 0 (bench.md's table).
int ExitStatus(const Session& session, int status);
// The number of offset writes so far.
int WriteCount(Session* session);
// After a fault in module code: a last row "fault" of what the cycle in
// progress did, and the trace closed, so that everything so far is on disk.
void WriteTraceSoFar(Session* session);

// The gauge that step index acts on, as CheckSession found it.
sim_host::AnyGaugeHeader* GaugeOf(const Session* session, int index);

// A file's size in words ("33.1 MB"); "missing" when there is none.
void DescribeFileSize(const char* path, char* text, size_t size);

}  // namespace panel_host
