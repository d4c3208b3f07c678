#include "host/panel_host/live/live.h"

#include <windows.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/common/path_parts.h"
#include "host/common/text_builder.h"
#include "host/common/text_lines.h"
#include "host/offset_server/offset_server.h"
#include "host/panel_host/output_names.h"
#include "host/panel_host/live/live_edit.h"
#include "host/panel_host/live/live_offsets.h"
#include "host/pictures/render.h"
#include "host/pictures/text.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/variable_names.h"

namespace panel_host {

namespace {

using world::kTimeOfDay;
constexpr uint32_t kClockSeconds = world::kSecondOfMinute;
constexpr int kMaxVariables = 64;
constexpr int kMaxEvents = 64;  // the strip shows the newest
constexpr int kFoldReach = 4;   // a line the same as one of the last few is folded into it
constexpr uint32_t kOverlayColour = 0xFFFF40FFu;  // mouse areas
constexpr uint32_t kFrameColour = 0xFF40C8FFu;    // every gauge
constexpr uint32_t kOverlayBacking = 0xFF141418u;
constexpr int kLabelHeight = 12;
constexpr int kMaxLabels = panel_file::kMaxPlacements;

// A line of the event list: the same line again counts, with its last cycle.
struct Event {
  char text[96];
  int first, last;
  int count;
};

// A gauge as the window last drew it: where, and what from.
struct DrawnGauge {
  const void* gauge;
  int x, y, width, height;
  picture_cache::State state;
};

struct Live {
  Session* session;
  panel_file::Panel* panel;  // the run's, which edit mode moves
  int picture;  // the window shown
  char title[256];
  uint32_t ids[kMaxVariables];  // in the order first read
  int idCount;
  bool pinnedTime, pinnedSeconds;  // set by the scenario: the clock goes on from there
  StepRecord record;  // live.txt, written by the session as it acts
  Event events[kMaxEvents];  // oldest first
  int eventCount;
  Editor editor;
  OffsetPane offsets;
  sim_host::LogCursor keyEvents, soundCalls;  // what the strip has shown
  int snapshots;
  bool paused;
  bool editing;
  bool askedToQuit;  // moved gauges not written: the next Q quits
  int drawnPicture;  // the window last drawn, -1 before the first
  DrawnGauge drawn[panel_file::kMaxPlacements];
};

void NoteRead(void* context, uint32_t id, double) {
  auto* live = static_cast<Live*>(context);
  for (int i = 0; i < live->idCount; ++i)
    if (live->ids[i] == id) return;
  if (live->idCount < kMaxVariables) live->ids[live->idCount++] = id;
}

// --- live.txt -----------------------------------------------------------------

using scenario_file::Step;
using scenario_file::StepKind;

void OpenRecord(Live* live, const char* scenarioPath) {
  StepRecord& r = live->record;
  const output_names::Outputs& claimed = live->session->outputs;
  for (int i = 0; i < claimed.count; ++i)  // claimed with the run's other files
    if (output_names::SameName(claimed.outputs[i].name, "live.txt"))
      text_builder::TextBuilder(r.path, sizeof r.path).Append(claimed.outputs[i].path);
  r.file = r.path[0] != '\0' ? std::fopen(r.path, "wb") : nullptr;
  if (r.file == nullptr) {
    std::printf("live: cannot write %s; what is done in the window is not recorded\n", r.path);
    return;
  }
  if (scenarioPath != nullptr) {
    FILE* in = std::fopen(scenarioPath, "rb");
    char buffer[4096];
    size_t n = 0;
    bool newline = true;
    while (in != nullptr && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      std::fwrite(buffer, 1, n, r.file);
      newline = buffer[n - 1] == '\n';
    }
    if (in != nullptr) std::fclose(in);
    if (!newline) std::fputc('\n', r.file);
  }
  std::fprintf(r.file, "# live: what was done in the window\n");
  r.steps = live->session->scenario->stepCount;
  live->session->record = &r;
}

// Moved gauges not written when the window closes: said, with how many,
// and each kept in live.txt as a comment, where it was and where the file
// has it, so that the move can be done again.
void KeepUnwrittenMoves(Live* live) {
  int placements[panel_file::kMaxPlacements];
  int count = UnwrittenMoves(live->editor, placements, panel_file::kMaxPlacements);
  if (count == 0) return;
  char line[1024];  // two paths and the words
  text_builder::TextBuilder note(line, sizeof line);
  note.Format("%d moved gauge%s not written to %s: ", count, count == 1 ? "" : "s", live->session->layout->panelPath);
  if (live->record.file != nullptr) note.Format("kept in %s as comments (# live: not written: ...)", live->record.path);
  else note.Append("lost, and live.txt could not be written");
  std::printf("live: %s\n", line);
  RecordNote(live->session, line);
  for (int i = 0; i < count; ++i) {
    char where[256];
    DescribeUnwritten(live->editor, placements[i], where, sizeof where);
    text_builder::TextBuilder(line, sizeof line).Format("not written: %s", where);
    std::printf("live: %s\n", line);
    RecordNote(live->session, line);
  }
  std::fflush(stdout);
}

void CloseLiveRecord(Live* live) {
  KeepUnwrittenMoves(live);
  if (live->record.file == nullptr) return;
  CloseRecord(live->session);
  live->session->record = nullptr;
  std::printf("live: what was done in the window, as a scenario: %s\n", live->record.path);
}

Step MakeStep(StepKind kind) {
  Step step = {};
  step.kind = kind;
  step.placement = step.output = -1;
  return step;
}

void TakeEvents(Live* live);

// What the user did, as a step: acted on by the session (checked, run,
// written to live.txt), and its line in the output ("live: set 769 1").
Acted Do(Live* live, Step* step, const char* more = "") {
  Acted acted = Act(live->session, step, true);
  char line[512];
  text_builder::TextBuilder out(line, sizeof line);
  scenario_file::FormatStep(*step, &out);
  if (acted == Acted::Refused) std::printf("live: %s: refused (see the message above)\n", line);
  else std::printf("live: %s%s\n", line, more);
  std::fflush(stdout);
  TakeEvents(live);
  return acted;
}

// --- the strip's events -------------------------------------------------------

// A repeat of one of the last few lines is that line again, counted, and
// the newest; the oldest line goes when the list is full.
void AddEvent(Live* live, const char* line) {
  int cycle = live->session->cycle;
  for (int back = 1; back <= kFoldReach && back <= live->eventCount; ++back) {
    int i = live->eventCount - back;
    if (std::strcmp(live->events[i].text, line) != 0) continue;
    Event same = live->events[i];
    std::memmove(&live->events[i], &live->events[i + 1], sizeof live->events[0] * size_t(live->eventCount - 1 - i));
    same.last = cycle;
    same.count += 1;
    live->events[live->eventCount - 1] = same;
    return;
  }
  if (live->eventCount == kMaxEvents) {
    std::memmove(&live->events[0], &live->events[1], sizeof live->events[0] * (kMaxEvents - 1));
    live->eventCount -= 1;
  }
  Event& e = live->events[live->eventCount++];
  std::snprintf(e.text, sizeof e.text, "%s", line);
  e.first = e.last = cycle;
  e.count = 1;
}

// Sound calls, then key events, since the last look.
void TakeEvents(Live* live) {
  char line[96];
  sound_stand_in::Call call;
  while (sound_stand_in::NextCall(&live->soundCalls, &call)) {
    if (call.op == sound_stand_in::Op::IsPlaying) continue;
    if (call.op == sound_stand_in::Op::Play)
      std::snprintf(line, sizeof line, "play %s%s", call.path, call.argument ? " loop" : "");
    else
      std::snprintf(line, sizeof line, "%s %s", sound_stand_in::OpName(call.op), call.path);
    AddEvent(live, line);
  }
  sim_host::KeyEvent event;
  while (sim_host::NextKeyEvent(&live->keyEvents, &event)) {
    const variable_names::KeyEvent* known = variable_names::FindKeyEvent(event.id);
    std::snprintf(line, sizeof line, "key event %u:%u%s%s", event.id, event.value, known != nullptr ? " " : "",
                  known != nullptr ? known->name : "");
    AddEvent(live, line);
  }
}

// --- the window's hooks -------------------------------------------------------

void LiveCycle(void* context) {
  auto* live = static_cast<Live*>(context);
  Cycle(live->session);
  RecordCycles(live->session, 1);
  TakeEvents(live);
  TakeExchange(&live->offsets, live->session->cycle);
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

bool SameDrawing(const DrawnGauge& a, const DrawnGauge& b) {
  return a.gauge == b.gauge && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         a.state.count == b.state.count &&
         std::memcmp(a.state.words, b.state.words, sizeof(uint64_t) * size_t(a.state.count)) == 0;
}

// The panel is drawn only where a gauge of the window shown would now be
// drawn otherwise than last time (the values of a cycle turned a hand, lit
// a lamp): the boxes of those gauges, drawn again with what lies under and
// over them. An idle panel costs a look at its gauges' states, a clock
// whose hands turn the clock's box.
int LiveDraw(void* context, raster::Surface* canvas, bool whole, raster::Box* changed, int most) {
  Live& live = *static_cast<Live*>(context);
  const Layout& layout = *live.session->layout;
  bool all = whole || live.drawnPicture != live.picture;
  int count = 0;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const panel_file::Placement& at = layout.panel->placements[i];
    if (at.window != live.picture) continue;
    const Placed& p = layout.placed[i];
    DrawnGauge now = {p.gauge, at.x, at.y, p.width, p.height, {}};
    if (p.gauge != nullptr)
      render::GaugeState(static_cast<HMODULE>(layout.modules[p.module].library), p.gauge, &now.state);
    DrawnGauge& was = live.drawn[i];
    if (!all && !SameDrawing(was, now)) {
      // Where it was and where it is (a gauge moved in edit mode).
      if (count + 2 > most) all = true;
      else {
        changed[count++] = {was.x, was.y, was.x + was.width, was.y + was.height};
        changed[count++] = {now.x, now.y, now.x + now.width, now.y + now.height};
      }
    }
    was = now;
  }
  if (!all && count == 0) return 0;
  const Picture& shown = layout.pictures[live.picture];
  // The panel area holds the largest window; a smaller one leaves the rest bare.
  bool bare = shown.width < canvas->width || shown.height < canvas->height;
  if (!all) {
    // Only those boxes drawn again, as a whole drawing draws them.
    count = raster::MergeOverlapping(changed, count);
    for (int i = 0; i < count && !all; ++i) {
      if (bare) raster::FillRect(canvas, changed[i].x0, changed[i].y0, changed[i].x1, changed[i].y1, kOutsidePanel);
      all = !DrawPictureWithin(layout, live.picture, canvas, changed[i]);
    }
    if (!all) return count;
  }
  if (bare) raster::FillRect(canvas, 0, 0, canvas->width, canvas->height, kOutsidePanel);
  DrawPicture(layout, live.picture, canvas);
  live.drawnPicture = live.picture;
  return -1;
}

void LiveClick(void* context, int x, int y) {
  auto* live = static_cast<Live*>(context);
  const Layout& layout = *live->session->layout;
  int gx = 0, gy = 0;
  int i = PlacementAt(layout, live->picture, x, y, &gx, &gy);
  if (i < 0) return;
  char name[2 * panel_file::kNameSize];
  PlacementName(layout, i, name, sizeof name);
  Step step = ClickStep(live->session, i, name, gx, gy);
  Do(live, &step, step.kind == StepKind::ClickMiss ? " (no mouse area there)" : "");
}

int VariableCount(void* context) { return static_cast<Live*>(context)->idCount; }

void VariableAt(void* context, int index, live_strip::VariableRow* row) {
  const Live& live = *static_cast<Live*>(context);
  uint32_t id = live.ids[index];
  const variable_names::Variable* known = variable_names::FindVariable(id);
  bool held = false;
  for (int i = 0; i < live.session->heldCount; ++i) held |= live.session->held[i].id == id;
  *row = {id, sim_host::Variable(id), known != nullptr ? known->name : "", known != nullptr ? known->unit : "",
          known != nullptr && known->kind == variable_names::Kind::Flag, held};
}

void SetVariable(void* context, uint32_t id, double value) {
  auto* live = static_cast<Live*>(context);
  Step step = MakeStep(StepKind::Set);
  step.set = {id, value};
  Do(live, &step);
}

// Held: kept at its value after the clocks' tick in every cycle (the clock leaves it);
// released: left to whatever moves it. One step each.
void HoldVariable(void* context, uint32_t id, bool hold) {
  auto* live = static_cast<Live*>(context);
  if (hold) NoteRead(live, id, 0);
  Step step = MakeStep(hold ? StepKind::Hold : StepKind::Release);
  step.hold.id = id;
  char at[48];
  std::snprintf(at, sizeof at, " at %s", text_lines::Digits(sim_host::Variable(id)).text);
  Do(live, &step, at);
}

int EventCount(void* context) { return static_cast<Live*>(context)->eventCount; }

void EventAt(void* context, int index, char* text, int size) {
  const Event& e = static_cast<Live*>(context)->events[index];
  text_builder::TextBuilder out(text, size_t(size));
  if (e.count == 1) out.Format("%d: %s", e.last, e.text);
  else out.Format("%d-%d: %s  (%d times)", e.first, e.last, e.text, e.count);
}

struct Box {
  int x, y, w, h;
};

bool Overlaps(const Box& a, const Box& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Where a label of w x h for the gauge at g goes: below it, above, inside,
// to its right or left, else ever lower below, the first place that is on
// the canvas and clear of every label placed so far.
Box PlaceLabel(const Box& g, int w, int h, const Box* placed, int count, const raster::Surface& canvas) {
  Box tries[] = {{g.x, g.y + g.h + 1, w, h}, {g.x, g.y - h - 1, w, h},     {g.x + 2, g.y + 2, w, h},
                 {g.x + g.w + 2, g.y, w, h}, {g.x - w - 2, g.y, w, h}, {g.x + 2, g.y + g.h - h - 2, w, h}};
  for (int n = 0;; ++n) {
    Box b = n < int(sizeof tries / sizeof tries[0]) ? tries[n] : Box{g.x, g.y + g.h + 1 + (n - 5) * (h + 1), w, h};
    bool clear = b.x >= 0 && b.y >= 0 && b.x + b.w <= canvas.width && b.y + b.h <= canvas.height;
    for (int i = 0; clear && i < count; ++i) clear = !Overlaps(b, placed[i]);
    if (clear || b.y > canvas.height) return b;
  }
}

// Every gauge of the window framed (outlines too) and named, its mouse
// areas outlined; no name covers another. In edit mode, the one picked.
void Overlay(void* context, raster::Surface* canvas) {
  const Live& live = *static_cast<Live*>(context);
  const Layout& layout = *live.session->layout;
  static Box labels[kMaxLabels];
  int labelCount = 0;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const Placed& p = layout.placed[i];
    const panel_file::Placement& at = layout.panel->placements[i];
    if (at.window != live.picture) continue;
    raster::StrokeRect(canvas, at.x, at.y, p.width, p.height, 1, kFrameColour);
    for (MouseArea* area = p.gauge != nullptr ? p.gauge->mouseAreas : nullptr;
         area != nullptr && area->areaKind != ListEnd && p.gridWidth > 0 && p.gridHeight > 0; ++area) {
      if (area->areaKind != ChildArea) continue;
      int x = at.x + area->areaX * p.width / p.gridWidth;
      int y = at.y + area->areaY * p.height / p.gridHeight;
      raster::StrokeRect(canvas, x, y, area->areaWidth * p.width / p.gridWidth, area->areaHeight * p.height / p.gridHeight, 2,
            kOverlayColour);
    }
  }
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const Placed& p = layout.placed[i];
    const panel_file::Placement& at = layout.panel->placements[i];
    if (at.window != live.picture) continue;
    char name[2 * panel_file::kNameSize];
    PlacementName(layout, i, name, sizeof name);
    Box label = PlaceLabel({at.x, at.y, p.width, p.height}, text::Width(name, 11.0) + 4, kLabelHeight, labels,
                           labelCount, *canvas);
    if (labelCount < kMaxLabels) labels[labelCount++] = label;
    for (int row = label.y; row < label.y + label.h && row < canvas->height; ++row)
      for (int col = label.x; col < label.x + label.w && col < canvas->width; ++col)
        if (row >= 0 && col >= 0) canvas->pixels[row * canvas->width + col] = kOverlayBacking;
    text::Draw(canvas, label.x + 2, label.y, name, p.gauge != nullptr ? kFrameColour : 0xFFE8C040u, 11.0);
  }
  if (live.editing) DrawSelection(live.editor, canvas);
}

// The panel's pictures as a snapshot step writes them (one per window on
// a panel of several, so that the replay names the same files); the
// status names the window shown.
bool Snapshot(void* context, char* text, int size) {
  auto* live = static_cast<Live*>(context);
  Session* s = live->session;
  Step step = MakeStep(StepKind::Snapshot);
  std::snprintf(step.snapshot.name, sizeof step.snapshot.name, "live_%d", ++live->snapshots);
  Acted acted = Do(live, &step);
  if (acted == Acted::Refused) {
    std::snprintf(text, size_t(size), "cannot write %s: see the output", step.snapshot.name);
    return false;
  }
  if (acted == Acted::Failed) {
    std::snprintf(text, size_t(size), "snapshot failed: see the output");
    return false;
  }
  path_parts::Shortened(s->outputs.outputs[step.output + live->picture].path, text, size_t(size));
  return true;
}

int CycleNow(void* context) { return static_cast<Live*>(context)->session->cycle; }

// --- the offsets pane ---------------------------------------------------------

int OffsetCount(void* context) { return ExchangedRows(static_cast<Live*>(context)->offsets); }

void OffsetAt(void* context, int index, char* text, int size) {
  ExchangedRow(static_cast<Live*>(context)->offsets, index, text, size);
}

int TankCount(void* context) { return TankRows(static_cast<Live*>(context)->offsets); }

void TankAt(void* context, int index, char* text, int size) {
  TankRow(static_cast<Live*>(context)->offsets, index, text, size);
}

// A level typed in the pane, stored as a seed step stores it.
void SetTank(void* context, int index, double percent) {
  auto* live = static_cast<Live*>(context);
  uint32_t offset = TankOffset(live->offsets, index);
  if (offset == 0) return;
  uint32_t level = TankLevel(percent);
  Step step = MakeStep(StepKind::Seed);
  step.seed = {offset, 4, double(level), level};
  Do(live, &step);
}

// --- edit mode and reloads ----------------------------------------------------

void EditMode(void* context, bool on) {
  auto* live = static_cast<Live*>(context);
  live->editing = on;
  std::printf("live: edit mode %s\n", on ? "on" : "off");
  std::fflush(stdout);
}

void EditPressHook(void* context, int x, int y) { EditPress(&static_cast<Live*>(context)->editor, x, y); }

void EditDragHook(void* context, int x, int y, bool freeAspect) {
  EditDrag(&static_cast<Live*>(context)->editor, x, y, freeAspect);
}

void EditReleaseHook(void* context) {
  auto* live = static_cast<Live*>(context);
  live->askedToQuit = false;
  char status[160];
  // Not a step: a move changes nothing the trace shows. A note for the reader.
  if (EditRelease(&live->editor, status, sizeof status)) RecordNote(live->session, status);
}

// R: the picked gauge's module, or with none picked every module.
void Reload(Live* live, char* status, size_t size) {
  Session* s = live->session;
  Layout& layout = *s->layout;
  int only = -1;
  if (live->editing && live->editor.selected >= 0) {
    only = ModuleNamed(layout, layout.panel->placements[live->editor.selected].module);
    if (only < 0) {
      text_builder::TextBuilder(status, size).Append("its module was never loaded: nothing to reload");
      return;
    }
  }
  text_builder::TextBuilder out(status, size);
  for (int m = 0; m < layout.moduleCount; ++m) {
    if (only >= 0 && m != only) continue;
    Step step = MakeStep(StepKind::Reload);
    text_builder::TextBuilder(step.reload.name, sizeof step.reload.name).Append(layout.moduleNames[m]);
    char cycle[32];
    std::snprintf(cycle, sizeof cycle, " in cycle %d", s->cycle);
    Acted acted = Do(live, &step, cycle);
    if (acted == Acted::Done && s->fault[0] == '\0') {
      out.Format("%sreloaded %s", m == only || m == 0 ? "" : ", ", layout.moduleNames[m]);
      continue;
    }
    // Recorded as what it was: a reload that did not load.
    char note[sizeof s->fault + 64];
    text_builder::TextBuilder(note, sizeof note).Format("reload %s did not load: %s: its gauges are outlines",
                                                        layout.moduleNames[m], s->fault);
    std::printf("live: %s\n", note);
    std::fflush(stdout);
    RecordNote(s, note);
    out.Format("%s%s does not load: see the output", m == only || m == 0 ? "" : ", ", layout.moduleNames[m]);
  }
}

bool EditKeyHook(void* context, live_strip::EditKey key, char* status, int size) {
  auto* live = static_cast<Live*>(context);
  Editor* e = &live->editor;
  size_t n = size_t(size);
  live->askedToQuit = false;  // a move or a write: the question is asked anew
  switch (key) {
    case live_strip::EditKey::Next: SelectNext(e, 1, status, n); return true;
    case live_strip::EditKey::Previous: SelectNext(e, -1, status, n); return true;
    // Each move a note in live.txt, as a drag's is.
    case live_strip::EditKey::Left:
      if (Nudge(e, -1, 0, status, n)) RecordNote(live->session, status);
      return true;
    case live_strip::EditKey::Right:
      if (Nudge(e, 1, 0, status, n)) RecordNote(live->session, status);
      return true;
    case live_strip::EditKey::Up:
      if (Nudge(e, 0, -1, status, n)) RecordNote(live->session, status);
      return true;
    case live_strip::EditKey::Down:
      if (Nudge(e, 0, 1, status, n)) RecordNote(live->session, status);
      return true;
    case live_strip::EditKey::Write: WriteBack(e, status, n); return true;
    case live_strip::EditKey::Undo:
      if (UndoMove(e, status, n)) RecordNote(live->session, status);
      return true;
    case live_strip::EditKey::Reload: Reload(live, status, n); return true;
  }
  return false;
}

// --- the pop-ups ----------------------------------------------------------------

// "[Window02] APU lamps": a window as the status line names it.
void WindowWords(const Layout& layout, int w, char* text, size_t size) {
  const panel_file::Window& window = layout.panel->windows[w];
  text_builder::TextBuilder(text, size).Format("[%s]%s%s", window.name, window.title[0] != '\0' ? " " : "",
                                               window.title);
}

void ShowWindow(Live* live, int w) {
  if (w == live->picture) return;
  live->picture = w;
  live->editor.picture = w;
  live->editor.selected = -1;
  live->editor.drag = Editor::Drag::None;
  char shown[160];
  WindowWords(*live->session->layout, w, shown, sizeof shown);
  std::printf("live: shows %s\n", shown);
  std::fflush(stdout);
}

// The first open window after the one shown, in the panel's order; -1 for none.
int NextOpen(const Live& live) {
  const Layout& layout = *live.session->layout;
  int count = layout.panel->windowCount;
  for (int k = 1; k <= count; ++k) {
    int w = (live.picture + k) % count;
    if (!layout.panel->windows[w].vcockpit && layout.pictures[w].served) return w;
  }
  return -1;
}

// Shift and a number, as the simulator's: WindowNN of number - 1 opened or
// closed by a step, so that live.txt replays it.
void ToggleWindow(void* context, int number, char* status, int size) {
  auto* live = static_cast<Live*>(context);
  const Layout& layout = *live->session->layout;
  text_builder::TextBuilder out(status, size_t(size));
  char name[16];
  text_builder::TextBuilder(name, sizeof name).Format("Window%02d", number - 1);
  int w = WindowNamed(layout, name);
  if (w < 0) {
    out.Format("Shift+%d: the panel shows no [%s]", number, name);
    return;
  }
  bool open = !layout.pictures[w].served;
  Step step = MakeStep(open ? StepKind::Window : StepKind::CloseWindow);
  text_builder::TextBuilder(step.window.name, sizeof step.window.name).Append(layout.panel->windows[w].name);
  if (Do(live, &step) != Acted::Done) {
    out.Append("refused: see the output");
    return;
  }
  char words[160];
  WindowWords(layout, w, words, sizeof words);
  out.Format("%s %s", open ? "opened" : "closed", words);
  if (open) ShowWindow(live, w);
  else if (w == live->picture && NextOpen(*live) >= 0) ShowWindow(live, NextOpen(*live));
}

void NextWindow(void* context, char* status, int size) {
  auto* live = static_cast<Live*>(context);
  int w = NextOpen(*live);
  text_builder::TextBuilder out(status, size_t(size));
  if (w < 0 || w == live->picture) {
    out.Append("no other window is open (Shift and its number opens one)");
    return;
  }
  ShowWindow(live, w);
  char words[160];
  WindowWords(*live->session->layout, w, words, sizeof words);
  out.Format("shows %s", words);
}

// Said in the strip for as long as it holds.
const char* Notice(void* context) {
  const StepRecord& r = static_cast<Live*>(context)->record;
  return r.full ? "live.txt is full (512 steps): later actions are not recorded" : nullptr;
}

// Q with moved gauges not written: asked once, in the strip and the
// output; the same again quits (the moves then kept in live.txt).
bool Quit(void* context, char* status, int size) {
  auto* live = static_cast<Live*>(context);
  int placements[1];
  int count = UnwrittenMoves(live->editor, placements, 1);
  if (count == 0 || live->askedToQuit) return true;
  live->askedToQuit = true;
  text_builder::TextBuilder(status, size_t(size))
      .Format("%d moved gauge%s not written: W writes, Q again quits (kept in live.txt as comments)", count,
              count == 1 ? "" : "s");
  std::printf("live: %s\n", status);
  std::fflush(stdout);
  return false;
}

void Title(void* context, char* text, int size) {
  text_builder::TextBuilder(text, size_t(size)).Append(static_cast<Live*>(context)->title);
}

// The offsets pane once in the output too, where it can be copied.
void PaneShown(void* context, bool offsets) {
  auto* live = static_cast<Live*>(context);
  if (!offsets) return;
  int rows = ExchangedRows(live->offsets);
  if (rows < 0) {
    std::printf("live: offsets: no offset server\n");
  } else {
    std::printf("live: offsets after cycle %d\n", live->session->cycle);
    char line[128];
    for (int i = 0; i < TankRows(live->offsets); ++i) {
      TankRow(live->offsets, i, line, sizeof line);
      std::printf("  %s\n", line);
    }
    for (int i = 0; i < rows; ++i) {
      ExchangedRow(live->offsets, i, line, sizeof line);
      std::printf("  %s\n", line);
    }
  }
  std::fflush(stdout);
}

constexpr live_strip::Hooks kHooks = {
    .variableCount = VariableCount,
    .variableAt = VariableAt,
    .setVariable = SetVariable,
    .holdVariable = HoldVariable,
    .eventCount = EventCount,
    .eventAt = EventAt,
    .overlay = Overlay,
    .snapshot = Snapshot,
    .runState = RunState,
    .cycle = CycleNow,
    .offsetCount = OffsetCount,
    .offsetAt = OffsetAt,
    .tankCount = TankCount,
    .tankAt = TankAt,
    .setTank = SetTank,
    .editMode = EditMode,
    .editPress = EditPressHook,
    .editDrag = EditDragHook,
    .editRelease = EditReleaseHook,
    .editKey = EditKeyHook,
    .title = Title,
    .paneShown = PaneShown,
    .notice = Notice,
    .toggleWindow = ToggleWindow,
    .nextWindow = NextWindow,
    .quit = Quit,
};

// "APU panel - apu - panel_host": the window's title in the panel file, the
// panel's folder, the program.
void MakeTitle(Live* live) {
  const Layout& layout = *live->session->layout;
  const panel_file::Window& window = layout.panel->windows[live->picture];
  const char* windowTitle = window.title;  // as the panel file was read
  char folder[MAX_PATH];
  text_builder::TextBuilder(folder, sizeof folder).Append(layout.panelPath);
  const char* name = folder;  // the folder of panel.cfg: the aircraft's panel
  if (path_parts::CutToFolder(folder)) name = path_parts::FileName(folder);
  text_builder::TextBuilder out(live->title, sizeof live->title);
  out.Format("%s - %s - panel_host", windowTitle[0] != '\0' ? windowTitle : window.name, name);
}

// What the scenario set itself, the clock goes on from rather than the
// machine's time.
void PinFromScenario(Live* live) {
  const scenario_file::Scenario& scenario = *live->session->scenario;
  for (int i = 0; i < scenario.stepCount; ++i) {
    const scenario_file::Step& step = scenario.steps[i];
    uint32_t id = 0;
    if (step.kind == scenario_file::StepKind::Set || step.kind == scenario_file::StepKind::Advance) id = step.set.id;
    else if (step.kind == scenario_file::StepKind::OnEventSet || step.kind == scenario_file::StepKind::OnEventToggle)
      id = step.onEvent.variable;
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
      const ModuleVariable* source = sim_host::SourceVariable(element);
      if (source != nullptr && source->variableId != 0) NoteRead(live, source->variableId, 0);
    }
}

}  // namespace

