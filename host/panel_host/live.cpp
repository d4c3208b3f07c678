/*
 * Runs a loaded panel in a window and writes what the user does there to live.txt as a scenario
 * that can be replayed. RunLive fills the one Live and passes it to the window loop, which gives
 * it back to the hooks as their context. In each cycle held variables are set back, the session
 * runs, and new events are collected for the strip. An action first records the cycles run since
 * the last recorded one, then its own step, so the file keeps both order and timing.
 */
#include "host/panel_host/live.h"

#include <windows.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/common/path_parts.h"
#include "host/common/text_builder.h"
#include "host/offset_server/offset_server.h"
#include "host/panel_host/live_edit.h"
#include "host/panel_host/live_offsets.h"
#include "host/panel_host/module_reload.h"
#include "host/pictures/text.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/variable_names.h"

namespace panel_host {

namespace {

using world::kTimeOfDay;
constexpr uint32_t kClockSeconds = world::kSecondOfMinute;
constexpr int kMaxVariables = 64;
constexpr int kMaxEvents = 64;  // the strip shows the newest
// A group of up to four different lines that keeps repeating thus takes four rows with counts,
// instead of pushing everything else off the list.
constexpr int kFoldReach = 4;   // a line the same as one of the last few is folded into it
constexpr uint32_t kOverlayColour = 0xFFFF40FFu;  // mouse areas
constexpr uint32_t kFrameColour = 0xFF40C8FFu;    // every gauge
constexpr uint32_t kOverlayBacking = 0xFF141418u;
constexpr int kLabelHeight = 12;
// Each placement gets at most one label, so this many boxes are enough.
constexpr int kMaxLabels = panel_file::kMaxPlacements;

// A line of the event list: the same line again counts, with its last cycle.
struct Event {
  // As long as the line buffer in TakeEvents: a longer text is cut the same way there, so a stored
  // line still compares equal to its repeat.
  char text[96];
  int first, last;
  int count;
};

// A variable pinned by the user and the value KeepHeld puts back before a cycle.
struct Held {
  uint32_t id;
  double value;
};

// All state of one live run; the hooks reach it through their context pointer.
struct Live {
  Session* session;
  panel_file::Panel* panel;  // the run's, which edit mode moves
  int picture;  // the window shown
  char title[256];
  uint32_t ids[kMaxVariables];  // in the order first read
  int idCount;
  bool pinnedTime, pinnedSeconds;  // set by the scenario: the clock goes on from there
  FILE* record;  // live.txt
  char recordPath[MAX_PATH];
  // Counts the steps of the copied scenario too, since the limit holds for the whole file.
  int recordedSteps;
  bool recordFull;
  // Cycles run since the last recorded step, not yet written.
  int pendingCycles;
  Event events[kMaxEvents];  // oldest first
  int eventCount;
  Held held[kMaxVariables];
  int heldCount;
  Editor editor;
  OffsetPane offsets;
  sim_host::LogCursor keyEvents, soundCalls;  // what the strip has shown
  int snapshots;
  bool paused;
  bool editing;
};

// Adds a variable to the strip's list the first time it is seen. Called for reads during a cycle,
// for element variables at the start and for held variables. Rows keep their places because ids
// are appended and not removed; once the list is full, new ids are ignored.
void NoteRead(void* context, uint32_t id, double) {
  auto* live = static_cast<Live*>(context);
  for (int i = 0; i < live->idCount; ++i)
    if (live->ids[i] == id) return;
  if (live->idCount < kMaxVariables) live->ids[live->idCount++] = id;
}

// --- live.txt -----------------------------------------------------------------

void Record(Live* live, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends one step to live.txt. It does nothing when the file could not be opened, so callers need
// not check.
void Record(Live* live, const char* format, ...) {
  if (live->record == nullptr || live->recordFull) return;
  // The message comes out once: recordFull makes later calls return at the top.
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
  // Flushed after each step, so that the file is complete up to the last action if a module brings
  // the program down.
  std::fflush(live->record);
  live->recordedSteps += 1;
}

// The cycles since the last action: the replay's clocks run as the
// window's did (the "clock run" at the hand-over), so they reach the
// action in the same state.
void RecordBeforeAction(Live* live) {
  // Three cycles and then a click give "cycles 3" and "click ...". A second action before the next
  // cycle finds 0 pending and adds no cycles line.
  if (live->pendingCycles > 0) Record(live, "cycles %d", live->pendingCycles);
  live->pendingCycles = 0;
}

void OpenRecord(Live* live, const char* scenarioPath) {
  std::snprintf(live->recordPath, sizeof live->recordPath, "%s\\live.txt", live->session->options.outDir);
  live->record = std::fopen(live->recordPath, "wb");
  if (live->record == nullptr) {
    std::printf("live: cannot write %s; what is done in the window is not recorded\n", live->recordPath);
    return;
  }
  // The scenario that ran before the window opened is copied in front, so that a replay first
  // reaches the state the window started from.
  if (scenarioPath != nullptr) {
    FILE* in = std::fopen(scenarioPath, "rb");
    char buffer[4096];
    size_t n = 0;
    // True from the start, so an empty or unreadable scenario adds no blank line. If the last byte
    // copied is not a newline, one is added, or the remark below would join the final step.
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
  // The cycles after the last action, so that the replay runs as long as the window did.
  if (live->pendingCycles > 0) Record(live, "cycles %d", live->pendingCycles);
  std::fclose(live->record);
  std::printf("live: what was done in the window, as a scenario: %s\n", live->recordPath);
}

// --- the strip's events -------------------------------------------------------

// A repeat of one of the last few lines is that line again, counted, and
// the newest; the oldest line goes when the list is full.
void AddEvent(Live* live, const char* line) {
  int cycle = live->session->cycle;
  // Searches from the newest line back.
  for (int back = 1; back <= kFoldReach && back <= live->eventCount; ++back) {
    int i = live->eventCount - back;
    if (std::strcmp(live->events[i].text, line) != 0) continue;
    Event same = live->events[i];
    // Closes the gap and frees the last slot for the repeated line. With five events and a match
    // at index 3, one event moves from 4 to 3, and the match goes to 4.
    std::memmove(&live->events[i], &live->events[i + 1], sizeof live->events[0] * size_t(live->eventCount - 1 - i));
    same.last = cycle;
    same.count += 1;
    live->events[live->eventCount - 1] = same;
    return;
  }
  if (live->eventCount == kMaxEvents) {
    // Shifting by one drops the oldest line and keeps the list in order of time.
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
  // Uses the cursors in Live, not those of the printed report, so what one has shown is still new
  // to the other.
  char line[96];
  sound_stand_in::Call call;
  while (sound_stand_in::NextCall(&live->soundCalls, &call)) {
    // A query changes nothing that can be heard, and a gauge may ask in each cycle, which would
    // crowd the strip.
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

// A held variable that something moved (an on-event rule, the scenario's
// world) is set back before the cycle, as a step the replay repeats.
void KeepHeld(Live* live) {
  for (int i = 0; i < live->heldCount; ++i) {
    const Held& h = live->held[i];
    if (sim_host::Variable(h.id) == h.value) continue;
    RecordBeforeAction(live);
    // 17 significant digits bring back exactly the same double when read, so the replay holds the
    // same value.
    Record(live, "set %u %.17g", h.id, h.value);
    sim_host::SetVariable(h.id, h.value);
  }
}

// The order matters: held values are put back before the gauges read them, and the cycle is
// counted after it ran. A set step written by KeepHeld therefore stands in the record ahead of
// this cycle, as it happened.
void LiveCycle(void* context) {
  auto* live = static_cast<Live*>(context);
  KeepHeld(live);
  Cycle(live->session);
  live->pendingCycles += 1;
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

void LiveDraw(void* context, raster::Surface* canvas) {
  const Live& live = *static_cast<Live*>(context);
  DrawPicture(*live.session->layout, live.picture, canvas);
}

void LiveClick(void* context, int x, int y) {
  auto* live = static_cast<Live*>(context);
  const Layout& layout = *live->session->layout;
  int gx = 0, gy = 0;
  int i = PlacementAt(layout, live->picture, x, y, &gx, &gy);
  // No gauge at that point: nothing is sent and nothing is recorded.
  if (i < 0) return;
  char name[2 * panel_file::kNameSize];
  PlacementName(layout, i, name, sizeof name);
  RecordBeforeAction(live);
  // The step names the gauge and gives the point in the gauge's own coordinates, so it does not
  // depend on where the gauge lies in the window. Written before the click, it is in the file even
  // if the module fails while handling it.
  Record(live, "click %s %d %d", name, gx, gy);
  int32_t answer = sim_host::Click(layout.placed[i].gauge, gx, gy);
  std::printf("live: click %s %d %d%s\n", name, gx, gy, answer == -1 ? " (no mouse area there)" : "");
  std::fflush(stdout);
  // Taken now rather than after the next cycle, so a click made while paused shows its events at
  // once.
  TakeEvents(live);
}

int VariableCount(void* context) { return static_cast<Live*>(context)->idCount; }

void VariableAt(void* context, int index, live_strip::VariableRow* row) {
  const Live& live = *static_cast<Live*>(context);
  // index must be below VariableCount; it is not checked here.
  uint32_t id = live.ids[index];
  // An id missing from the name tables is still listed, with an empty name and unit.
  const variable_names::Variable* known = variable_names::FindVariable(id);
  bool held = false;
  for (int i = 0; i < live.heldCount; ++i) held |= live.held[i].id == id;
  *row = {id, sim_host::Variable(id), known != nullptr ? known->name : "", known != nullptr ? known->unit : "",
          known != nullptr && known->kind == variable_names::Kind::Flag, held};
}

void SetVariable(void* context, uint32_t id, double value) {
  auto* live = static_cast<Live*>(context);
  RecordBeforeAction(live);
  Record(live, "set %u %.17g", id, value);
  // The qualifier is needed: the plain name is this hook itself.
  sim_host::SetVariable(id, value);
  // Otherwise KeepHeld would put the old value back before the next cycle.
  for (int i = 0; i < live->heldCount; ++i)
    if (live->held[i].id == id) live->held[i].value = value;  // held at the new value
  std::printf("live: set %u %.17g\n", id, value);
  std::fflush(stdout);
}

// Held: kept at its value before every cycle (the clock leaves it);
// released: left to whatever moves it.
void HoldVariable(void* context, uint32_t id, bool hold) {
  auto* live = static_cast<Live*>(context);
  int at = -1;
  for (int i = 0; i < live->heldCount; ++i)
    if (live->held[i].id == id) at = i;
  if (hold && at < 0 && live->heldCount < kMaxVariables) {
    // Makes sure that a held variable has a row in the strip, even if no gauge has read it.
    NoteRead(live, id, 0);
    live->held[live->heldCount++] = {id, sim_host::Variable(id)};
    if (id == kTimeOfDay || id == kClockSeconds) {
      // Where the clock stands now, so that the replay holds the same.
      RecordBeforeAction(live);
      Record(live, "set %u %.17g", id, sim_host::Variable(id));
    }
  } else if (!hold && at >= 0) {
    // The last entry fills the freed slot. The order of held does not matter, since entries are
    // found by id.
    live->held[at] = live->held[--live->heldCount];
  }
  std::printf("live: %s %u at %.17g\n", hold ? "hold" : "release", id, sim_host::Variable(id));
  std::fflush(stdout);
}

int EventCount(void* context) { return static_cast<Live*>(context)->eventCount; }

void EventAt(void* context, int index, char* text, int size) {
  const Event& e = static_cast<Live*>(context)->events[index];
  text_builder::TextBuilder out(text, size_t(size));
  // A single event reads "12: play x"; one seen three times from cycle 12 to 40 reads "12-40: play
  // x  (3 times)".
  if (e.count == 1) out.Format("%d: %s", e.last, e.text);
  else out.Format("%d-%d: %s  (%d times)", e.first, e.last, e.text, e.count);
}

// Draws an outline that thickens inwards, so the outer edge stays on the given rectangle. Each
// pixel is checked against the canvas, which lets a frame lie partly or wholly outside it.
void Frame(raster::Surface* s, int x, int y, int w, int h, int thickness, uint32_t colour) {
  auto put = [s, colour](int px, int py) {
    if (px >= 0 && py >= 0 && px < s->width && py < s->height) s->pixels[py * s->width + px] = colour;
  };
  for (int t = 0; t < thickness; ++t) {
    for (int i = x; i < x + w; ++i) put(i, y + t), put(i, y + h - 1 - t);
    for (int j = y; j < y + h; ++j) put(x + t, j), put(x + w - 1 - t, j);
  }
}

struct Box {
  int x, y, w, h;
};

// Boxes that only touch do not overlap: one at x 0 with width 10 covers columns 0 to 9, and its
// neighbour may start at 10.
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
    // After the six fixed places, each further try is one label height and a pixel lower. For a
    // gauge at y 100 that is 50 high and a label of 12, the first try is at 151, the seventh at
    // 164 and the eighth at 177.
    Box b = n < int(sizeof tries / sizeof tries[0]) ? tries[n] : Box{g.x, g.y + g.h + 1 + (n - 5) * (h + 1), w, h};
    bool clear = b.x >= 0 && b.y >= 0 && b.x + b.w <= canvas.width && b.y + b.h <= canvas.height;
    for (int i = 0; clear && i < count; ++i) clear = !Overlaps(b, placed[i]);
    // Ends the search even when no place is clear: the tries keep moving down until one lies below
    // the canvas. The label is then outside the picture, and the caller's clipping leaves it out.
    if (clear || b.y > canvas.height) return b;
  }
}

// Every gauge of the window framed (outlines too) and named, its mouse
// areas outlined; no name covers another. In edit mode, the one picked.
void Overlay(void* context, raster::Surface* canvas) {
  const Live& live = *static_cast<Live*>(context);
  const Layout& layout = *live.session->layout;
  // Static to keep the array off the stack; labelCount starts at 0 in each call, so old boxes are
  // not looked at.
  static Box labels[kMaxLabels];
  int labelCount = 0;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const Placed& p = layout.placed[i];
    const panel_file::Placement& at = layout.panel->placements[i];
    if (at.window != live.picture) continue;
    Frame(canvas, at.x, at.y, p.width, p.height, 1, kFrameColour);
    // An outline has no gauge and thus no areas. The grid sizes are tested because the scaling
    // below divides by them.
    for (MouseArea* area = p.gauge != nullptr ? p.gauge->mouseAreas : nullptr;
         area != nullptr && area->areaKind != ListEnd && p.gridWidth > 0 && p.gridHeight > 0; ++area) {
      if (area->areaKind != ChildArea) continue;
      // From the gauge's grid to picture pixels: 50 in a grid 100 wide, shown 200 wide, lands 100
      // pixels from the gauge's left edge. Multiplying first matters, since in whole numbers 50 /
      // 100 would already be 0.
      int x = at.x + area->areaX * p.width / p.gridWidth;
      int y = at.y + area->areaY * p.height / p.gridHeight;
      Frame(canvas, x, y, area->areaWidth * p.width / p.gridWidth, area->areaHeight * p.height / p.gridHeight, 2,
            kOverlayColour);
    }
  }
  // A second pass, so that the frames of later gauges are not drawn across names already placed.
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const Placed& p = layout.placed[i];
    const panel_file::Placement& at = layout.panel->placements[i];
    if (at.window != live.picture) continue;
    char name[2 * panel_file::kNameSize];
    PlacementName(layout, i, name, sizeof name);
    // Four pixels more than the text, two on each side, as the text is drawn at label.x + 2.
    Box label = PlaceLabel({at.x, at.y, p.width, p.height}, text::Width(name, 11.0) + 4, kLabelHeight, labels,
                           labelCount, *canvas);
    if (labelCount < kMaxLabels) labels[labelCount++] = label;
    for (int row = label.y; row < label.y + label.h && row < canvas->height; ++row)
      for (int col = label.x; col < label.x + label.w && col < canvas->width; ++col)
        if (row >= 0 && col >= 0) canvas->pixels[row * canvas->width + col] = kOverlayBacking;
    // The colour tells a loaded gauge from one that is just an outline.
    text::Draw(canvas, label.x + 2, label.y, name, p.gauge != nullptr ? kFrameColour : 0xFFE8C040u, 11.0);
  }
  if (live.editing) DrawSelection(live.editor, canvas);
}

bool Snapshot(void* context, char* text, int size) {
  auto* live = static_cast<Live*>(context);
  Session* s = live->session;
  char name[32], file[40];
  // The number goes up even when the snapshot fails, so within a run no name is used twice.
  std::snprintf(name, sizeof name, "live_%d", ++live->snapshots);
  std::snprintf(file, sizeof file, "%s.png", name);
  const char* path = ClaimOutput(s, file);
  if (path == nullptr) {
    std::snprintf(text, size_t(size), "cannot write %s", file);
    return false;
  }
  char why[400];
  if (!WritePicturePng(*s->layout, live->picture, kOutsidePanel, path, why, sizeof why)) {
    std::snprintf(text, size_t(size), "%s", why);
    std::printf("live: snapshot failed: %s\n", why);
    return false;
  }
  // Recorded once the picture is written, so a failed snapshot leaves no step, and the cycles
  // pending stay counted for the next action.
  RecordBeforeAction(live);
  Record(live, "snapshot %s", name);
  std::snprintf(text, size_t(size), "%s", path);
  std::printf("live: snapshot %s\n", path);
  std::fflush(stdout);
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
  // 0 means that there is no tank at this index.
  if (offset == 0) return;
  // Converted once, so that the recorded step, the poke and the printed line carry the same
  // number.
  uint32_t level = TankLevel(percent);
  RecordBeforeAction(live);
  Record(live, "seed 0x%04X 4 %u", offset, level);
  // Copies four bytes from level, which is why it has to be a 32-bit variable.
  offset_server::Poke(offset, 4, &level);
  std::printf("live: seed 0x%04X 4 %u\n", offset, level);
  std::fflush(stdout);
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
  char status[160];
  if (EditRelease(&live->editor, status, sizeof status)) {
    // Not a step: a move changes nothing the trace shows. A note for the reader.
    if (live->record != nullptr && !live->recordFull) {
      // Written directly rather than through Record, so that the remark is not counted as a step.
      // Pending cycles stay pending for the same reason.
      std::fprintf(live->record, "# live: %s\n", status);
      std::fflush(live->record);
    }
  }
}

// R: the picked gauge's module, or with none picked every module.
void Reload(Live* live, char* status, size_t size) {
  Session* s = live->session;
  Layout& layout = *s->layout;
  // -1 stands for all modules.
  int only = -1;
  if (live->editing && live->editor.selected >= 0) {
    // The module is looked up by name, so every gauge that comes from it is reloaded along with
    // the picked one.
    only = ModuleNamed(layout, layout.panel->placements[live->editor.selected].module);
    if (only < 0) {
      text_builder::TextBuilder(status, size).Append("its module was never loaded: nothing to reload");
      return;
    }
  }
  text_builder::TextBuilder out(status, size);
  for (int m = 0; m < layout.moduleCount; ++m) {
    if (only >= 0 && m != only) continue;
    // When several modules are reloaded, only the first can write a cycles line, since that sets
    // the count to 0; the others follow as steps in the same cycle.
    RecordBeforeAction(live);
    // Written before the result is known, so a reload that fails is a step of the replay as well.
    Record(live, "reload %s", layout.moduleNames[m]);
    char why[2 * MAX_PATH + 160];
    bool ok = ReloadModule(s, m, why, sizeof why);
    if (ok) {
      std::printf("live: reload %s in cycle %d\n", layout.moduleNames[m], s->cycle);
      // The first module named in the status gets no comma in front, whether it is module 0 or the
      // single one asked for.
      out.Format("%sreloaded %s", m == only || m == 0 ? "" : ", ", layout.moduleNames[m]);
    } else {
      std::printf("live: reload %s in cycle %d: %s: its gauges are outlines\n", layout.moduleNames[m], s->cycle, why);
      out.Format("%s%s does not load: see the output", m == only || m == 0 ? "" : ", ", layout.moduleNames[m]);
    }
    std::fflush(stdout);
  }
  // Calls made by the modules while they were reloaded show in the strip at once, even when
  // paused.
  TakeEvents(live);
}

bool EditKeyHook(void* context, live_strip::EditKey key, char* status, int size) {
  auto* live = static_cast<Live*>(context);
  Editor* e = &live->editor;
  size_t n = size_t(size);
  // Every key handled here leaves its result in status; a value outside the list falls through to
  // false.
  switch (key) {
    case live_strip::EditKey::Next: SelectNext(e, 1, status, n); return true;
    case live_strip::EditKey::Previous: SelectNext(e, -1, status, n); return true;
    case live_strip::EditKey::Left: Nudge(e, -1, 0, status, n); return true;
    case live_strip::EditKey::Right: Nudge(e, 1, 0, status, n); return true;
    case live_strip::EditKey::Up: Nudge(e, 0, -1, status, n); return true;
    case live_strip::EditKey::Down: Nudge(e, 0, 1, status, n); return true;
    case live_strip::EditKey::Write: WriteBack(e, status, n); return true;
    case live_strip::EditKey::Undo: UndoMove(e, status, n); return true;
    case live_strip::EditKey::Reload: Reload(live, status, n); return true;
  }
  return false;
}

void Title(void* context, char* text, int size) {
  text_builder::TextBuilder(text, size_t(size)).Append(static_cast<Live*>(context)->title);
}

// The offsets pane once in the output too, where it can be copied.
void PaneShown(void* context, bool offsets) {
  auto* live = static_cast<Live*>(context);
  if (!offsets) return;
  // A negative count means that no offset server is running, which is different from 0, a server
  // with nothing exchanged yet.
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

// Filled by position, so the order must follow the members of Hooks. Several have the same
// signature, such as EventAt, OffsetAt and TankAt, and swapping those would still compile.
constexpr live_strip::Hooks kHooks = {VariableCount, VariableAt,     SetVariable, HoldVariable,  EventCount,
                                      EventAt,       Overlay,        Snapshot,    RunState,      CycleNow,
                                      OffsetCount,   OffsetAt,       TankCount,   TankAt,        SetTank,
                                      EditMode,      EditPressHook,  EditDragHook, EditReleaseHook, EditKeyHook,
                                      Title,         PaneShown};

// "APU panel - apu - panel_host": the window's title in the panel file, the
// panel's folder, the program.
void MakeTitle(Live* live) {
  const Layout& layout = *live->session->layout;
  const panel_file::Window& window = layout.panel->windows[live->picture];
  const char* windowTitle = window.title;  // as the panel file was read
  char folder[MAX_PATH];
  text_builder::TextBuilder(folder, sizeof folder).Append(layout.panelPath);
  const char* name = folder;  // the folder of panel.cfg: the aircraft's panel
  // Once the file name is cut off, the last part of what remains is the folder's name. If nothing
  // can be cut, the path is shown as it is.
  if (path_parts::CutToFolder(folder)) name = path_parts::FileName(folder);
  text_builder::TextBuilder out(live->title, sizeof live->title);
  out.Format("%s - %s - panel_host", windowTitle[0] != '\0' ? windowTitle : window.name, name);
}

// What the scenario set itself, the clock goes on from rather than the
// machine's time.
void PinFromScenario(Live* live) {
  const scenario_file::Scenario& scenario = *live->session->scenario;
  // All steps are looked at, including on-event rules whose event may not have come: a rule that
  // could set the clock is enough to leave it alone.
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
      // An id of 0 means that the element has no variable.
      if (source != nullptr && source->variableId != 0) NoteRead(live, source->variableId, 0);
    }
}

}  // namespace

// Blocks until the window is closed and returns what the window loop reports. The steps before the
// loop depend on their order: the session, panel and picture are set first because the setup calls
// read them through live.
render::WindowResult RunLive(Session* session, panel_file::Panel* panel, int picture, const char* scenarioPath) {
  static Live live;  // large: not on the stack
  // The static object still holds the last run's lists and counters, so it is wiped first.
  live = {};
  live.session = session;
  live.panel = panel;
  live.picture = picture;
  // Starting at the present counts keeps the calls and events of the scenario that already ran out
  // of the strip.
  live.keyEvents = {sim_host::KeyEventCount(), 0};
  live.soundCalls = {sound_stand_in::CallCount(), 0};
  StartEditor(&live.editor, panel, session->layout, picture);
  StartOffsetPane(&live.offsets, session->offsets);
  MakeTitle(&live);
  PinFromScenario(&live);
  NoteElementVariables(&live);
  session->readHook = NoteRead;
  session->readHookContext = &live;
  // Must come before the Record calls below, which write nothing while the file is not open.
  OpenRecord(&live, scenarioPath);
  // The clocks run from the machine's time of day, unless the scenario set
  // them: then from there.
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Seconds since midnight: 13:30:15.250 gives 46800 + 1800 + 15.25 = 48615.25, and the remainder
  // after whole minutes is 15.25 for the clock's seconds.
  double time = now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1000.0;
  if (!live.pinnedTime) sim_host::SetVariable(kTimeOfDay, time);
  if (!live.pinnedSeconds) sim_host::SetVariable(kClockSeconds, std::fmod(time, 60.0));
  // The machine's time is different at each run, so the values used are recorded for the replay to
  // start its clocks from.
  if (!live.pinnedTime) Record(&live, "set %u %.17g", kTimeOfDay, time);
  if (!live.pinnedSeconds) Record(&live, "set %u %.17g", kClockSeconds, std::fmod(time, 60.0));
  // When the scenario already started the clocks, the copied steps do so in the replay too.
  if (!session->clocks.running) Record(&live, "clock run");
  world::Run(&session->clocks, true);

  const Picture& shown = session->layout->pictures[picture];
  // &live becomes the context argument of LiveCycle, LiveDraw, LiveClick and the strip's hooks,
  // which cast it back to Live.
  render::WindowPanel window = {shown.width, shown.height, &live, LiveCycle, LiveDraw, LiveClick, &kHooks};
  render::WindowResult result = render::RunPanelWindow(window);
  // Before this the cycles since the last action exist only as a count, so the record has to be
  // closed after the loop has ended.
  CloseRecord(&live);
  StopOffsetPane(&live.offsets);
  // The session goes on after the window, and its reads should no longer be noted in this run's
  // list.
  session->readHook = nullptr;
  return result;
}

}  // namespace panel_host
