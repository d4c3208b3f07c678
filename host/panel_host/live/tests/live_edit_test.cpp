// The live window's editor without the window: the keys' and the mouse's
// effects on a panel of outlines (modules found nowhere), as the window
// hands them on.
#include "host/panel_host/live/live_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using panel_host::Editor;

// Window00: A 40 x 20 at (10, 10), B at (100, 10) with only a width, C of
// no size; Window01: D.
const char kPanel[] =
    "[Window Titles]\nWindow00=Main\nWindow01=Other\n"
    "[Window00]\n"
    "gauge00=Nowhere!A, 10, 10, 40, 20\n"
    "gauge01=Nowhere!B, 100, 10, 30\n"
    "gauge02=Nowhere!C, 200, 10\n"
    "[Window01]\n"
    "gauge00=Nowhere!D, 0, 0, 10, 10\n";

panel_file::Panel panel;  // large: not on the stack
panel_host::Layout layout;
Editor editor;

class LiveEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = {};
    layout = {};
    panel_file::Error error = {};
    ASSERT_TRUE(panel_file::Parse(kPanel, &panel, &error)) << error.line << ": " << error.message;
    ASSERT_EQ(panel.placementCount, 4);
    layout.panel = &panel;
    layout.panelPath = "panel.cfg";
    for (int i = 0; i < panel.placementCount; ++i) {
      const panel_file::Placement& p = panel.placements[i];
      panel_host::Placed& placed = layout.placed[i];
      placed.module = -1;
      placed.width = p.width > 0 ? p.width : 32;
      placed.height = p.height > 0 ? p.height : placed.width;
    }
    editor = {};
    panel_host::StartEditor(&editor, &panel, &layout, 0);
  }
  const panel_file::Placement& At(int i) const { return panel.placements[i]; }
  char status[400] = "";
};

TEST_F(LiveEdit, CtrlZAfterAnArrowKeyMovesTheGaugeBack) {
  panel_host::SelectNext(&editor, 1, status, sizeof status);
  ASSERT_EQ(editor.selected, 0);
  ASSERT_TRUE(panel_host::Nudge(&editor, 1, 0, status, sizeof status));
  ASSERT_TRUE(panel_host::Nudge(&editor, 0, -1, status, sizeof status));
  EXPECT_EQ(At(0).x, 11);
  EXPECT_EQ(At(0).y, 9);
  EXPECT_EQ(std::string(status), "moved Nowhere!A at 11, 9, width 40, height 20 (line 5)");
  ASSERT_TRUE(panel_host::UndoMove(&editor, status, sizeof status));
  EXPECT_EQ(At(0).x, 11);
  EXPECT_EQ(At(0).y, 10);
  ASSERT_TRUE(panel_host::UndoMove(&editor, status, sizeof status));
  EXPECT_EQ(At(0).x, 10);
  EXPECT_EQ(At(0).y, 10);
  EXPECT_EQ(std::string(status), "undone: back Nowhere!A at 10, 10, width 40, height 20 (line 5)");
  EXPECT_FALSE(panel_host::UndoMove(&editor, status, sizeof status));
  EXPECT_EQ(std::string(status), "nothing to undo");
}

