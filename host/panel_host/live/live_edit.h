// Edit mode of the live window: gauges picked, moved and sized on the
// panel while they run, the moves undone, and the changed gaugeNN= lines
// written back into the panel file (the old file kept beside it). The
// panel's placements are the run's: what is drawn and clicked follows.
#pragma once

#include <cstddef>

#include "host/panel_files/panel_cfg_writer.h"
#include "host/panel_host/panel_layout.h"

namespace panel_host {

inline constexpr int kMaxUndo = 256;
inline constexpr int kCornerReach = 8;  // a press this near the bottom right corner sizes

struct Editor {
  panel_file::Panel* panel;  // the layout's, to move
  Layout* layout;
  int picture;
  int selected;  // a placement, or -1
  enum class Drag { None, Move, Size } drag;
  int pressX, pressY;
  panel_cfg_writer::Geometry start;  // of the selected, at the press
  int startWidth, startHeight;       // as drawn, at the press
  panel_cfg_writer::Geometry written[panel_file::kMaxPlacements];  // what the file holds
  struct Undo {
    int placement;
    panel_cfg_writer::Geometry before;
  } undo[kMaxUndo];
  int undoCount;
  char backup[260];  // the file as it was before the first write; "" before
  uint64_t fileFingerprint;  // of the file as read or last written
};

void StartEditor(Editor* editor, panel_file::Panel* panel, Layout* layout, int picture);

// Panel pixels. A press picks the top-most gauge there (outlines too):
// near its bottom right corner to size it, else to move it.
void EditPress(Editor* editor, int x, int y);
// freeAspect: the size follows the pointer both ways; else the width does
// and the height keeps the gauge's aspect.
void EditDrag(Editor* editor, int x, int y, bool freeAspect);
// Ends a drag; a gauge that moved can be undone. False when none moved.
bool EditRelease(Editor* editor, char* status, size_t size);

// Tab / Shift+Tab: the next or previous gauge of the window, in the panel
// file's order.
void SelectNext(Editor* editor, int step, char* status, size_t size);
// An arrow key: one pixel.
bool Nudge(Editor* editor, int dx, int dy, char* status, size_t size);
// Ctrl+Z: the last move back.
bool UndoMove(Editor* editor, char* status, size_t size);
// W: every changed line into the panel file; each printed before and after.
bool WriteBack(Editor* editor, char* status, size_t size);

// The gauges moved since the file was read or last written, in panel
// order: how many, at most `most` of them in placements.
int UnwrittenMoves(const Editor& editor, int* placements, int most);
// One of them in words, where it is and where the file has it: "MainSwitch
// at 258, 118, width 20 (line 12; the file has 228, 108, width 20)".
void DescribeUnwritten(const Editor& editor, int placement, char* text, size_t size);

// The selected gauge's frame and corner handle.
void DrawSelection(const Editor& editor, raster::Surface* canvas);
// A placement's name as steps write it ("Gauge" or "Module!Gauge").
void PlacementName(const Layout& layout, int placement, char* name, size_t size);

}  // namespace panel_host
