#include "host/panel_host/session.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/offset_server/offset_server.h"
#include "host/panel_host/gauge_report.h"
#include "host/pictures/render.h"
#include "host/simulator/module_call.h"
#include "host/simulator/sound_stand_in.h"

namespace panel_host {

namespace {

using scenario_file::Step;
using scenario_file::StepKind;

constexpr uint32_t kOutsidePanel = 0xFF101112u;

sim_host::AnyGaugeHeader* GaugeOf(const Session* s, int index) {
  return s->layout->placed[s->stepGauge[index]].gauge;
}

void OutputPath(const Session* s, char* path, size_t size, const char* name, const char* extension) {
  std::snprintf(path, size, "%s\\%s%s", s->options.outDir, name, extension);
}

void Remember(Session* s, const char* path) {
  if (s->outputCount < kMaxOutputs) std::snprintf(s->outputs[s->outputCount++], sizeof s->outputs[0], "%s", path);
  else s->outputsUnlisted += 1;
}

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
  if (s->readHook != nullptr) s->readHook(s->readHookContext, id, value);
}

void OnKeyEvent(void* context, uint32_t id, uint32_t) {
  auto* s = static_cast<Session*>(context);
  for (int i = 0; i < s->ruleCount; ++i) {
    const Rule& rule = s->rules[i];
    if (rule.event != id) continue;
    double value = rule.toggle ? (sim_host::Variable(rule.variable) != 0.0 ? 0.0 : 1.0) : rule.value;
    sim_host::SetVariable(rule.variable, value);
  }
  Echo(s);  // sound calls before the key event, in the order the module made them
}

// --- installing and removing ------------------------------------------------

void Install(Session* s) {
  const Layout& layout = *s->layout;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    if (!layout.placed[i].first) continue;
    if (s->options.echo) std::printf("install \"%s\"\n", layout.placed[i].gauge->gaugeName);
    sim_host::Install(layout.placed[i].gauge);
    Echo(s);
  }
  s->installed = true;
  ReadServer(s);
  if (s->trace != nullptr) WriteRow(s->trace, "install", false);
}

void Remove(Session* s) {
  const Layout& layout = *s->layout;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    if (!layout.placed[i].first) continue;
    if (s->options.echo) std::printf("remove \"%s\"\n", layout.placed[i].gauge->gaugeName);
    sim_host::Remove(layout.placed[i].gauge);
    Echo(s);
  }
}

// --- the steps ----------------------------------------------------------------

bool Near(double actual, double expected) {
  return std::fabs(actual - expected) <= 1e-6 * (std::fabs(expected) > 1.0 ? std::fabs(expected) : 1.0);
}

void Expectation(Session* s, const Step& step, bool held, double actual) {
  if (held) {
    s->expectHeld += 1;
    return;
  }
  s->expectFailed += 1;
  std::printf("%s:%d: expected %.9g, found %.9g\n", s->options.scenarioPath, step.line, step.value, actual);
}

double OffsetValue(const Step& step) {
  uint8_t bytes[8] = {};
  offset_server::Peek(step.id, step.size, bytes);
  uint32_t word = 0;
  switch (step.type) {
    case scenario_file::OffsetType::U8: return bytes[0];
    case scenario_file::OffsetType::U16: return bytes[0] | bytes[1] << 8;
    case scenario_file::OffsetType::U32:
      std::memcpy(&word, bytes, 4);
      return word;
    case scenario_file::OffsetType::Float: {
      float f;
      std::memcpy(&f, bytes, 4);
      return f;
    }
    case scenario_file::OffsetType::Double: {
      double d;
      std::memcpy(&d, bytes, 8);
      return d;
    }
  }
  return 0;
}

using Handler = bool (*)(Session* s, const Step& step, int index);

bool Say(Session*, const Step& step, int) {
  std::printf("# %s\n", step.text);
  return true;
}

bool Set(Session*, const Step& step, int) {
  sim_host::SetVariable(step.id, step.value);
  return true;
}

bool Advance(Session*, const Step& step, int) {
  sim_host::SetVariable(step.id, sim_host::Variable(step.id) + step.value);
  return true;
}