// A press near the bottom right corner sizes: a line that gives a height
// keeps its aspect; one that gives only a width keeps no height; free, the
// pointer sets both.
TEST_F(LiveEdit, SizingByTheCornerKeepsTheAspectOfALineThatGivesAHeight) {
  const struct {
    const char* name;
    int placement, pressX, pressY, dx, dy;
    bool free;
    int width, height;
  } cases[] = {
      {"height given", 0, 49, 29, 20, 3, false, 60, 30},
      {"height given, smaller", 0, 48, 28, -10, 0, false, 30, 15},
      {"height given, odd", 0, 49, 29, 1, 0, false, 41, 20},
      {"width only", 1, 129, 39, 15, 7, false, 45, 0},
      {"free", 0, 49, 29, 10, 25, true, 50, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    panel_host::EditPress(&editor, c.pressX, c.pressY);
    ASSERT_EQ(editor.selected, c.placement);
    ASSERT_EQ(editor.drag, Editor::Drag::Size);
    panel_host::EditDrag(&editor, c.pressX + c.dx, c.pressY + c.dy, c.free);
    EXPECT_TRUE(panel_host::EditRelease(&editor, status, sizeof status));
    EXPECT_EQ(At(c.placement).width, c.width);
    EXPECT_EQ(At(c.placement).height, c.height);
    ASSERT_TRUE(panel_host::UndoMove(&editor, status, sizeof status));
    EXPECT_EQ(At(c.placement).width, c.placement == 0 ? 40 : 30);
  }
}

// Tab and Shift+Tab go round the window's gauges in the file's order; the
// other window's are skipped.
TEST_F(LiveEdit, ShiftTabOnTheFirstGaugePicksTheLast) {
  const struct {
    int from, step, picked;
  } cases[] = {{-1, 1, 0}, {-1, -1, 2}, {0, -1, 2}, {2, 1, 0}, {1, 1, 2}, {1, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.step);
    editor.selected = c.from;
    panel_host::SelectNext(&editor, c.step, status, sizeof status);
    EXPECT_EQ(editor.selected, c.picked);
  }
  EXPECT_EQ(std::string(status), "picked Nowhere!A at 10, 10, width 40, height 20 (line 5)");
}

// Overlapping gauges: the one later in the file is drawn on top, and a
// press or a click there reaches it.
TEST_F(LiveEdit, APressOrAClickReachesTheTopGauge) {
  panel.placements[1].x = 20;  // B, 30 x 30, over A's right part
  panel.placements[1].y = 15;
  panel_host::EditPress(&editor, 25, 20);
  EXPECT_EQ(editor.selected, 1);
  panel_host::EditPress(&editor, 12, 12);
  EXPECT_EQ(editor.selected, 0);
  panel_host::EditPress(&editor, 5, 5);
  EXPECT_EQ(editor.selected, -1);

  // Clicks go to gauges, not outlines: both are gauges here, B's grid half its size.
  sim_host::AnyGaugeHeader header = {};
  for (int i : {0, 1}) {
    layout.placed[i].gauge = &header;
    layout.placed[i].gridWidth = layout.placed[i].width;
    layout.placed[i].gridHeight = layout.placed[i].height;
  }
  layout.placed[1].gridWidth = 15;
  layout.placed[1].gridHeight = 15;
  int x = -1, y = -1;
  EXPECT_EQ(panel_host::PlacementAt(layout, 0, 25, 21, &x, &y), 1);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  EXPECT_EQ(panel_host::PlacementAt(layout, 0, 12, 12, &x, &y), 0);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(panel_host::PlacementAt(layout, 1, 25, 21, &x, &y), -1) << "another window";
}

// The selection's frame is drawn where it lies on the canvas and nowhere
// else: past the right edge nothing wraps onto the next row.
TEST_F(LiveEdit, TheSelectionIsFramedWithinTheCanvas) {
  const uint32_t background = 0xFF102030u;
  raster::Surface canvas = raster::MakeSurface(30, 40, background);
  ASSERT_NE(canvas.pixels, nullptr);
  panel_host::DrawSelection(editor, &canvas);  // none picked
  EXPECT_EQ(canvas.pixels[8 * 30 + 8], background);
  panel_host::SelectNext(&editor, 1, status, sizeof status);  // A: its frame from (8, 8), off the right edge
  panel_host::DrawSelection(editor, &canvas);
  auto at = [&](int x, int y) { return canvas.pixels[y * 30 + x]; };
  EXPECT_NE(at(8, 8), background);
  EXPECT_NE(at(29, 9), background);
  EXPECT_NE(at(9, 31), background);
  EXPECT_EQ(at(0, 9), background);
  EXPECT_EQ(at(0, 10), background);
  EXPECT_EQ(at(15, 20), background) << "inside the frame";
  raster::FreeSurface(&canvas);
}

}  // namespace
