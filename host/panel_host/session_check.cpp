// What a session checks before anything runs: the gauges its steps name,
// what each step needs, the trace's columns, the plots' columns, the files
// it will write and the cycles it will run, each fault with its line.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/panel_host/session.h"
#include "host/pictures/render.h"

namespace panel_host {

namespace {

using scenario_file::Step;
using scenario_file::StepKind;
using text_builder::TextBuilder;

// The step's line and what is wrong with it; false.
__attribute__((format(printf, 3, 4))) bool Refuse(const Session* s, const Step& step, const char* format, ...) {
  char message[400];
  va_list arguments;
  va_start(arguments, format);
  TextBuilder(message, sizeof message).FormatV(format, arguments);
  va_end(arguments);
  if (step.line > 0) std::fprintf(stderr, "%s:%d: %s\n", s->options.scenarioPath, step.line, message);
  else std::fprintf(stderr, "panel_host: a step from the window: %s\n", message);  // no line of a file
  return false;
}

// The gauge a step names is on the panel, once, and more than an outline.
bool FindGauge(Session* s, Step* step) {
  switch (FindPlacement(*s->layout, step->gauge, s->checks.open, &step->placement)) {
    case Found::Placement:
      return true;
    case Found::Ambiguous:
      return Refuse(s, *step, "\"%s\" is on the panel more than once: say Module!Gauge", step->gauge);
    case Found::OutlineOnly:
      return Refuse(s, *step, "\"%s\" is only an outline on the panel: its module or gauge is missing", step->gauge);
    case Found::Closed: {
      if (step->kind == StepKind::Trace) return true;  // a column of every row, the window open or not
      int w = s->layout->panel->placements[step->placement].window;
      const panel_file::Window& window = s->layout->panel->windows[w];
      if (!s->checks.closedBy[w])
        return Refuse(s, *step,
                      "\"%s\" is only in a window that starts closed (visible=0), [%s], and is closed here: a window "
                      "line before this one opens it",
                      step->gauge, window.name);
      return Refuse(s, *step,
                    "\"%s\" is only in [%s], which a close-window line closed: a window line before this one opens it",
                    step->gauge, window.name);
    }
    case Found::Absent:
      break;
  }
  return Refuse(s, *step, "no gauge \"%s\" on the panel", step->gauge);
}

bool Claim(Session* s, const Step& step, const char* name) {
  char why[400];
  if (output_names::Claim(&s->outputs, name, step.line, why, sizeof why) >= 0) return true;
  return Refuse(s, step, "%s", why);
}

// Every file a step writes, by the one rule for outputs: a dump's file, a
// plot's picture, and a snapshot's, one per window or VC texture
// (NAME_Window01.png, NAME_VC01.png) when the panel has several.
bool ClaimOutputs(Session* s, Step* step) {
  const Layout& layout = *s->layout;
  step->output = s->outputs.count;
  char name[output_names::kMaxPath];
  if (step->kind == StepKind::Dump) return Claim(s, *step, step->dump.name);
  if (step->kind == StepKind::Plot) {
    TextBuilder(name, sizeof name).Format("%s.png", step->plot.file);
    return Claim(s, *step, name);
  }
  if (step->kind != StepKind::Snapshot) return true;
  int pictures = layout.panel->windowCount;
  for (int w = 0; w < pictures; ++w) {
    char picture[64];
    if (pictures > 1) PictureName(layout, w, picture, sizeof picture);
    TextBuilder out(name, sizeof name);
    if (pictures == 1) out.Format("%s.png", step->snapshot.name);
    else out.Format("%s_%s.png", step->snapshot.name, picture);
    if (!Claim(s, *step, name)) return false;
  }
  return true;
}

// A trace line's column: a name of its own, room for it (the lamps' kept).
bool TakeColumn(Session* s, const Step& step) {
  StepChecks& c = s->checks;
  for (int i = 0; i < c.columnCount; ++i)
    if (std::strcmp(c.columns[i], step.trace.name) == 0)
      return Refuse(s, step, "the trace column \"%s\" is named twice", step.trace.name);
  if (c.columnCount >= c.columnRoom)
    return Refuse(s, step, "more trace columns than the trace has room for (at most %d columns, %d of them the "
                  "panel's lamps)", kMaxColumns, kMaxColumns - c.columnRoom);
  c.columns[c.columnCount++] = step.trace.name;
  // The placement's own header, whose address stays while its module is
  // reloaded: an outline's shows nothing until a reload finds its gauge.
  if (s->trace != nullptr) AddColumn(s->trace, step.trace.name, &s->layout->placed[step.placement].header, true);
  return true;
}

// The lamps on the panel (by their records), whose trace columns follow
// the scenario's.
int LampCount(const Layout& layout) {
  int lamps = 0;
  for (int i = 0; i < layout.panel->placementCount; ++i)
    if (layout.placed[i].first && IsLamp(layout.placed[i].gauge)) ++lamps;
  return lamps;
}

void AddLampColumns(Session* s) {
  if (s->trace == nullptr) return;
  const Layout& layout = *s->layout;
  int dropped = 0;
  for (int i = 0; i < layout.panel->placementCount; ++i)
    if (layout.placed[i].first && IsLamp(layout.placed[i].gauge) &&
        !AddColumn(s->trace, layout.panel->placements[i].gauge, layout.placed[i].gauge, false))
      ++dropped;
  int lamps = LampCount(layout);
  if (dropped > 0)
    std::fprintf(stderr, "%s: warning: the panel has %d lamps; the trace has room for %d of them\n", layout.panelPath,
                 lamps, lamps - dropped);
}

// Every plotted column is a trace line's, wherever that line stands.
bool PlotsTraced(Session* s) {
  const StepChecks& c = s->checks;
  const scenario_file::Scenario& scenario = *s->scenario;
  for (int i = 0; i < scenario.stepCount; ++i) {
    const Step& step = scenario.steps[i];
    if (step.kind != StepKind::Plot) continue;
    for (int p = 0; p < step.plot.columnCount; ++p) {
      bool traced = false;
      for (int t = 0; t < c.columnCount; ++t) traced |= std::strcmp(c.columns[t], step.plot.columns[p]) == 0;
      if (!traced) return Refuse(s, step, "no trace line names the column \"%s\"", step.plot.columns[p]);
    }
  }
  return true;
}

// Drawn without it, the gauge would show the window's background: say so
// once, before anything runs.
void WarnOfBadBitmaps(const Layout& layout) {
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const Placed& placed = layout.placed[i];
    if (!placed.first) continue;
    uint32_t id = 0;
    bool missing = false;
    char why[200];
    if (!render::FindBadBitmap(static_cast<HMODULE>(layout.modules[placed.module].library), placed.gauge, &id,
                               &missing, why, sizeof why))
      continue;
    const panel_file::Placement& p = layout.panel->placements[i];
    char reason[sizeof why + 4] = "";
    if (!missing && why[0] != '\0') TextBuilder(reason, sizeof reason).Format(" (%s)", why);
    AddWarning(layout.warnings, layout.panelPath, p.line, false, nullptr,
               "gauge \"%s\" names bitmap %u, which %s%s: the gauge is not drawn", placed.gauge->gaugeName, id,
               missing ? "its module lacks" : "cannot be read", reason);
  }
}

// A window or close-window line names a window the panel shows; the
// windows open from then on, for the steps after it.
bool TakeWindow(Session* s, const Step& step) {
  int w = WindowNamed(*s->layout, step.window.name);
  if (w < 0) {
    char shown[200];
    ShownWindows(*s->layout, shown, sizeof shown);
    return Refuse(s, step, "no window \"%s\" is shown on the panel (shown:%s)", step.window.name, shown);
  }
  s->checks.open[w] = step.kind == StepKind::Window;
  s->checks.closedBy[w] = step.kind == StepKind::CloseWindow;
  return true;
}

}  // namespace