// 'the mouse areas of "Clock": (188, 126) 31 x 31, (0, 126) 31 x 31', or
// that the gauge has none: where a click would land.
void DescribeAreas(sim_host::AnyGaugeHeader* gauge, char* text, size_t size) {
  int at = std::snprintf(text, size, "the mouse areas of \"%s\":", gauge->gaugeName);
  int count = 0;
  const MouseArea* area = gauge->mouseAreas;
  for (int i = 0; area != nullptr && area[i].areaKind != ListEnd && i < 64; ++i) {
    const MouseArea& a = area[i];
    if (a.areaKind != ChildArea || a.mouseCallback == nullptr) continue;
    int n = std::snprintf(text + at, size - size_t(at), "%s (%d, %d) %d x %d", count > 0 ? "," : "", a.areaX, a.areaY,
                          a.areaWidth, a.areaHeight);
    if (n < 0 || size_t(at + n) >= size) break;
    at += n;
    ++count;
  }
  if (count == 0) std::snprintf(text, size, "\"%s\" has no mouse area", gauge->gaugeName);
}

// A click, or a click-miss, which must meet no area; a click that meets no
// area, or a click-miss that meets one, fails the scenario as an expect does.
bool Click(Session* s, const Step& step, int index) {
  sim_host::AnyGaugeHeader* gauge = GaugeOf(s, index);
  bool wantMiss = step.kind == StepKind::ClickMiss;
  const char* name = wantMiss ? "click-miss" : "click";
  bool missed = sim_host::AreaAt(gauge, step.x, step.y) == nullptr;
  int32_t answer = sim_host::Click(gauge, step.x, step.y);
  if (s->options.echo) {
    if (missed) std::printf("%s \"%s\" (%d, %d): no mouse area there\n", name, gauge->gaugeName, step.x, step.y);
    else std::printf("%s \"%s\" (%d, %d) -> %d\n", name, gauge->gaugeName, step.x, step.y, answer);
  }
  if (missed == wantMiss) {
    if (wantMiss) s->expectHeld += 1;
    return true;
  }
  s->expectFailed += 1;
  char areas[512];
  DescribeAreas(gauge, areas, sizeof areas);
  std::printf("%s:%d: %s \"%s\" (%d, %d) %s; %s\n", s->options.scenarioPath, step.line, name, gauge->gaugeName,
              step.x, step.y, missed ? "meets no mouse area" : "meets a mouse area", areas);
  return true;
}

// A line on stderr every so often while a long step runs, so that a run of
// minutes is seen to move, with the size of what it is writing.
void Progress(Session* s, const Step& step, int done) {
  if (s->options.progressMs < 0) return;
  unsigned long long now = GetTickCount64();
  if (now - s->progressAt < static_cast<unsigned long long>(s->options.progressMs)) return;
  s->progressAt = now;
  char logs[400] = "";
  if (s->trace != nullptr && s->trace->file != nullptr) {
    std::fflush(s->trace->file);
    char size[32];
    DescribeFileSize(s->trace->path, size, sizeof size);
    std::snprintf(logs, sizeof logs, "; trace %s", size);
  }
  if (s->options.serverLog != nullptr) {
    char size[32];
    DescribeFileSize(s->options.serverLog, size, sizeof size);
    size_t at = std::strlen(logs);
    std::snprintf(logs + at, sizeof logs - at, ", server log %s", size);
  }
  std::fprintf(stderr, "panel_host: %s:%d: cycle %d of %d (%d in all)%s\n", s->options.scenarioPath, step.line, done,
               step.count, s->cycle, logs);
}

bool Cycles(Session* s, const Step& step, int) {
  for (int i = 0; i < step.count; ++i) {
    Cycle(s);
    Progress(s, step, i + 1);
  }
  return true;
}

bool Seed(Session*, const Step& step, int) {
  offset_server::Poke(step.id, step.size, &step.bits);
  return true;
}

bool Dump(Session* s, const Step& step, int) {
  char path[260];
  OutputPath(s, path, sizeof path, step.text, "");
  if (!offset_server::Dump(path)) {
    std::fprintf(stderr, "panel_host: cannot write %s\n", path);
    return false;
  }
  std::printf("dump %s\n", path);
  Remember(s, path);
  return true;
}

