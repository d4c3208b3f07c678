/*
 * Carries a scenario's steps, or single live actions, out on a loaded panel, with the Session
 * holding all state between them. StartSession resets the simulator and starts the modules,
 * RunSteps or Act feeds steps to RunStep, and EndSession draws the plots, removes the gauges and
 * stops the modules. Cycle is the heart: it moves the clocks, puts held variables back, serves the
 * gauges, then collects offset writes into a trace row. Expectations only count failures and let
 * the run go on, and ExitStatus turns the counts into the process result.
 */
#include "host/panel_host/session.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/offset_server/offset_server.h"
#include "host/panel_host/expectation.h"
#include "host/panel_host/gauge_report.h"
#include "host/common/path_parts.h"
#include "host/common/text_builder.h"
#include "host/panel_host/module_reload.h"
#include "host/pictures/render.h"
#include "host/simulator/module_call.h"
#include "host/simulator/sound_stand_in.h"

namespace panel_host {

namespace {

using scenario_file::Step;
using scenario_file::StepKind;
using text_builder::TextBuilder;

// A claimed output's path, now written: the summary lists it.
const char* Wrote(Session* s, int output) {
  s->written[s->writtenCount++] = output;
  return output_names::Written(&s->outputs, output);
}

// Takes the offset writes that have piled up in the server into the trace. Install, Cycle and
// EndSession call it just before they write their row, so that the writes made in that phase are
// counted with it.
void ReadServer(Session* s) {
  if (s->offsets != nullptr && s->trace != nullptr) TakeWrites(s->offsets, s->trace);
}

void Echo(const Session* s) {
  if (s->options.echo) PrintNewEvents();
}

// --- the service table's watcher --------------------------------------------

void OnRead(void* context, uint32_t id, double value) {
  auto* s = static_cast<Session*>(context);
  if (s->trace != nullptr) RecordRead(s->trace, id, value);
  // The hook runs with or without a trace, since it serves a listener of its own.
  if (s->readHook != nullptr) s->readHook(s->readHookContext, id, value);
}

void OnKeyEvent(void* context, uint32_t id, uint32_t) {
  auto* s = static_cast<Session*>(context);
  // Every rule for the event runs, in the order the steps added them, and each sees what the one
  // before it did: two toggles of one variable cancel out. A toggle treats any nonzero value as
  // on, so 5 becomes 0 and then 1. The change goes straight to the simulator and leaves a held
  // entry alone, so the next Cycle puts a held variable back.
  for (int i = 0; i < s->ruleCount; ++i) {
    const Rule& rule = s->rules[i];
    if (rule.event != id) continue;
    double value = rule.toggle ? (sim_host::Variable(rule.variable) != 0.0 ? 0.0 : 1.0) : rule.value;
    sim_host::SetVariable(rule.variable, value);
  }
  Echo(s);  // sound calls before the key event, in the order the module made them
}

// --- installing and removing ------------------------------------------------

void EchoInstall(void* context, const Placed& placed) {
  if (static_cast<Session*>(context)->options.echo) std::printf("install \"%s\"\n", placed.gauge->gaugeName);
}

void EchoRemove(void* context, const Placed& placed) {
  if (static_cast<Session*>(context)->options.echo) std::printf("remove \"%s\"\n", placed.gauge->gaugeName);
}

void EchoAfter(void* context, const Placed&) { Echo(static_cast<Session*>(context)); }

void TraceSourceReads(void* context, const Placed& placed) {
  auto* s = static_cast<Session*>(context);
  if (s->trace != nullptr) RecordSourceReads(s->trace, placed.gauge);
}

// Runs once per session: from StartSession, or with lateInstall from the first step that needs
// installed gauges, or at the latest when the steps have run out. Callers test s->installed first,
// as nothing here does.
void Install(Session* s) {
  InstallPlacements(*s->layout, {s, EchoInstall, EchoAfter});
  s->installed = true;
  ReadServer(s);
  if (s->trace != nullptr) WriteRow(s->trace, "install", false);
}

void Remove(Session* s) { RemovePlacements(*s->layout, {s, EchoRemove, EchoAfter}); }

// --- the steps ----------------------------------------------------------------

using expectation::Near;

// A failed expectation is printed with its scenario line and counted, but does not stop the run;
// ExitStatus makes the exit code 1 of it at the end.
void Expectation(Session* s, const Step& step, bool held, double expected, double actual) {
  if (held) {
    s->expectHeld += 1;
    return;
  }
  s->expectFailed += 1;
  char failure[512];
  expectation::DescribeFailure(s->options.scenarioPath, step.line, expected, actual, failure, sizeof failure);
  std::printf("%s\n", failure);
}

double OffsetValue(const scenario_file::ExpectOffset& e) {
  // Zeroed so that a type narrower than 8 bytes leaves the rest of the buffer defined.
  uint8_t bytes[8] = {};
  offset_server::Peek(e.offset, e.size, bytes);
  return expectation::OffsetValue(e.type, bytes);
}

// 'the mouse areas of "Clock": (188, 126) 31 x 31, (0, 126) 31 x 31', or
// that the gauge has none: where a click would land.
void DescribeAreas(sim_host::AnyGaugeHeader* gauge, char* text, size_t size) {
  TextBuilder out(text, size);
  out.Format("the mouse areas of \"%s\":", gauge->gaugeName);
  int count = 0;
  const MouseArea* area = gauge->mouseAreas;
  // The list ends at a ListEnd entry; the bound of 64 stops the walk when that entry does not
  // come. Areas of another kind or without a callback are passed over, and a full text buffer ends
  // the list early.
  for (int i = 0; area != nullptr && area[i].areaKind != ListEnd && i < 64; ++i) {
    const MouseArea& a = area[i];
    if (a.areaKind != ChildArea || a.mouseCallback == nullptr) continue;
    if (!out.Format("%s (%d, %d) %d x %d", count > 0 ? "," : "", a.areaX, a.areaY, a.areaWidth, a.areaHeight)) break;
    ++count;
  }
  // A new builder on the same buffer starts from its beginning and so replaces the heading written
  // above.
  if (count == 0) TextBuilder(text, size).Format("\"%s\" has no mouse area", gauge->gaugeName);
}

bool MeetsArea(sim_host::AnyGaugeHeader* gauge, int x, int y) { return sim_host::AreaAt(gauge, x, y) != nullptr; }

// A click, or a click-miss, which must meet no area; a click that meets no
// area, or a click-miss that meets one, fails the scenario as an expect does.
void Click(Session* s, const Step& step) {
  sim_host::AnyGaugeHeader* gauge = GaugeOf(s, step);
  const scenario_file::Point& at = step.click;
  bool wantMiss = step.kind == StepKind::ClickMiss;
  const char* name = wantMiss ? "click-miss" : "click";
  // Asked before the click is sent, because the gauge's callback runs inside sim_host::Click and
  // the verdict belongs to the panel as it was when clicked.
  bool missed = !MeetsArea(gauge, at.x, at.y);
  int32_t answer = sim_host::Click(gauge, at.x, at.y);
  if (s->options.echo) {
    if (missed) std::printf("%s \"%s\" (%d, %d): no mouse area there\n", name, gauge->gaugeName, at.x, at.y);
    else std::printf("%s \"%s\" (%d, %d) -> %d\n", name, gauge->gaugeName, at.x, at.y, answer);
  }
  // Four cases: a click that lands passes silently, a click-miss that misses counts as a held
  // expectation, and the two mixed cases fall through to the failure. The click itself has been
  // sent in all four.
  if (missed == wantMiss) {
    if (wantMiss) s->expectHeld += 1;
    return;
  }
  s->expectFailed += 1;
  char areas[512];
  DescribeAreas(gauge, areas, sizeof areas);
  std::printf("%s:%d: %s \"%s\" (%d, %d) %s; %s\n", s->options.scenarioPath, step.line, name, gauge->gaugeName, at.x,
              at.y, missed ? "meets no mouse area" : "meets a mouse area", areas);
}

// Size from the file's attributes, without opening it, so it works while another handle is
// writing. The two 32-bit halves are joined: high 1 and low 5 give 4294967301. Returns -1 when the
// attributes cannot be read, which DescribeFileSize shows as missing.
long long FileBytes(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A line on stderr every so often while a long step runs, so that a run of
// minutes is seen to move, with the size of what it is writing.
void Progress(Session* s, const Step& step, int done) {
  // A negative interval turns the lines off; 0 prints one for every cycle, since no elapsed time
  // is below it.
  if (s->options.progressMs < 0) return;
  unsigned long long now = GetTickCount64();
  if (now - s->progressAt < static_cast<unsigned long long>(s->options.progressMs)) return;
  s->progressAt = now;
  char logs[400];
  TextBuilder out(logs, sizeof logs);
  if (s->trace != nullptr && s->trace->file != nullptr) {
    // Rows still in the stdio buffer are not in the file's size on disk, so they are flushed
    // before it is asked.
    std::fflush(s->trace->file);
    char size[32];
    DescribeFileSize(s->trace->path, size, sizeof size);
    out.Format("; trace %s", size);
  }
  if (s->options.serverLog != nullptr) {
    char size[32];
    DescribeFileSize(s->options.serverLog, size, sizeof size);
    out.Format(", server log %s", size);
  }
  std::fprintf(stderr, "panel_host: %s:%d: cycle %d of %d (%d in all)%s\n", s->options.scenarioPath, step.line, done,
               step.cycles.count, s->cycle, logs);
}

// The trace and the server's log within the run's limits, looked at every
// so many cycles: past one, the run stops with the limit in words.
bool WithinSizes(Session* s, const Step& step) {
  constexpr int kEvery = 64;
  // Counted on the session's cycles, not the step's, so a scenario of many short cycles steps is
  // checked as often as one long step. A file can overshoot its limit by what up to 64 cycles
  // write.
  if (s->cycle % kEvery != 0) return true;
  const Limits& limits = s->options.limits;
  struct Grown {
    const char* what;
    const char* option;
    long long bytes, limit;
  };
  const Grown files[] = {
      // 64-bit: a trace may be raised past 2 GB.
      {"the trace", "--max-trace-mb", s->trace != nullptr && s->trace->file != nullptr ? _ftelli64(s->trace->file) : 0,
       limits.traceBytes},
      {"the server's log", "--max-log-mb", s->options.serverLog != nullptr ? FileBytes(s->options.serverLog) : 0,
       limits.logBytes},
  };
  for (const Grown& file : files) {
    if (file.bytes <= file.limit) continue;
    // The shift by 20 turns bytes into whole megabytes: 536870912 is shown as 512.
    std::fprintf(stderr, "%s:%d: %s has grown past %lld MB, the run's limit (%s N raises it): stopped after cycle %d\n",
                 s->options.scenarioPath, step.line, file.what, file.limit >> 20, file.option, s->cycle);
    return false;
  }
  return true;
}

// False once a size limit is passed; RunStep hands that on and RunSteps ends with status 2. The
// cycle that passed the limit has run in full and is in the trace.
bool Cycles(Session* s, const Step& step) {
  for (int i = 0; i < step.cycles.count; ++i) {
    Cycle(s);
    Progress(s, step, i + 1);
    if (!WithinSizes(s, step)) return false;
  }
  return true;
}

bool Dump(Session* s, const Step& step) {
  const char* path = s->outputs.outputs[step.output].path;
  if (!offset_server::Dump(path)) {
    std::fprintf(stderr, "panel_host: cannot write %s\n", path);
    return false;
  }
  std::printf("dump %s\n", Wrote(s, step.output));
  return true;
}

// One picture of the whole panel, or with several windows (or VC textures)
// one per window, each a file claimed before the run (SnapshotName).
bool Snapshot(Session* s, const Step& step) {
  const Layout& layout = *s->layout;
  for (int w = 0; w < layout.panel->windowCount; ++w) {
    // The claims for one snapshot lie side by side: with step.output 4 and three windows, the
    // pictures go to outputs 4, 5 and 6. When a window fails, the pictures before it stay written
    // and listed.
    int output = step.output + w;
    const char* path = s->outputs.outputs[output].path;
    char why[400];
    if (!WritePicturePng(layout, w, kOutsidePanel, path, why, sizeof why)) {
      std::fprintf(stderr, "%s:%d: snapshot failed: %s\n", s->options.scenarioPath, step.line, why);
      return false;
    }
    std::printf("snapshot %s\n", Wrote(s, output));
  }
  return true;
}

// The rule acts on key events from now on, not on earlier ones. The value is carried along for a
// toggle too, where OnKeyEvent does not look at it.
void AddRule(Session* s, const Step& step) {
  const scenario_file::OnEvent& rule = step.onEvent;
  s->rules[s->ruleCount++] = {rule.event, rule.variable, step.kind == StepKind::OnEventToggle, rule.value};
}

// A rebuilt module, as the live window's R did it.
bool Reload(Session* s, const Step& step) {
  int m = ModuleNamed(*s->layout, step.reload.name);
  if (m < 0) {
    std::fprintf(stderr, "%s:%d: no module \"%s\" is loaded on the panel\n", s->options.scenarioPath, step.line,
                 step.reload.name);
    return false;
  }
  char why[2 * MAX_PATH + 160];
  // This is the session's overload, which also writes a trace row. A reload that fails is reported
  // and left in s->fault, but the step still counts as carried out, so a scenario goes on; only an
  // unknown module name stops it.
  if (ReloadModule(s, m, why, sizeof why)) {
    std::printf("reload %s\n", s->layout->moduleNames[m]);
  } else {
    std::fprintf(stderr, "%s:%d: reload %s: %s\n", s->options.scenarioPath, step.line, step.reload.name, why);
    TextBuilder(s->fault, sizeof s->fault).Append(why);
  }
  return true;
}

// The pointer leads into the held array and is good only until an entry is released, as Hold then
// moves the last entry into the gap.
Held* HeldOf(Session* s, uint32_t id) {
  for (int i = 0; i < s->heldCount; ++i)
    if (s->held[i].id == id) return &s->held[i];
  return nullptr;
}

// A variable set by a step: a held one is held at its new value.
void SetVariable(Session* s, uint32_t id, double value) {
  sim_host::SetVariable(id, value);
  if (Held* held = HeldOf(s, id)) held->value = value;
}

bool Hold(Session* s, const Step& step) {
  uint32_t id = step.hold.id;
  Held* held = HeldOf(s, id);
  if (step.kind == StepKind::Release) {
    // The last entry fills the gap, so order is not kept: releasing A from A, B, C leaves C, B.
    // Releasing a variable that is not held does nothing.
    if (held != nullptr) *held = s->held[--s->heldCount];
    return true;
  }
  // Holding a held variable again keeps the value first held, even if an on-event rule has moved
  // the variable since.
  if (held != nullptr) return true;
  if (s->heldCount == kMaxHeld) {
    std::fprintf(stderr, "%s:%d: more than %d variables held at once\n", s->options.scenarioPath, step.line, kMaxHeld);
    return false;
  }
  s->held[s->heldCount++] = {id, sim_host::Variable(id)};
  return true;
}

// A pop-up opened or closed, as Shift and its number does: served from the
// next cycle on, or no longer. Its gauges stay installed either way.
void OpenWindow(Session* s, const Step& step) {
  int w = WindowNamed(*s->layout, step.window.name);
  if (w < 0) return;  // PrepareStep refused it
  bool open = step.kind == StepKind::Window;
  // Echoed only for a real change, so opening an open window prints nothing.
  if (s->options.echo && s->layout->pictures[w].served != open)
    std::printf("%s [%s]\n", open ? "open" : "close", s->layout->panel->windows[w].name);
  s->layout->pictures[w].served = open;
}

// One step, by its kind: a kind without its case here does not build
// (-Werror=switch). False when the step could not be carried out.
bool RunStep(Session* s, const Step& step) {
  switch (step.kind) {
    case StepKind::Say:
      std::printf("# %s\n", step.say.text);
      return true;
    case StepKind::Set:
      SetVariable(s, step.set.id, step.set.value);
      return true;
    case StepKind::Advance:
      // Starts from the variable's present value and goes through the session's SetVariable, so a
      // variable held at 10 and advanced by 5 is held at 15 from then on.
      SetVariable(s, step.set.id, sim_host::Variable(step.set.id) + step.set.value);
      return true;
    case StepKind::Hold:
    case StepKind::Release:
      return Hold(s, step);
    case StepKind::Click:
    case StepKind::ClickMiss:
      Click(s, step);
      return true;
    case StepKind::Cycles:
      return Cycles(s, step);
    case StepKind::Clock:
      // Only starts or stops the clocks; they move in Cycle, one tick per cycle.
      world::Run(&s->clocks, step.clock.run);
      return true;
    case StepKind::Seed:
      // The first size bytes of bits are stored as they lie in memory, little-endian: the 2-byte
      // value 0x1234 is stored as 34 12.
      offset_server::Poke(step.seed.offset, step.seed.size, &step.seed.bits);
      return true;
    case StepKind::Dump:
      return Dump(s, step);
    case StepKind::Snapshot:
      return Snapshot(s, step);
    case StepKind::SoundEnded:
      sound_stand_in::SetPlaying(step.sound.path, false);
      return true;
    case StepKind::LoadResult:
      sound_stand_in::SetLoadResult(step.sound.path, step.sound.result);
      return true;
    case StepKind::PlayResult:
      sound_stand_in::SetPlayResult(step.sound.path, step.sound.result);
      return true;
    case StepKind::OnEventToggle:
    case StepKind::OnEventSet:
      AddRule(s, step);
      return true;
    case StepKind::ExpectValue: {
      double actual = TopValue(GaugeOf(s, step));
      Expectation(s, step, Near(actual, step.expectValue.value), step.expectValue.value, actual);
      return true;
    }
    case StepKind::ExpectOffset: {
      double actual = OffsetValue(step.expectOffset);
      Expectation(s, step, Near(actual, step.expectOffset.value), step.expectOffset.value, actual);
      return true;
    }
    case StepKind::ExpectVariable: {
      double actual = sim_host::Variable(step.expectVariable.id);
      Expectation(s, step, Near(actual, step.expectVariable.value), step.expectVariable.value, actual);
      return true;
    }
    case StepKind::ExpectWrites: {
      // WriteCount collects the server's pending writes first, so those made since the last cycle
      // are counted as well.
      int writes = WriteCount(s);
      Expectation(s, step, writes == step.expectWrites.count, step.expectWrites.count, writes);
      return true;
    }
    case StepKind::Print:
      PrintValues(GaugeOf(s, step));
      return true;
    case StepKind::Service:
      sim_host::SendService(GaugeOf(s, step), step.service.code);
      std::printf("service %u to \"%s\"\n", step.service.code, GaugeOf(s, step)->gaugeName);
      return true;
    case StepKind::Window:
    case StepKind::CloseWindow:
      OpenWindow(s, step);
      return true;
    case StepKind::Trace:   // taken in by CheckSession
    case StepKind::Plot:    // drawn by EndSession
      return true;
    case StepKind::Reload:
      return Reload(s, step);
  }
  // Reached only by a kind that is no member of the enum; the step then counts as not carried out.
  return false;
}

// Draws each plot step from the samples of the whole run, wherever the step stands in the
// scenario, which is why RunStep passes over it. A plot that cannot be written gives a message and
// the next one is still tried.
void WritePlots(Session* s) {
  for (int i = 0; i < s->scenario->stepCount; ++i) {
    const Step& step = s->scenario->steps[i];
    if (step.kind != StepKind::Plot || s->trace == nullptr) continue;
    const scenario_file::Plot& plot = step.plot;
    plot::Series series[scenario_file::kMaxPlotColumns];
    int drawn = 0;
    for (int c = 0; c < plot.columnCount; ++c) {
      series[c].name = plot.columns[c];
      series[c].values = SamplesOf(*s->trace, plot.columns[c], &series[c].count);
      if (series[c].count > 0) ++drawn;
    }
    if (drawn == 0) continue;  // no cycle ran
    const char* path = s->outputs.outputs[step.output].path;
    // Sampling stops at kMaxSamples while the cycles go on, so a long run's plot shows only its
    // beginning, and the reader is told so.
    if (s->trace->sampleCount < s->cycle)
      std::fprintf(stderr, "%s:%d: the plot %s shows the first %d of %d cycles (at most %d are kept)\n",
                   s->options.scenarioPath, step.line, path, s->trace->sampleCount, s->cycle, kMaxSamples);
    // Room for every column name at its full length, and one more name's worth for the closing
    // words.
    char title[(scenario_file::kMaxPlotColumns + 1) * scenario_file::kTextSize];
    TextBuilder heading(title, sizeof title);
    for (int c = 0; c < plot.columnCount; ++c) heading.Format("%s%s", c > 0 ? " " : "", plot.columns[c]);
    heading.Append(" against panel cycles");
    char note[300];
    // The axis label is a column's name when there is just one; with several there is no single
    // name to give, so none is passed.
    if (render::WriteSeries(path, title, plot.columnCount == 1 ? plot.columns[0] : nullptr, series, plot.columnCount,
                            plot.low, plot.high, note, sizeof note)) {
      if (note[0] != '\0')
        std::fprintf(stderr, "%s:%d: warning: the plot %s: %s\n", s->options.scenarioPath, step.line, path, note);
      Wrote(s, step.output);
    } else
      std::fprintf(stderr, "panel_host: cannot write %s\n", path);
  }
}

// One line of the record; a step's counts against the steps a scenario
// may hold, and past them nothing more is written (the owner says so).
void WriteRecordLine(Session* s, const char* line, bool step);

// The cycles run since the last step: the replay's clocks run as the
// window's did, so they reach the step in the same state.
void FlushCycles(Session* s) {
  StepRecord* r = s->record;
  if (r->pendingCycles == 0) return;
  int cycles = r->pendingCycles;
  // Cleared before the line is written: WriteRecordLine calls back here while cycles are pending,
  // and the two would otherwise call each other without end.
  r->pendingCycles = 0;
  char line[32];
  TextBuilder(line, sizeof line).Format("cycles %d", cycles);
  WriteRecordLine(s, line, true);
}

// Pending cycles go out before the step they led up to, and their line counts as a step too. With
// 511 of 512 steps used and cycles pending, the cycles line becomes the 512th and the step itself
// finds the record full. A note neither counts nor brings out pending cycles; once the record is
// full, notes are dropped as well.
void WriteRecordLine(Session* s, const char* line, bool step) {
  StepRecord* r = s->record;
  if (r->file == nullptr || r->full) return;
  if (step && r->pendingCycles > 0) FlushCycles(s);
  if (step && r->steps >= scenario_file::kMaxSteps) {
    // Set before the message so that it appears once; later calls return at the top.
    r->full = true;
    std::printf("live: %s holds %d steps, as many as a scenario may; later actions are not recorded\n", r->path,
                scenario_file::kMaxSteps);
    std::fflush(stdout);
    return;
  }
  std::fprintf(r->file, "%s\n", line);
  // Flushed line by line, so that the record holds everything up to the last action even if a
  // module brings the process down.
  std::fflush(r->file);
  if (step) r->steps += 1;
}

}  // namespace

// The order matters: the simulator is reset before the watcher is set, and the watcher is in place
// before any module starts, so that reads and key events made while starting are seen. All modules
// are started before the first gauge is installed.
void StartSession(Session* s) {
  Layout& layout = *s->layout;
  // A panel whose modules are all missing (outlines alone) still runs.
  static ImportTableRecord unused;
  sim_host::Reset(layout.moduleCount > 0 ? layout.modules[0].module : sim_host::Module{&unused, nullptr});
  sim_host::SetWatcher({s, OnRead, OnKeyEvent});
  sound_stand_in::Reset();
  ResetReport();
  s->progressAt = GetTickCount64();
  module_call::SetCycle(0);
  for (int m = 0; m < layout.moduleCount; ++m) sim_host::StartModule(layout.modules[m]);
  Echo(s);
  if (!s->options.lateInstall) Install(s);
}

// Returns 2 at the first step that cannot be carried out and leaves the rest unrun; 0 otherwise,
// even with failed expectations. A scenario in which no step needed the gauges still has them
// installed at the end.
int RunSteps(Session* s) {
  for (int i = 0; i < s->scenario->stepCount; ++i) {
    const Step& step = s->scenario->steps[i];
    if (!s->installed && (scenario_file::NeedsOf(step.kind) & scenario_file::kNeedsInstalled)) Install(s);
    if (!RunStep(s, step)) return 2;
    Echo(s);
  }
  if (!s->installed) Install(s);
  return 0;
}

// One live action: the step is prepared, run and, if asked, recorded. A refused step changes
// nothing on the panel and is not recorded. The fault text is cleared first, so that what stands
// there afterwards comes from this step.
Acted Act(Session* s, Step* step, bool record) {
  s->fault[0] = '\0';
  if (!PrepareStep(s, step)) return Acted::Refused;
  if (!s->installed && (scenario_file::NeedsOf(step->kind) & scenario_file::kNeedsInstalled)) Install(s);
  bool done = RunStep(s, *step);
  Echo(s);
  // A step that failed is recorded too, since it may have changed the panel before failing. A step
  // that FormatStep cannot put into words leaves no line.
  if (record && s->record != nullptr) {
    char line[512];
    TextBuilder out(line, sizeof line);
    if (scenario_file::FormatStep(*step, &out)) WriteRecordLine(s, line, true);
  }
  return done ? Acted::Done : Acted::Failed;
}

// Cycles are only added up here; FlushCycles turns them into a single line when the next step is
// recorded or the record is closed. 36 single cycles thus cost one step of the record, not 36.
void RecordCycles(Session* s, int cycles) {
  if (s->record != nullptr) s->record->pendingCycles += cycles;
}

void RecordNote(Session* s, const char* text) {
  if (s->record == nullptr) return;
  // The prefix takes 8 characters: at most 1015 characters of note and the prefix make 1023, which
  // with the terminator just fills the line.
  char line[1024], shown[sizeof line - 8];  // a longer note cut in its middle, visibly
  TextBuilder(line, sizeof line).Format("# live: %s", path_parts::Shortened(text, shown, sizeof shown));
  WriteRecordLine(s, line, false);
}

// Writes out the cycles run after the last action before closing. The file pointer is cleared, so
// a second call does nothing and later lines are ignored.
void CloseRecord(Session* s) {
  StepRecord* r = s->record;
  if (r == nullptr || r->file == nullptr) return;
  FlushCycles(s);
  std::fclose(r->file);
  r->file = nullptr;
}

// The kind is settled by what lies under the point now, so a recorded click that hit nothing is
// replayed as a click-miss and holds, rather than failing as a click. The output is -1 because a
// click writes no file.
Step ClickStep(const Session* s, int placement, const char* name, int x, int y) {
  Step step = {};
  step.kind = MeetsArea(s->layout->placed[placement].gauge, x, y) ? StepKind::Click : StepKind::ClickMiss;
  TextBuilder(step.gauge, sizeof step.gauge).Append(name);
  step.click = {x, y};
  step.placement = placement;
  step.output = -1;
  return step;
}

void Cycle(Session* s) {
  const Layout& layout = *s->layout;
  // Counted before anything else, so the first cycle is number 1; calls made while modules start
  // run under cycle 0.
  s->cycle += 1;
  module_call::SetCycle(uint32_t(s->cycle));
  if (s->clocks.running) {
    using world::kPanelClock, world::kSecondOfMinute, world::kTimeOfDay;
    // The clocks go on from the values now in the variables, so a step that sets the time of day
    // is respected by the next tick.
    world::Reading now = world::Tick(&s->clocks, {sim_host::Variable(kTimeOfDay), sim_host::Variable(kSecondOfMinute),
                                                  sim_host::Variable(kPanelClock)});
    sim_host::SetVariable(kTimeOfDay, now.timeOfDay);
    sim_host::SetVariable(kSecondOfMinute, now.secondOfMinute);
    sim_host::SetVariable(kPanelClock, now.panelClock);
  }
  // What moved a held variable since (an on-event rule, this cycle's clocks)
  // is undone before any gauge reads it.
  for (int i = 0; i < s->heldCount; ++i) sim_host::SetVariable(s->held[i].id, s->held[i].value);
  if (s->options.echo) std::printf("cycle %d\n", s->cycle);
  sim_host::BeginPanelCycle();
  ServePlacements(layout, {s, nullptr, TraceSourceReads});
  // Collected before the row is written, so the writes made by the gauges in this cycle stand on
  // this cycle's row and not the next.
  ReadServer(s);
  if (s->trace != nullptr) {
    char label[16];
    TextBuilder(label, sizeof label).Format("%d", s->cycle);
    WriteRow(s->trace, label, true);
  }
  Echo(s);
}

// The gauges are removed before their modules are stopped, since their callbacks are the modules'
// code. What removal and stopping write to the offsets is collected last, into the closing row.
void EndSession(Session* s) {
  WritePlots(s);
  Remove(s);
  Layout& layout = *s->layout;
  for (int m = 0; m < layout.moduleCount; ++m) sim_host::StopModule(layout.modules[m]);
  Echo(s);
  ReadServer(s);
  if (s->trace != nullptr) WriteRow(s->trace, "remove", false);
}

// A status other than 0, such as RunSteps' 2, is passed on as it is. Otherwise a failed
// expectation or a trap gives 1, and a run with neither gives 0.
int ExitStatus(const Session& s, int status) {
  if (status != 0) return status;
  return s.expectFailed > 0 || sim_host::TrapCount() > 0 ? 1 : 0;
}

bool ReloadModule(Session* s, int m, char* why, size_t size) {
  Layout& layout = *s->layout;
  // The trace's columns hold the placements' own headers, which stay where
  // they are: nothing of them to move.
  bool ok = ReloadModule(&layout, m, s->installed, {s, nullptr, EchoAfter}, why, size);
  // Written whether the reload worked or not, so the trace shows where it was tried.
  if (s->trace != nullptr) WriteRow(s->trace, "reload", false);
  return ok;
}

// Collects pending writes before counting. The count is kept by the trace, so without one it is 0.
int WriteCount(Session* s) {
  ReadServer(s);
  return s->trace != nullptr ? s->trace->writeCount : 0;
}

void WriteTraceSoFar(Session* s) {
  if (s->trace == nullptr || s->trace->file == nullptr) return;
  ReadServer(s);
  WriteRow(s->trace, "fault", false);
  // Closed before its size is asked, so the last rows are in the file and in the figure. Gauges
  // are not removed nor modules stopped here; this only saves what was traced before the fault.
  CloseTrace(s->trace);
  char size[32];
  DescribeFileSize(s->trace->path, size, sizeof size);
  std::fprintf(stderr, "panel_host: the trace so far, up to the fault in cycle %d (the row \"fault\"): %s (%s)\n",
               s->cycle, s->trace->path, size);
}

const char* ClaimOutput(Session* s, const char* name) {
  // The folder is filled in on first use, here or in ClaimInput, whichever is called first.
  if (s->outputs.folder == nullptr) s->outputs.folder = s->options.outDir;
  char why[400];
  int output = output_names::Claim(&s->outputs, name, 0, why, sizeof why);
  if (output < 0) {
    std::fprintf(stderr, "panel_host: --out %s: %s\n", s->outputs.folder, why);
    return nullptr;
  }
  // The path belongs to the session's output list. A refused name gives null, with the reason
  // already printed.
  return s->outputs.outputs[output].path;
}

bool ClaimInput(Session* s, const char* what, const char* path) {
  if (s->outputs.folder == nullptr) s->outputs.folder = s->options.outDir;
  char why[800];
  if (output_names::AddInput(&s->outputs, what, path, why, sizeof why)) return true;
  std::fprintf(stderr, "panel_host: --out %s: %s\n", s->outputs.folder, why);
  return false;
}

// step.placement must already be a valid index into the layout's placements; it is not checked
// here.
sim_host::AnyGaugeHeader* GaugeOf(const Session* s, const Step& step) {
  return s->layout->placed[step.placement].gauge;
}

// Units change at 1024 and 1048576 bytes: 1023 gives "1023 bytes", 1536 gives "1.5 KB" and 1048576
// gives "1.0 MB".
void DescribeFileSize(const char* path, char* text, size_t size) {
  TextBuilder out(text, size);
  long long bytes = FileBytes(path);
  if (bytes < 0) out.Append("missing");
  else if (bytes < 1024) out.Format("%lld bytes", bytes);
  else if (bytes < 1024 * 1024) out.Format("%.1f KB", double(bytes) / 1024.0);
  else out.Format("%.1f MB", double(bytes) / (1024.0 * 1024.0));
}

}  // namespace panel_host