bool PrepareStep(Session* s, Step* step) {
  unsigned needs = scenario_file::NeedsOf(step->kind);
  step->output = -1;
  if ((step->kind == StepKind::Window || step->kind == StepKind::CloseWindow) && !TakeWindow(s, *step)) return false;
  // A placement given with the step (the live window's click, on the gauge
  // under the pointer even where its name is the panel's twice) stands.
  bool placed = step->placement >= 0 && step->placement < s->layout->panel->placementCount &&
                s->layout->placed[step->placement].gauge != nullptr;
  if ((needs & scenario_file::kNeedsGauge) && !placed && !FindGauge(s, step)) return false;
  // The live window shows a closed window when none is open: it takes no clicks.
  if ((needs & scenario_file::kNeedsGauge) && placed && !s->checks.open[s->layout->panel->placements[step->placement].window])
    return Refuse(s, *step, "\"%s\" is in [%s], which is closed: Shift and its number opens it", step->gauge,
                  s->layout->panel->windows[s->layout->panel->placements[step->placement].window].name);
  if ((needs & scenario_file::kNeedsServer) && !s->options.server)
    return Refuse(s, *step, "this step needs the offset server (--server)");
  StepChecks& c = s->checks;
  bool rule = step->kind == StepKind::OnEventToggle || step->kind == StepKind::OnEventSet;
  if (rule && c.rules + 1 > kMaxRules) return Refuse(s, *step, "more than %d on-event rules", kMaxRules);
  if (step->kind == StepKind::Cycles && c.cycles + step->cycles.count > s->options.limits.cycles)
    return Refuse(s, *step,
                  "the steps' cycles come to %lld by this line, more than the run's limit of %lld cycles "
                  "(--max-cycles N raises it)",
                  c.cycles + step->cycles.count, s->options.limits.cycles);
  if (step->kind == StepKind::Trace && !TakeColumn(s, *step)) return false;
  if (!ClaimOutputs(s, step)) return false;
  if (rule) c.rules += 1;
  if (step->kind == StepKind::Cycles) c.cycles += step->cycles.count;
  return true;
}

bool CheckSession(Session* s) {
  if (s->outputs.folder == nullptr) s->outputs.folder = s->options.outDir;
  s->checks = {};
  for (int w = 0; w < s->layout->panel->windowCount; ++w) s->checks.open[w] = s->layout->pictures[w].served;
  int lamps = LampCount(*s->layout);
  s->checks.columnRoom = kMaxColumns - (lamps < kMaxColumns ? lamps : kMaxColumns);
  for (int i = 0; i < s->scenario->stepCount; ++i)
    if (!PrepareStep(s, &s->scenario->steps[i])) return false;
  AddLampColumns(s);
  WarnOfBadBitmaps(*s->layout);
  return PlotsTraced(s);
}

}  // namespace panel_host