// One picture of the whole panel, or with several windows (or VC textures)
// one per window, named after it: NAME_Window01.png, NAME_VC01.png.
bool Snapshot(Session* s, const Step& step, int) {
  const Layout& layout = *s->layout;
  int pictures = layout.panel->windowCount;
  for (int w = 0; w < pictures; ++w) {
    char name[160];
    if (pictures == 1) {
      std::snprintf(name, sizeof name, "%s", step.text);
    } else {
      char picture[64];
      PictureName(layout, w, picture, sizeof picture);
      std::snprintf(name, sizeof name, "%s_%s", step.text, picture);
    }
    char path[260], why[400];
    OutputPath(s, path, sizeof path, name, ".png");
    if (!WritePicturePng(layout, w, kOutsidePanel, path, why, sizeof why)) {
      std::fprintf(stderr, "%s:%d: snapshot failed: %s\n", s->options.scenarioPath, step.line, why);
      return false;
    }
    std::printf("snapshot %s\n", path);
    Remember(s, path);
  }
  return true;
}

bool SoundEnded(Session*, const Step& step, int) {
  sound_stand_in::SetPlaying(step.text, false);
  return true;
}

bool LoadResult(Session*, const Step& step, int) {
  sound_stand_in::SetLoadResult(step.text, step.count);
  return true;
}

bool PlayResult(Session*, const Step& step, int) {
  sound_stand_in::SetPlayResult(step.text, step.count);
  return true;
}

bool OnEvent(Session* s, const Step& step, int) {
  s->rules[s->ruleCount++] = {step.id, step.target, step.kind == StepKind::OnEventToggle, step.value};
  return true;
}

bool ExpectValue(Session* s, const Step& step, int index) {
  double actual = TopValue(GaugeOf(s, index));
  Expectation(s, step, Near(actual, step.value), actual);
  return true;
}

bool ExpectOffset(Session* s, const Step& step, int) {
  double actual = OffsetValue(step);
  Expectation(s, step, Near(actual, step.value), actual);
  return true;
}

bool ExpectVariable(Session* s, const Step& step, int) {
  double actual = sim_host::Variable(step.id);
  Expectation(s, step, Near(actual, step.value), actual);
  return true;
}

bool ExpectWrites(Session* s, const Step& step, int) {
  int writes = WriteCount(s);
  Expectation(s, step, writes == step.count, writes);
  return true;
}

bool Print(Session* s, const Step&, int index) {
  PrintValues(GaugeOf(s, index));
  return true;
}

bool Service(Session* s, const Step& step, int index) {
  sim_host::AnyGaugeHeader* gauge = GaugeOf(s, index);
  sim_host::SendService(gauge, step.id);
  std::printf("service %u to \"%s\"\n", step.id, gauge->gaugeName);
  return true;
}

// Declarations, taken in by CheckSession and EndSession.
bool Nothing(Session*, const Step&, int) { return true; }

// In StepKind's order.
constexpr Handler kHandlers[] = {
    Say, Set, Advance, Click, Click, Cycles, Seed, Dump, Snapshot, SoundEnded, LoadResult, PlayResult,
    OnEvent, OnEvent, ExpectValue, ExpectOffset, ExpectVariable, ExpectWrites,
    Print, Service, Nothing, Nothing, Nothing,
};
static_assert(sizeof kHandlers / sizeof kHandlers[0] == size_t(StepKind::Window) + 1);

// The columns of a plot line, split at its spaces.
int PlotColumns(const Step& step, char (*columns)[scenario_file::kTextSize], int most) {
  int count = 0;
  for (const char* p = step.text; *p != '\0' && count < most;) {
    const char* end = std::strchr(p, ' ');
    int length = end != nullptr ? int(end - p) : int(std::strlen(p));
    std::snprintf(columns[count++], scenario_file::kTextSize, "%.*s", length, p);
    p += length;
    while (*p == ' ') ++p;
  }
  return count;
}

constexpr int kMaxPlotColumns = 8;