live_window::WindowResult RunLive(Session* session, panel_file::Panel* panel, int picture, const char* scenarioPath) {
  static Live live;  // large: not on the stack
  live = {};
  live.drawnPicture = -1;
  live.session = session;
  live.panel = panel;
  live.picture = picture;
  live.keyEvents = {sim_host::KeyEventCount(), 0};
  live.soundCalls = {sound_stand_in::CallCount(), 0};
  StartEditor(&live.editor, panel, session->layout, picture);
  StartOffsetPane(&live.offsets, session->offsets);
  MakeTitle(&live);
  PinFromScenario(&live);
  NoteElementVariables(&live);
  session->readHook = NoteRead;
  session->readHookContext = &live;
  OpenRecord(&live, scenarioPath);
  // The clocks run from the machine's time of day, unless the scenario set
  // them: then from there.
  SYSTEMTIME now;
  GetLocalTime(&now);
  double time = now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1000.0;
  const Held clock[] = {{kTimeOfDay, time}, {kClockSeconds, std::fmod(time, 60.0)}};
  const bool pinned[] = {live.pinnedTime, live.pinnedSeconds};
  for (int i = 0; i < 2; ++i) {
    if (pinned[i]) continue;
    Step set = MakeStep(StepKind::Set);
    set.set = {clock[i].id, clock[i].value};
    Act(session, &set, true);
  }
  Step run = MakeStep(StepKind::Clock);
  run.clock.run = true;
  Act(session, &run, !session->clocks.running);

  // Room for every window it may show (Shift and a number opens them).
  const Layout& layout = *session->layout;
  int width = layout.pictures[picture].width, height = layout.pictures[picture].height;
  for (int w = 0; w < layout.panel->windowCount; ++w) {
    if (layout.panel->windows[w].vcockpit) continue;
    if (layout.pictures[w].width > width) width = layout.pictures[w].width;
    if (layout.pictures[w].height > height) height = layout.pictures[w].height;
  }
  live_window::WindowPanel window = {.width = width,
                                     .height = height,
                                     .context = &live,
                                     .cycle = LiveCycle,
                                     .draw = LiveDraw,
                                     .click = LiveClick,
                                     .live = &kHooks};
  live_window::WindowResult result = live_window::RunPanelWindow(window);
  CloseLiveRecord(&live);
  StopOffsetPane(&live.offsets);
  session->readHook = nullptr;
  return result;
}

}  // namespace panel_host
