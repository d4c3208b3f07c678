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
  std::fprintf(stderr, "%s:%d: %s\n", s->options.scenarioPath, step.line, message);
  return false;
}

// The gauge a step names is on the panel, once, and more than an outline.
bool FindGauge(Session* s, const Step& step, int index) {
  switch (FindPlacement(*s->layout, step.gauge, &s->stepGauge[index])) {
    case Found::Placement:
      return true;
    case Found::Ambiguous:
      return Refuse(s, step, "\"%s\" is on the panel more than once: say Module!Gauge", step.gauge);
    case Found::OutlineOnly:
      return Refuse(s, step, "\"%s\" is only an outline on the panel: its module or gauge is missing", step.gauge);
    case Found::Closed:
      return Refuse(s, step, "\"%s\" is only in a window that starts closed (visible=0): open it with a window line",
                    step.gauge);
    case Found::Absent:
      break;
  }
  return Refuse(s, step, "no gauge \"%s\" on the panel", step.gauge);
}

// Each step has what it needs: its gauge, the server, room for its rule, a
// column name of its own.
bool CheckNeeds(Session* s) {
  const scenario_file::Scenario& scenario = *s->scenario;
  int rules = 0;
  for (int i = 0; i < scenario.stepCount; ++i) {
    const Step& step = scenario.steps[i];
    unsigned needs = scenario_file::NeedsOf(step.kind);
    s->stepGauge[i] = -1;
    if ((needs & scenario_file::kNeedsGauge) && !FindGauge(s, step, i)) return false;
    if ((needs & scenario_file::kNeedsServer) && !s->options.server)
      return Refuse(s, step, "this step needs the offset server (--server)");
    bool rule = step.kind == StepKind::OnEventToggle || step.kind == StepKind::OnEventSet;
    if (rule && ++rules > kMaxRules) return Refuse(s, step, "more than %d on-event rules", kMaxRules);
    if (step.kind != StepKind::Trace) continue;
    for (int j = 0; j < i; ++j)
      if (scenario.steps[j].kind == StepKind::Trace && std::strcmp(scenario.steps[j].trace.name, step.trace.name) == 0)
        return Refuse(s, step, "the trace column \"%s\" is named twice", step.trace.name);
  }
  return true;
}

// The scenario's columns, then one per lamp on the panel (by its records).
// The lamps' room is kept, so a trace line past the rest is refused.
bool AddColumns(Session* s) {
  if (s->trace == nullptr) return true;
  const Layout& layout = *s->layout;
  int lamps = 0;
  for (int i = 0; i < layout.panel->placementCount; ++i)
    if (layout.placed[i].first && IsLamp(layout.placed[i].gauge)) ++lamps;
  int room = kMaxColumns - (lamps < kMaxColumns ? lamps : kMaxColumns);
  const scenario_file::Scenario& scenario = *s->scenario;
  for (int i = 0, columns = 0; i < scenario.stepCount; ++i) {
    const Step& step = scenario.steps[i];
    if (step.kind != StepKind::Trace) continue;
    if (++columns > room)
      return Refuse(s, step, "more trace columns than the trace has room for (at most %d columns, %d of them the "
                    "panel's lamps)", kMaxColumns, kMaxColumns - room);
    AddColumn(s->trace, step.trace.name, GaugeOf(s, i), true);
  }
  int dropped = 0;
  for (int i = 0; i < layout.panel->placementCount; ++i)
    if (layout.placed[i].first && IsLamp(layout.placed[i].gauge) &&
        !AddColumn(s->trace, layout.panel->placements[i].gauge, layout.placed[i].gauge, false))
      ++dropped;
  if (dropped > 0)
    std::fprintf(stderr, "%s: warning: the panel has %d lamps; the trace has room for %d of them\n", layout.panelPath,
                 lamps, lamps - dropped);
  return true;
}