void WritePlots(Session* s) {
  for (int i = 0; i < s->scenario->stepCount; ++i) {
    const Step& step = s->scenario->steps[i];
    if (step.kind != StepKind::Plot || s->trace == nullptr) continue;
    char columns[kMaxPlotColumns][scenario_file::kTextSize];
    int count = PlotColumns(step, columns, kMaxPlotColumns);
    plot::Series series[kMaxPlotColumns];
    int drawn = 0;
    for (int c = 0; c < count; ++c) {
      series[c].name = columns[c];
      series[c].values = SamplesOf(*s->trace, columns[c], &series[c].count);
      if (series[c].count > 0) ++drawn;
    }
    if (drawn == 0) continue;  // no cycle ran
    char path[260];
    OutputPath(s, path, sizeof path, step.label, ".png");
    if (s->trace->sampleCount < s->cycle)
      std::fprintf(stderr, "%s:%d: the plot %s shows the first %d of %d cycles (at most %d are kept)\n",
                   s->options.scenarioPath, step.line, path, s->trace->sampleCount, s->cycle, kMaxSamples);
    char title[2 * scenario_file::kTextSize];
    std::snprintf(title, sizeof title, "%s against panel cycles", step.text);
    char note[300];
    if (render::WriteSeries(path, title, count == 1 ? columns[0] : nullptr, series, count, step.value, step.high,
                            note, sizeof note)) {
      if (note[0] != '\0') std::fprintf(stderr, "%s:%d: warning: the plot %s: %s\n", s->options.scenarioPath, step.line, path, note);
      Remember(s, path);
    } else
      std::fprintf(stderr, "panel_host: cannot write %s\n", path);
  }
}

// Drawn without it, the gauge would show the window's background: say so
// once, before anything runs.
void WarnOfBadBitmaps(const Layout& layout) {
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const Placed& placed = layout.placed[i];
    if (!placed.first) continue;
    uint32_t id = 0;
    bool missing = false;
    if (!render::FindBadBitmap(static_cast<HMODULE>(layout.modules[placed.module].library), placed.gauge, &id,
                               &missing))
      continue;
    const panel_file::Placement& p = layout.panel->placements[i];
    char where[300];
    if (p.line > 0) std::snprintf(where, sizeof where, "%s:%d", layout.panelPath, p.line);
    else std::snprintf(where, sizeof where, "%s", layout.panelPath);
    std::fprintf(stderr, "%s: warning: gauge \"%s\" names bitmap %u, which %s: the gauge is not drawn\n",
                 where, placed.gauge->gaugeName, id, missing ? "its module lacks" : "cannot be read");
  }
}

}  // namespace

bool CheckSession(Session* s) {
  const scenario_file::Scenario& scenario = *s->scenario;
  const char* file = s->options.scenarioPath;
  int rules = 0;
  for (int i = 0; i < scenario.stepCount; ++i) {
    const Step& step = scenario.steps[i];
    unsigned needs = scenario_file::NeedsOf(step.kind);
    s->stepGauge[i] = -1;
    if (needs & scenario_file::kNeedsGauge) {
      s->stepGauge[i] = FindPlacement(*s->layout, step.text);
      if (s->stepGauge[i] == -2) {
        std::fprintf(stderr, "%s:%d: \"%s\" is on the panel more than once: say Module!Gauge\n", file, step.line,
                     step.text);
        return false;
      }
      if (s->stepGauge[i] == -3) {
        std::fprintf(stderr, "%s:%d: \"%s\" is only an outline on the panel: its module or gauge is missing\n", file,
                     step.line, step.text);
        return false;
      }
      if (s->stepGauge[i] < 0) {
        std::fprintf(stderr, "%s:%d: no gauge \"%s\" on the panel\n", file, step.line, step.text);
        return false;
      }
    }
    if ((needs & scenario_file::kNeedsServer) && !s->options.server) {
      std::fprintf(stderr, "%s:%d: this step needs the offset server (--server)\n", file, step.line);
      return false;
    }
    bool rule = step.kind == StepKind::OnEventToggle || step.kind == StepKind::OnEventSet;
    if (rule && ++rules > kMaxRules) {
      std::fprintf(stderr, "%s:%d: more than %d on-event rules\n", file, step.line, kMaxRules);
      return false;
    }
    if (step.kind == StepKind::Trace) {
      for (int j = 0; j < i; ++j)
        if (scenario.steps[j].kind == StepKind::Trace && std::strcmp(scenario.steps[j].label, step.label) == 0) {
          std::fprintf(stderr, "%s:%d: the trace column \"%s\" is named twice\n", file, step.line, step.label);
          return false;
        }
    }
    if (step.kind == StepKind::Trace && s->trace != nullptr &&
        !AddColumn(s->trace, step.label, GaugeOf(s, i), true)) {
      std::fprintf(stderr, "%s:%d: more than %d trace columns\n", file, step.line, kMaxColumns);
      return false;
    }
  }
  // The lamps, by their records, after the scenario's own columns.
  const Layout& layout = *s->layout;
  for (int i = 0; s->trace != nullptr && i < layout.panel->placementCount; ++i)
    if (layout.placed[i].first && IsLamp(layout.placed[i].gauge))
      AddColumn(s->trace, layout.panel->placements[i].gauge, layout.placed[i].gauge, false);
  WarnOfBadBitmaps(layout);
  // Every plotted column is a trace line's.
  for (int i = 0; i < scenario.stepCount; ++i) {
    const Step& step = scenario.steps[i];
    if (step.kind != StepKind::Plot) continue;
    char columns[kMaxPlotColumns][scenario_file::kTextSize];
    int count = PlotColumns(step, columns, kMaxPlotColumns);
    for (int c = 0; c < count; ++c) {
      bool traced = false;
      for (int j = 0; j < scenario.stepCount; ++j)
        traced |= scenario.steps[j].kind == StepKind::Trace && std::strcmp(scenario.steps[j].label, columns[c]) == 0;
      if (!traced) {
        std::fprintf(stderr, "%s:%d: no trace line names the column \"%s\"\n", file, step.line, columns[c]);
        return false;
      }
    }
  }
  return true;
}

