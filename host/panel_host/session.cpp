#include "host/panel_host/session.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/offset_server/offset_server.h"
#include "host/panel_host/gauge_report.h"
#include "host/pictures/render.h"
#include "host/testing/sound_double.h"

namespace bench {

namespace {

using scenario_file::Step;
using scenario_file::StepKind;

constexpr uint32_t kOutsidePanel = 0xFF101112u;

test_host::AnyGaugeHeader* GaugeOf(const Session* s, int index) {
  return s->layout->placed[s->stepGauge[index]].gauge;
}

void OutputPath(const Session* s, char* path, size_t size, const char* name, const char* extension) {
  std::snprintf(path, size, "%s\\%s%s", s->options.outDir, name, extension);
}

void Remember(Session* s, const char* path) {
  if (s->outputCount < kMaxOutputs) std::snprintf(s->outputs[s->outputCount++], sizeof s->outputs[0], "%s", path);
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
    double value = rule.toggle ? (test_host::Variable(rule.variable) != 0.0 ? 0.0 : 1.0) : rule.value;
    test_host::SetVariable(rule.variable, value);
  }
  Echo(s);  // sound calls before the key event, in the order the module made them
}

// --- installing and removing ------------------------------------------------

void Install(Session* s) {
  const Layout& layout = *s->layout;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    if (!layout.placed[i].first) continue;
    if (s->options.echo) std::printf("install \"%s\"\n", layout.placed[i].gauge->gaugeName);
    test_host::Install(layout.placed[i].gauge);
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
    test_host::Remove(layout.placed[i].gauge);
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
  test_host::SetVariable(step.id, step.value);
  return true;
}

bool Advance(Session*, const Step& step, int) {
  test_host::SetVariable(step.id, test_host::Variable(step.id) + step.value);
  return true;
}

bool Click(Session* s, const Step& step, int index) {
  test_host::AnyGaugeHeader* gauge = GaugeOf(s, index);
  int32_t answer = test_host::Click(gauge, step.x, step.y);
  if (s->options.echo) {
    if (answer == -1) std::printf("click \"%s\" (%d, %d): no mouse area there\n", gauge->gaugeName, step.x, step.y);
    else std::printf("click \"%s\" (%d, %d) -> %d\n", gauge->gaugeName, step.x, step.y, answer);
  } else if (answer == -1) {
    std::printf("%s:%d: no mouse area of \"%s\" at (%d, %d)\n", s->options.scenarioPath, step.line, gauge->gaugeName,
                step.x, step.y);
  }
  return true;
}

bool Cycles(Session* s, const Step& step, int) {
  for (int i = 0; i < step.count; ++i) Cycle(s);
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
    char path[260];
    OutputPath(s, path, sizeof path, name, ".png");
    const Picture& pic = layout.pictures[w];
    raster::Surface canvas = raster::MakeSurface(pic.width, pic.height, kOutsidePanel);
    bool ok = canvas.pixels != nullptr;
    if (ok) {
      DrawPicture(layout, w, &canvas);
      ok = render::WritePng(canvas, path);
      raster::FreeSurface(&canvas);
    }
    if (!ok) {
      std::fprintf(stderr, "%s:%d: snapshot failed\n", s->options.scenarioPath, step.line);
      return false;
    }
    std::printf("snapshot %s\n", path);
    Remember(s, path);
  }
  return true;
}

bool SoundEnded(Session*, const Step& step, int) {
  sound_double::SetPlaying(step.text, false);
  return true;
}

bool LoadResult(Session*, const Step& step, int) {
  sound_double::SetLoadResult(step.text, step.count);
  return true;
}

bool PlayResult(Session*, const Step& step, int) {
  sound_double::SetPlayResult(step.text, step.count);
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
  double actual = test_host::Variable(step.id);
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
  test_host::AnyGaugeHeader* gauge = GaugeOf(s, index);
  test_host::SendService(gauge, step.id);
  std::printf("service %u to \"%s\"\n", step.id, gauge->gaugeName);
  return true;
}

// Declarations, taken in by CheckSession and EndSession.
bool Nothing(Session*, const Step&, int) { return true; }

// In StepKind's order.
constexpr Handler kHandlers[] = {
    Say, Set, Advance, Click, Cycles, Seed, Dump, Snapshot, SoundEnded, LoadResult, PlayResult,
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
    char title[2 * scenario_file::kTextSize];
    std::snprintf(title, sizeof title, "%s against panel cycles", step.text);
    if (render::WriteSeries(path, title, count == 1 ? columns[0] : nullptr, series, count, step.value, step.high))
      Remember(s, path);
    else
      std::fprintf(stderr, "panel_host: cannot write %s\n", path);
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
  test_host::Reset(layout.modules[0].module);
  test_host::SetWatcher({s, OnRead, OnKeyEvent});
  sound_double::Reset();
  ResetReport();
  for (int m = 0; m < layout.moduleCount; ++m) test_host::StartModule(layout.modules[m]);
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
  if (s->options.echo) std::printf("cycle %d\n", s->cycle);
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    if (!layout.placed[i].first) continue;
    test_host::Cycle(layout.placed[i].gauge);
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
  for (int m = 0; m < layout.moduleCount; ++m) test_host::StopModule(layout.modules[m]);
  Echo(s);
  ReadServer(s);
  if (s->trace != nullptr) WriteRow(s->trace, "remove", false);
}

int WriteCount(Session* s) {
  ReadServer(s);
  return s->trace != nullptr ? s->trace->writeCount : 0;
}

}  // namespace bench
