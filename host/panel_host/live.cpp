#include "host/panel_host/live.h"

#include <windows.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/pictures/text.h"
#include "host/simulator/sound_stand_in.h"

namespace panel_host {

namespace {

constexpr uint32_t kTimeOfDay = 557;      // seconds since midnight
constexpr uint32_t kClockSeconds = 5;     // seconds of the current minute
constexpr double kCycleSeconds = 1.0 / 18;  // the panel rate
constexpr int kMaxVariables = 64;
constexpr int kMaxEvents = 64;  // the strip shows the newest
constexpr uint32_t kOverlayColour = 0xFFFF40FFu;
constexpr uint32_t kOverlayBacking = 0xFF141418u;
constexpr uint32_t kOutsidePanel = 0xFF101112u;

struct Live {
  Session* session;
  int picture;  // the window shown
  uint32_t ids[kMaxVariables];  // in the order first read
  int idCount;
  bool pinnedTime, pinnedSeconds;  // set by the scenario or the user: the clock leaves it
  double clockStart;
  int64_t clockCycles;
  FILE* record;  // live.txt
  char recordPath[MAX_PATH];
  int recordedSteps;
  bool recordFull;
  int pendingCycles;
  char events[kMaxEvents][96];
  int eventCount;  // ever; the last kMaxEvents are kept
  int seenKeyEvents, seenSoundCalls;
  int snapshots;
  bool paused;
};

void NoteRead(void* context, uint32_t id, double) {
  auto* live = static_cast<Live*>(context);
  for (int i = 0; i < live->idCount; ++i)
    if (live->ids[i] == id) return;
  if (live->idCount < kMaxVariables) live->ids[live->idCount++] = id;
}

// --- live.txt -----------------------------------------------------------------

void Record(Live* live, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Record(Live* live, const char* format, ...) {
  if (live->record == nullptr || live->recordFull) return;
  if (live->recordedSteps >= scenario_file::kMaxSteps) {
    live->recordFull = true;
    std::printf("live: %s holds %d steps, as many as a scenario may; later actions are not recorded\n",
                live->recordPath, scenario_file::kMaxSteps);
    return;
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(live->record, format, args);
  va_end(args);
  std::fputc('\n', live->record);
  std::fflush(live->record);
  live->recordedSteps += 1;
}

// The cycles since the last action, then where the running clock stands, so
// that the replay reaches the action in the same state.
void RecordBeforeAction(Live* live) {
  if (live->pendingCycles > 0) Record(live, "cycles %d", live->pendingCycles);
  live->pendingCycles = 0;
  if (!live->pinnedTime) Record(live, "set %u %.17g", kTimeOfDay, sim_host::Variable(kTimeOfDay));
  if (!live->pinnedSeconds) Record(live, "set %u %.17g", kClockSeconds, sim_host::Variable(kClockSeconds));
}

void OpenRecord(Live* live, const char* scenarioPath) {
  std::snprintf(live->recordPath, sizeof live->recordPath, "%s\\live.txt", live->session->options.outDir);
  live->record = std::fopen(live->recordPath, "wb");
  if (live->record == nullptr) {
    std::printf("live: cannot write %s; what is done in the window is not recorded\n", live->recordPath);
    return;
  }
  if (scenarioPath != nullptr) {
    FILE* in = std::fopen(scenarioPath, "rb");
    char buffer[4096];
    size_t n = 0;
    bool newline = true;
    while (in != nullptr && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      std::fwrite(buffer, 1, n, live->record);
      newline = buffer[n - 1] == '\n';
    }
    if (in != nullptr) std::fclose(in);
    if (!newline) std::fputc('\n', live->record);
  }
  std::fprintf(live->record, "# live: what was done in the window\n");
  live->recordedSteps = live->session->scenario->stepCount;
}

void CloseRecord(Live* live) {
  if (live->record == nullptr) return;
  if (live->pendingCycles > 0) Record(live, "cycles %d", live->pendingCycles);
  std::fclose(live->record);
  std::printf("live: what was done in the window, as a scenario: %s\n", live->recordPath);
}

// --- the strip's events -------------------------------------------------------

void AddEvent(Live* live, const char* line) {
  std::snprintf(live->events[live->eventCount % kMaxEvents], sizeof live->events[0], "%s", line);
  live->eventCount += 1;
}

const char* OpName(sound_stand_in::Op op) {
  switch (op) {
    case sound_stand_in::Op::Load: return "load";
    case sound_stand_in::Op::IsPlaying: return "is-playing";
    case sound_stand_in::Op::Play: return "play";
    case sound_stand_in::Op::SetVolume: return "volume";
    case sound_stand_in::Op::Stop: return "stop";
    case sound_stand_in::Op::Free: return "free";
  }
  return "?";
}

// Sound calls, then key events, since the last look.
void TakeEvents(Live* live) {
  char line[96];
  for (int n = sound_stand_in::CallCount(); live->seenSoundCalls < n; ++live->seenSoundCalls) {
    sound_stand_in::Call call = sound_stand_in::CallAt(live->seenSoundCalls);
    if (call.op == sound_stand_in::Op::IsPlaying) continue;
    if (call.op == sound_stand_in::Op::Play)
      std::snprintf(line, sizeof line, "%d: play %s%s", live->session->cycle, call.path, call.argument ? " loop" : "");
    else
      std::snprintf(line, sizeof line, "%d: %s %s", live->session->cycle, OpName(call.op), call.path);
    AddEvent(live, line);
  }
  for (int n = sim_host::KeyEventCount(); live->seenKeyEvents < n; ++live->seenKeyEvents) {
    sim_host::KeyEvent event = sim_host::KeyEventAt(live->seenKeyEvents);
    std::snprintf(line, sizeof line, "%d: key event %u:%u", live->session->cycle, event.id, event.value);
    AddEvent(live, line);
  }
}

// --- the window's hooks -------------------------------------------------------

void RunClock(Live* live) {
  double now = std::fmod(live->clockStart + double(live->clockCycles) * kCycleSeconds, 86400.0);
  if (!live->pinnedTime) sim_host::SetVariable(kTimeOfDay, now);
  if (!live->pinnedSeconds) sim_host::SetVariable(kClockSeconds, std::fmod(now, 60.0));
  live->clockCycles += 1;
}

void LiveCycle(void* context) {
  auto* live = static_cast<Live*>(context);
  RunClock(live);
  Cycle(live->session);
  live->pendingCycles += 1;
  TakeEvents(live);
  if (live->paused) {
    std::printf("live: cycle %d\n", live->session->cycle);  // one step while paused
    std::fflush(stdout);
  }
}

void RunState(void* context, bool paused) {
  auto* live = static_cast<Live*>(context);
  live->paused = paused;
  if (paused) std::printf("live: paused after cycle %d\n", live->session->cycle);
  else std::printf("live: running from cycle %d\n", live->session->cycle);
  std::fflush(stdout);
}

void LiveDraw(void* context, raster::Surface* canvas) {
  const Live& live = *static_cast<Live*>(context);
  DrawPicture(*live.session->layout, live.picture, canvas);
}

const char* StepName(const Layout& layout, int placement, char* name, size_t size) {
  const panel_file::Placement& p = layout.panel->placements[placement];
  if (FindPlacement(layout, p.gauge) == placement) std::snprintf(name, size, "%s", p.gauge);
  else std::snprintf(name, size, "%s!%s", p.module, p.gauge);
  return name;
}

void LiveClick(void* context, int x, int y) {
  auto* live = static_cast<Live*>(context);
  const Layout& layout = *live->session->layout;
  int gx = 0, gy = 0;
  int i = PlacementAt(layout, live->picture, x, y, &gx, &gy);
  if (i < 0) return;
  char name[2 * panel_file::kNameSize];
  StepName(layout, i, name, sizeof name);
  RecordBeforeAction(live);
  Record(live, "click %s %d %d", name, gx, gy);
  int32_t answer = sim_host::Click(layout.placed[i].gauge, gx, gy);
  std::printf("live: click %s %d %d%s\n", name, gx, gy, answer == -1 ? " (no mouse area there)" : "");
  std::fflush(stdout);
  TakeEvents(live);
}

int VariableCount(void* context) { return static_cast<Live*>(context)->idCount; }

void VariableAt(void* context, int index, uint32_t* id, double* value) {
  *id = static_cast<Live*>(context)->ids[index];
  *value = sim_host::Variable(*id);
}

void SetVariable(void* context, uint32_t id, double value) {
  auto* live = static_cast<Live*>(context);
  RecordBeforeAction(live);
  Record(live, "set %u %.17g", id, value);
  sim_host::SetVariable(id, value);
  if (id == kTimeOfDay) live->pinnedTime = true;
  if (id == kClockSeconds) live->pinnedSeconds = true;
  std::printf("live: set %u %.17g\n", id, value);
  std::fflush(stdout);
}

int EventCount(void* context) {
  auto* live = static_cast<Live*>(context);
  return live->eventCount < kMaxEvents ? live->eventCount : kMaxEvents;
}

void EventAt(void* context, int index, char* text, int size) {
  auto* live = static_cast<Live*>(context);
  int first = live->eventCount < kMaxEvents ? 0 : live->eventCount - kMaxEvents;
  std::snprintf(text, size_t(size), "%s", live->events[(first + index) % kMaxEvents]);
}

void Outline(raster::Surface* s, int x, int y, int w, int h) {
  auto put = [s](int px, int py) {
    if (px >= 0 && py >= 0 && px < s->width && py < s->height) s->pixels[py * s->width + px] = kOverlayColour;
  };
  for (int t = 0; t < 2; ++t) {
    for (int i = x; i < x + w; ++i) put(i, y + t), put(i, y + h - 1 - t);
    for (int j = y; j < y + h; ++j) put(x + t, j), put(x + w - 1 - t, j);
  }
}

// Every mouse area of every placement, in panel pixels, named by its gauge.
void Overlay(void* context, raster::Surface* canvas) {
  const Live& live = *static_cast<Live*>(context);
  const Layout& layout = *live.session->layout;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const Placed& p = layout.placed[i];
    const panel_file::Placement& at = layout.panel->placements[i];
    if (p.gauge == nullptr || at.window != live.picture || p.gridWidth <= 0 || p.gridHeight <= 0) continue;
    for (MouseArea* area = p.gauge->mouseAreas; area != nullptr && area->areaKind != ListEnd; ++area) {
      if (area->areaKind != ChildArea) continue;
      int x = at.x + area->areaX * p.width / p.gridWidth;
      int y = at.y + area->areaY * p.height / p.gridHeight;
      int w = area->areaWidth * p.width / p.gridWidth;
      int h = area->areaHeight * p.height / p.gridHeight;
      Outline(canvas, x, y, w, h);
      // Below the area on a dark backing, every other one a line lower, so
      // that the names of narrow neighbours stay apart.
      int labelY = y + h + 1 + (i % 2) * 12;
      int labelW = text::Width(p.gauge->gaugeName, 11.0) + 4;
      for (int row = labelY; row < labelY + 12 && row < canvas->height; ++row)
        for (int col = x; col < x + labelW && col < canvas->width; ++col)
          if (row >= 0 && col >= 0) canvas->pixels[row * canvas->width + col] = kOverlayBacking;
      text::Draw(canvas, x + 2, labelY, p.gauge->gaugeName, kOverlayColour, 11.0);
    }
  }
}

bool Snapshot(void* context, char* text, int size) {
  auto* live = static_cast<Live*>(context);
  Session* s = live->session;
  char name[32], path[MAX_PATH];
  std::snprintf(name, sizeof name, "live_%d", ++live->snapshots);
  std::snprintf(path, sizeof path, "%s\\%s.png", s->options.outDir, name);
  char why[400];
  if (!WritePicturePng(*s->layout, live->picture, kOutsidePanel, path, why, sizeof why)) {
    std::snprintf(text, size_t(size), "%s", why);
    std::printf("live: snapshot failed: %s\n", why);
    return false;
  }
  RecordBeforeAction(live);
  Record(live, "snapshot %s", name);
  std::snprintf(text, size_t(size), "%s", path);
  std::printf("live: snapshot %s\n", path);
  std::fflush(stdout);
  return true;
}

constexpr live_strip::Hooks kHooks = {VariableCount, VariableAt, SetVariable, EventCount, EventAt, Overlay, Snapshot,
                                      RunState};

// What the scenario sets itself, the clock leaves alone.
void PinFromScenario(Live* live) {
  const scenario_file::Scenario& scenario = *live->session->scenario;
  for (int i = 0; i < scenario.stepCount; ++i) {
    const scenario_file::Step& step = scenario.steps[i];
    uint32_t id = 0;
    if (step.kind == scenario_file::StepKind::Set || step.kind == scenario_file::StepKind::Advance) id = step.id;
    else if (step.kind == scenario_file::StepKind::OnEventSet || step.kind == scenario_file::StepKind::OnEventToggle)
      id = step.target;
    else
      continue;
    if (id == kTimeOfDay) live->pinnedTime = true;
    if (id == kClockSeconds) live->pinnedSeconds = true;
  }
}

// Every element variable the host refreshes counts as read.
void NoteElementVariables(Live* live) {
  const Layout& layout = *live->session->layout;
  for (int i = 0; i < layout.panel->placementCount; ++i)
    for (int layer = 1; layout.placed[i].gauge != nullptr; ++layer) {
      ElementRecord* element = sim_host::Layer(layout.placed[i].gauge, layer);
      if (element == nullptr) break;
      const ModuleVariable* source = nullptr;
      if (element->elementKind == Needle) source = &reinterpret_cast<sim_host::AnyNeedle*>(element)->sourceVariable;
      else if (element->elementKind == Icon) source = &reinterpret_cast<sim_host::AnyIcon*>(element)->sourceVariable;
      if (source != nullptr && source->variableId != 0) NoteRead(live, source->variableId, 0);
    }
}

}  // namespace

render::WindowResult RunLive(Session* session, int picture, const char* scenarioPath) {
  Live live = {};
  live.session = session;
  live.picture = picture;
  SYSTEMTIME now;
  GetLocalTime(&now);
  live.clockStart = now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1000.0;
  live.seenKeyEvents = sim_host::KeyEventCount();
  live.seenSoundCalls = sound_stand_in::CallCount();
  PinFromScenario(&live);
  NoteElementVariables(&live);
  session->readHook = NoteRead;
  session->readHookContext = &live;
  OpenRecord(&live, scenarioPath);

  const Picture& shown = session->layout->pictures[picture];
  render::WindowPanel window = {shown.width, shown.height, &live, LiveCycle, LiveDraw, LiveClick, &kHooks};
  render::WindowResult result = render::RunPanelWindow(window);
  CloseRecord(&live);
  session->readHook = nullptr;
  return result;
}

}  // namespace panel_host