void StartSession(Session* s) {
  Layout& layout = *s->layout;
  sim_host::Reset(layout.modules[0].module);
  sim_host::SetWatcher({s, OnRead, OnKeyEvent});
  sound_stand_in::Reset();
  ResetReport();
  s->progressAt = GetTickCount64();
  module_call::SetCycle(0);
  for (int m = 0; m < layout.moduleCount; ++m) sim_host::StartModule(layout.modules[m]);
  Echo(s);
  if (!s->options.lateInstall) Install(s);
}

int RunSteps(Session* s) {
  for (int i = 0; i < s->scenario->stepCount; ++i) {
    const Step& step = s->scenario->steps[i];
    if (!s->installed && (scenario_file::NeedsOf(step.kind) & scenario_file::kNeedsInstalled)) Install(s);
    if (!kHandlers[int(step.kind)](s, step, i)) return 2;
    Echo(s);
  }
  if (!s->installed) Install(s);
  return 0;
}

void Cycle(Session* s) {
  const Layout& layout = *s->layout;
  s->cycle += 1;
  module_call::SetCycle(uint32_t(s->cycle));
  if (s->options.echo) std::printf("cycle %d\n", s->cycle);
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    if (!layout.placed[i].first) continue;
    sim_host::Cycle(layout.placed[i].gauge);
    if (s->trace != nullptr) RecordSourceReads(s->trace, layout.placed[i].gauge);
  }
  ReadServer(s);
  if (s->trace != nullptr) {
    char label[16];
    std::snprintf(label, sizeof label, "%d", s->cycle);
    WriteRow(s->trace, label, true);
  }
  Echo(s);
}

void EndSession(Session* s) {
  WritePlots(s);
  Remove(s);
  Layout& layout = *s->layout;
  for (int m = 0; m < layout.moduleCount; ++m) sim_host::StopModule(layout.modules[m]);
  Echo(s);
  ReadServer(s);
  if (s->trace != nullptr) WriteRow(s->trace, "remove", false);
}

int WriteCount(Session* s) {
  ReadServer(s);
  return s->trace != nullptr ? s->trace->writeCount : 0;
}

void WriteTraceSoFar(Session* s) {
  if (s->trace == nullptr || s->trace->file == nullptr) return;
  ReadServer(s);
  WriteRow(s->trace, "fault", false);
  CloseTrace(s->trace);
  char size[32];
  DescribeFileSize(s->trace->path, size, sizeof size);
  std::fprintf(stderr, "panel_host: the trace so far, up to the fault in cycle %d (the row \"fault\"): %s (%s)\n",
               s->cycle, s->trace->path, size);
}

void DescribeFileSize(const char* path, char* text, size_t size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
    std::snprintf(text, size, "missing");
    return;
  }
  unsigned long long bytes = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if (bytes < 1024) std::snprintf(text, size, "%llu bytes", bytes);
  else if (bytes < 1024 * 1024) std::snprintf(text, size, "%.1f KB", bytes / 1024.0);
  else std::snprintf(text, size, "%.1f MB", bytes / (1024.0 * 1024.0));
}

}  // namespace panel_host