// Every plotted column is a trace line's.
bool CheckPlots(const Session* s) {
  const scenario_file::Scenario& scenario = *s->scenario;
  for (int i = 0; i < scenario.stepCount; ++i) {
    const Step& step = scenario.steps[i];
    if (step.kind != StepKind::Plot) continue;
    for (int c = 0; c < step.plot.columnCount; ++c) {
      bool traced = false;
      for (int j = 0; j < scenario.stepCount; ++j)
        traced |= scenario.steps[j].kind == StepKind::Trace &&
                  std::strcmp(scenario.steps[j].trace.name, step.plot.columns[c]) == 0;
      if (!traced) return Refuse(s, step, "no trace line names the column \"%s\"", step.plot.columns[c]);
    }
  }
  return true;
}

bool Claim(Session* s, const Step& step, const char* name) {
  char why[400];
  if (output_names::Claim(&s->outputs, name, step.line, why, sizeof why) >= 0) return true;
  return Refuse(s, step, "%s", why);
}

// Every file a step writes, by the one rule for outputs: a dump's file, a
// plot's picture, and a snapshot's, one per window or VC texture
// (NAME_Window01.png, NAME_VC01.png) when the panel has several.
bool ClaimOutputs(Session* s) {
  const scenario_file::Scenario& scenario = *s->scenario;
  const Layout& layout = *s->layout;
  for (int i = 0; i < scenario.stepCount; ++i) {
    const Step& step = scenario.steps[i];
    s->stepOutput[i] = s->outputs.count;
    char name[output_names::kMaxPath];
    if (step.kind == StepKind::Dump && !Claim(s, step, step.dump.name)) return false;
    if (step.kind == StepKind::Plot) {
      TextBuilder(name, sizeof name).Format("%s.png", step.plot.file);
      if (!Claim(s, step, name)) return false;
    }
    if (step.kind != StepKind::Snapshot) continue;
    int pictures = layout.panel->windowCount;
    for (int w = 0; w < pictures; ++w) {
      char picture[64];
      if (pictures > 1) PictureName(layout, w, picture, sizeof picture);
      TextBuilder out(name, sizeof name);
      if (pictures == 1) out.Format("%s.png", step.snapshot.name);
      else out.Format("%s_%s.png", step.snapshot.name, picture);
      if (!Claim(s, step, name)) return false;
    }
  }
  return true;
}

// The cycles of all the steps, known before the run: within its limit.
bool CheckCycles(const Session* s) {
  const scenario_file::Scenario& scenario = *s->scenario;
  long long total = 0;
  for (int i = 0; i < scenario.stepCount; ++i) {
    const Step& step = scenario.steps[i];
    if (step.kind != StepKind::Cycles) continue;
    total += step.cycles.count;
    if (total <= s->options.limits.cycles) continue;
    return Refuse(s, step,
                  "the steps' cycles come to %lld by this line, more than the run's limit of %lld cycles "
                  "(--max-cycles N raises it)",
                  total, s->options.limits.cycles);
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
    char where[300];
    TextBuilder at(where, sizeof where);
    if (p.line > 0) at.Format("%s:%d", layout.panelPath, p.line);
    else at.Append(layout.panelPath);
    char reason[sizeof why + 4] = "";
    if (!missing && why[0] != '\0') TextBuilder(reason, sizeof reason).Format(" (%s)", why);
    std::fprintf(stderr, "%s: warning: gauge \"%s\" names bitmap %u, which %s%s: the gauge is not drawn\n", where,
                 placed.gauge->gaugeName, id, missing ? "its module lacks" : "cannot be read", reason);
  }
}

}  // namespace

bool CheckSession(Session* s) {
  if (s->outputs.folder == nullptr) s->outputs.folder = s->options.outDir;
  if (!CheckNeeds(s) || !AddColumns(s)) return false;
  WarnOfBadBitmaps(*s->layout);
  return CheckPlots(s) && ClaimOutputs(s) && CheckCycles(s);
}

}  // namespace panel_host
