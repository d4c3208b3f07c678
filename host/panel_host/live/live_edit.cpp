/*
 * Picks, moves and sizes the placements of a running panel and carries the result back to its
 * file. After StartEditor, a drag goes through EditPress, EditDrag and EditRelease: the geometry
 * at the press is recorded, each step is worked out from it, and the whole drag becomes one undo
 * entry. Dragging, Nudge and UndoMove all change geometry through Apply, which keeps the limits
 * and the drawn size. An unwritten move carries no flag: it is a difference from written, which
 * WriteBack brings up to date.
 */
#include "host/panel_host/live/live_edit.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "host/common/panel_constants.h"
#include "host/common/path_parts.h"
#include "host/common/text_builder.h"
#include "host/common/whole_file.h"

namespace panel_host {

namespace {

using panel_cfg_writer::Geometry;
using text_builder::TextBuilder;

constexpr int kSmallest = 4;     // pixels a side, when sized
constexpr int kFarthest = panel_constants::kMaxCoordinate;
constexpr uint32_t kSelectColour = 0xFFFFE040u;

Geometry Of(const panel_file::Placement& p) { return {p.x, p.y, p.width, p.height}; }

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// The placement takes the geometry, and its drawn size follows it, as the
// layout places a line; a size past the layout's limit is not taken.
void Apply(Editor* e, int i, const Geometry& to) {
  panel_file::Placement& p = e->panel->placements[i];
  // Kept for the size alone: when SizeGauge refuses the new size, the new position stands while
  // width and height go back.
  const Geometry was = Of(p);
  p.x = Clamp(to.x, -kFarthest, kFarthest);
  p.y = Clamp(to.y, -kFarthest, kFarthest);
  p.width = Clamp(to.width, 0, kFarthest);
  // A height without a width is dropped: 0 by 50 becomes 0 by 0.
  p.height = p.width > 0 ? Clamp(to.height, 0, kFarthest) : 0;
  if (SizeGauge(e->layout, i)) return;
  p.width = was.width;
  p.height = was.height;
  SizeGauge(e->layout, i);
}

// Keeps the geometry from before a change, newest last, where UndoMove takes it off again.
void Push(Editor* e, int i, const Geometry& before) {
  if (e->undoCount == kMaxUndo) {  // the oldest goes
    std::memmove(e->undo, e->undo + 1, sizeof e->undo[0] * (kMaxUndo - 1));
    e->undoCount -= 1;
  }
  e->undo[e->undoCount++] = {i, before};
}

void Where(const Editor& e, int i, const char* what, char* status, size_t size) {
  char name[2 * panel_file::kNameSize];
  PlacementName(*e.layout, i, name, sizeof name);
  const panel_file::Placement& p = e.panel->placements[i];
  TextBuilder out(status, size);
  out.Format("%s%s%s at %d, %d", what, what[0] != '\0' ? " " : "", name, p.x, p.y);
  if (p.width > 0) out.Format(", width %d", p.width);
  if (p.height > 0) out.Format(", height %d", p.height);
  if (p.parameter[0] != '\0') out.Format(", text \"%s\"", p.parameter);  // the gauge's, kept as written
  out.Format(" (line %d)", p.line);
}

void Say(const char* status) {
  std::printf("live: %s\n", status);
  std::fflush(stdout);
}

// The top-most placement of the window at (x, y), its corner reach taken in.
int PlacementUnder(const Editor& e, int x, int y, bool* corner) {
  // Later placements count as lying above earlier ones, so the search runs from the end and the
  // first hit wins.
  for (int i = e.panel->placementCount - 1; i >= 0; --i) {
    const panel_file::Placement& p = e.panel->placements[i];
    const Placed& placed = e.layout->placed[i];
    if (p.window != e.picture) continue;
    int right = p.x + placed.width, bottom = p.y + placed.height;
    // The corner zone reaches 8 pixels in and 4 out: with right at 100, x from 92 to 103 counts.
    bool nearCorner = x >= right - kCornerReach && x < right + kCornerReach / 2 && y >= bottom - kCornerReach &&
                      y < bottom + kCornerReach / 2;
    bool inside = x >= p.x && y >= p.y && x < right && y < bottom;
    if (!inside && !nearCorner) continue;
    *corner = nearCorner;
    return i;
  }
  return -1;
}

void PrintLine(void* context, int line, const char* before, const char* after) {
  std::printf("live: %s:%d\n  before: %s\n  after:  %s\n", static_cast<const char*>(context), line, before, after);
}

}  // namespace

// Takes the panel's present geometry as what the file holds, so it must run before anything is
// moved.
void StartEditor(Editor* e, panel_file::Panel* panel, Layout* layout, int picture) {
  e->panel = panel;
  e->layout = layout;
  e->picture = picture;
  e->selected = -1;
  e->drag = Editor::Drag::None;
  e->undoCount = 0;
  e->backup[0] = '\0';
  e->fileFingerprint = panel->textFingerprint;
  for (int i = 0; i < panel->placementCount; ++i) e->written[i] = Of(panel->placements[i]);
}

// A press on empty panel clears the selection. Otherwise the point, the geometry and the drawn
// size are recorded for EditDrag to measure from.
void EditPress(Editor* e, int x, int y) {
  bool corner = false;
  int i = PlacementUnder(*e, x, y, &corner);
  e->selected = i;
  e->drag = Editor::Drag::None;
  if (i < 0) return;
  e->drag = corner ? Editor::Drag::Size : Editor::Drag::Move;
  e->pressX = x;
  e->pressY = y;
  e->start = Of(e->panel->placements[i]);
  e->startWidth = e->layout->placed[i].width;
  e->startHeight = e->layout->placed[i].height;
}

// Starting from the press each time keeps clamping and rounding from adding up over a drag. Sizing
// asks for a width even where the line gave none, beginning at the drawn one.
void EditDrag(Editor* e, int x, int y, bool freeAspect) {
  if (e->selected < 0 || e->drag == Editor::Drag::None) return;
  Geometry to = e->start;
  int dx = x - e->pressX, dy = y - e->pressY;
  if (e->drag == Editor::Drag::Move) {
    to.x += dx;
    to.y += dy;
  } else {
    int width = e->startWidth + dx;
    if (width < kSmallest) width = kSmallest;
    to.width = width;
    // A gauge drawn 200 by 100, its corner dragged 50 right and 10 down, becomes 250 by 110 here,
    // and 250 by 125 in the branch below.
    if (freeAspect) {
      to.height = e->startHeight + dy < kSmallest ? kSmallest : e->startHeight + dy;
    } else if (e->start.height > 0) {
      // The line gives a height: it follows the width, keeping the aspect.
      to.height = int((long long)width * e->startHeight / (e->startWidth > 0 ? e->startWidth : 1));
      // A height rounded down to 0 would read as no height given.
      if (to.height < 1) to.height = 1;
    }  // else the line keeps no height: the gauge's own aspect holds
  }
  Apply(e, e->selected, to);
}

bool EditRelease(Editor* e, char* status, size_t size) {
  bool dragged = e->drag != Editor::Drag::None;
  e->drag = Editor::Drag::None;
  if (!dragged || e->selected < 0) return false;
  const Geometry now = Of(e->panel->placements[e->selected]);
  // A click without movement leaves no undo entry.
  if (now == e->start) {
    Where(*e, e->selected, "picked", status, size);
    return false;
  }
  Push(e, e->selected, e->start);
  Where(*e, e->selected, "moved", status, size);
  Say(status);
  return true;
}

// At most count placements are tried, so a window without gauges ends the search, its selection
// unchanged.
void SelectNext(Editor* e, int step, char* status, size_t size) {
  int count = e->panel->placementCount;
  int i = e->selected;
  for (int tries = 0; tries < count; ++tries) {
    // Adding count keeps the remainder from going negative: from 0 with step -1 of 5 placements,
    // (0 - 1 + 5) % 5 is 4.
    i = i < 0 ? (step > 0 ? 0 : count - 1) : (i + step + count) % count;
    if (e->panel->placements[i].window == e->picture) {
      e->selected = i;
      Where(*e, i, "picked", status, size);
      return;
    }
  }
  TextBuilder(status, size).Append("no gauge in this window");
}

bool Nudge(Editor* e, int dx, int dy, char* status, size_t size) {
  if (e->selected < 0) {
    TextBuilder(status, size).Append("pick a gauge first: click it, or Tab");
    return false;
  }
  Geometry before = Of(e->panel->placements[e->selected]);
  Geometry to = before;
  to.x += dx;
  to.y += dy;
  Apply(e, e->selected, to);
  Push(e, e->selected, before);
  Where(*e, e->selected, "moved", status, size);
  Say(status);
  return true;
}

// Undo reaches back past a write: the gauge then differs from written again, and the next
// WriteBack puts the old geometry into the file.
bool UndoMove(Editor* e, char* status, size_t size) {
  if (e->undoCount == 0) {
    TextBuilder(status, size).Append("nothing to undo");
    return false;
  }
  const Editor::Undo& last = e->undo[--e->undoCount];
  Apply(e, last.placement, last.before);
  e->selected = last.placement;
  Where(*e, last.placement, "undone: back", status, size);
  Say(status);
  return true;
}

// Gathers the changed placements, has WriteFile replace their lines, then takes over the new line
// numbers and fingerprints. The static buffers allow one call at a time.
bool WriteBack(Editor* e, char* status, size_t size) {
  const char* path = e->layout->panelPath;
  static panel_cfg_writer::Change changes[panel_file::kMaxPlacements];
  int count = 0;
  for (int i = 0; i < e->panel->placementCount; ++i) {
    const panel_file::Placement& p = e->panel->placements[i];
    if (Of(p) == e->written[i]) continue;
    changes[count++] = {p.line, p.lineFingerprint, e->panel->windows[p.window].name, p.module, p.gauge, Of(p), 0, 0};
  }
  if (count == 0) {
    TextBuilder(status, size).Format("nothing to write: no gauge moved since the file was read or written");
    Say(status);
    return true;
  }
  static panel_cfg_writer::WriteResult result;
  bool ok = panel_cfg_writer::WriteFile(path, e->fileFingerprint, changes, count, e->backup, sizeof e->backup, &result,
                                        PrintLine, const_cast<char*>(path));
  if (result.backupMade) std::printf("live: the file as it was: %s\n", e->backup);
  // The output gets the message whole; the strip's status line, cut in
  // the middle where the path is long.
  Say(result.message);
  path_parts::Shortened(result.message, status, size);
  // After a failure written and the fingerprints stay as they were, so the moves still count as
  // unwritten and can be tried again.
  if (!ok) return false;
  // The lines as written are what the next write looks for.
  for (int c = 0, i = 0; i < e->panel->placementCount; ++i) {
    panel_file::Placement& p = e->panel->placements[i];
    // The same test in the same order as when the changes were gathered, so c keeps step with
    // them; written[i] may be updated only after it.
    if (c < count && !(Of(p) == e->written[i])) {
      p.line = changes[c].foundLine;
      p.lineFingerprint = changes[c].written;
      c += 1;
    }
    e->written[i] = Of(p);
  }
  e->fileFingerprint = result.fingerprint;
  return true;
}

// The result can exceed most: with 5 moved and room for 3 it returns 5 and fills 3, so a caller
// must bound its loop.
int UnwrittenMoves(const Editor& e, int* placements, int most) {
  int count = 0;
  for (int i = 0; i < e.panel->placementCount; ++i) {
    if (Of(e.panel->placements[i]) == e.written[i]) continue;
    if (count < most) placements[count] = i;
    count += 1;
  }
  return count;
}

void DescribeUnwritten(const Editor& e, int i, char* text, size_t size) {
  char where[256];
  Where(e, i, "", where, sizeof where);
  size_t length = std::strlen(where);
  if (length > 0 && where[length - 1] == ')') where[length - 1] = '\0';  // "(line N" goes on
  TextBuilder out(text, size);
  out.Append(where);
  const Geometry& was = e.written[i];
  out.Format("; the file has %d, %d", was.x, was.y);
  if (was.width > 0) out.Format(", width %d", was.width);
  if (was.height > 0) out.Format(", height %d", was.height);
  out.Append(")");
}

// Uses the drawn size, as the placement's own width may be 0. The frame starts 2 pixels outside
// it.
void DrawSelection(const Editor& e, raster::Surface* canvas) {
  if (e.selected < 0) return;
  const panel_file::Placement& p = e.panel->placements[e.selected];
  const Placed& placed = e.layout->placed[e.selected];
  raster::StrokeRect(canvas, p.x - 2, p.y - 2, placed.width + 4, placed.height + 4, 2, kSelectColour);
  int cx = p.x + placed.width - 4, cy = p.y + placed.height - 4;  // the corner that sizes it
  raster::FillRect(canvas, cx, cy, cx + 7, cy + 7, kSelectColour);
}

// The short name is used when looking it up leads back to this very placement; otherwise, or with
// no gauge loaded, the module goes in front.
void PlacementName(const Layout& layout, int placement, char* name, size_t size) {
  const panel_file::Placement& p = layout.panel->placements[placement];
  const char* gauge = GaugeNameOf(layout, placement);
  int found = -1;
  if (layout.placed[placement].gauge != nullptr && FindPlacement(layout, gauge, nullptr, &found) == Found::Placement &&
      found == placement)
    TextBuilder(name, size).Append(gauge);
  else panel_file::JoinGaugeName(p.module, gauge, name, size);
}

}  // namespace panel_host
