// A session: a scenario's steps run on a laid-out panel. The run that owns
// it (the bench, or one module from the command line) makes the layout, the
// trace and the session, and hands them in; nothing here is global.
#pragma once

#include <windows.h>

#include <cstdio>

#include "host/panel_files/scenario_file.h"
#include "host/panel_host/offset_watch.h"
#include "host/panel_host/output_names.h"
#include "host/panel_host/panel_layout.h"
#include "host/panel_host/trace.h"
#include "host/panel_host/world.h"

namespace panel_host {

inline constexpr int kMaxRules = 16;
inline constexpr int kMaxHeld = 64;  // variables held at once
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

// A variable a hold step keeps: set back to its value in every
// cycle after the clocks' tick, before any gauge reads it.
struct Held {
  uint32_t id;
  double value;
};

// What preparing the steps so far has taken in, for the steps after them:
// the on-event rules and holds to make room for, the cycles, the trace
// columns named (for a second one of a name, and the plots' columns).
struct StepChecks {
  int rules;
  long long cycles;
  const char* columns[kMaxColumns];
  int columnCount;
  int columnRoom;  // the trace's, the panel's lamps kept
  bool open[panel_file::kMaxPictures];    // the windows open after the steps so far (window, close-window)
  bool closedBy[panel_file::kMaxPictures];  // closed by a close-window line (for the message)
};

// Steps written as they are acted on (live.txt), as scenario lines by the
// step table's formatter. Cycles run between steps (the live window's
// timer) are written as one cycles step before the next step.
struct StepRecord {
  FILE* file;         // null: nothing is written
  char path[MAX_PATH];
  int steps;          // the steps the file holds, those before the recording included
  int pendingCycles;
  bool full;          // scenario_file::kMaxSteps reached: later steps are not written
};

struct Session {
  SessionOptions options;
  Layout* layout;
  scenario_file::Scenario* scenario;  // its steps prepared in place (placement, output)
  Trace* trace;          // null: no trace
  OffsetWatch* offsets;  // null: no server
  StepChecks checks;
  Rule rules[kMaxRules];
  int ruleCount;
  Held held[kMaxHeld];
  int heldCount;
  StepRecord* record;  // null: steps are not recorded
  char fault[2 * MAX_PATH + 160];  // what went wrong in the step Act ran, though it ran (a reload); "" else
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

// Before anything runs, in one pass that prepares each step (PrepareStep):
// every gauge a step names is on the panel, every step has what it needs,
// every file a step writes is claimed, the cycles fit the run's limit; then
// every plotted column is traced. Adds the trace's columns. False with the
// scenario's line and the fault. A gauge that names a bitmap it cannot draw
// is a warning, once.
bool CheckSession(Session* session);
// One step made ready to run: its gauge's placement found, its outputs
// claimed, what it needs there; false with its line and the fault.
bool PrepareStep(Session* session, scenario_file::Step* step);

// One step acted on as it comes (the live window's): prepared, run, and
// when asked and the session has a record, written to it.
enum class Acted {
  Done,     // carried out (a click may have met no area: judged as its kind says)
  Refused,  // could not be prepared: nothing done, nothing recorded
  Failed,   // prepared but could not be carried out (a file not written)
};
Acted Act(Session* session, scenario_file::Step* step, bool record);
// The record: cycles run outside a step, written as one before the next;
// a comment line ("# live: TEXT"); the pending cycles written and the file
// closed.
void RecordCycles(Session* session, int cycles);
void RecordNote(Session* session, const char* text);
void CloseRecord(Session* session);
// The step of a left click at gauge pixel (x, y) of placement, named name,
// judged as the click step judges it: click, or click-miss where it meets
// no mouse area (so that its replay holds).
scenario_file::Step ClickStep(const Session* session, int placement, const char* name, int x, int y);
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
// A file the run reads (what: "the scenario"), never one of its outputs:
// false (with a message) when an output claimed is that file.
bool ClaimInput(Session* session, const char* what, const char* path);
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

// The gauge a step acts on, as PrepareStep found it.
sim_host::AnyGaugeHeader* GaugeOf(const Session* session, const scenario_file::Step& step);

// A file's size in words ("33.1 MB"); "missing" when there is none.
void DescribeFileSize(const char* path, char* text, size_t size);

}  // namespace panel_host
