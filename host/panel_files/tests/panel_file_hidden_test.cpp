// Which of the panel parser's warnings name gauge lines that the simulator
// does not show (what the load report's verdict and --check's exit status
// rest on), each kind of warning a row.
#include <gtest/gtest.h>

#include <string>

#include "host/panel_files/panel_file.h"

namespace {

panel_file::Panel panel;  // large: not on the stack

struct Case {
  const char* name;
  const char* body;  // after "[Window Titles]\nWindow00=A\n[Window00]\ngauge00=M!G, 0, 0\n"
  bool hidden;
};

const Case kCases[] = {
    {"gauge key never read", "gauge1=M!G, 0, 0\n", true},
    {"gauge key given twice", "gauge00=M!H, 0, 0\n", true},
    {"past a gap", "gauge02=M!G, 0, 0\n", true},
    {"window given twice", "[Window00]\ngauge00=M!G, 0, 0\n", true},
    {"window never read", "[Window1]\ngauge00=M!G, 0, 0\n", true},
    {"untitled window", "[Window02]\ngauge00=M!G, 0, 0\n", true},
    {"titles past a gap", "[Window Titles]\nWindow02=C\n[Window02]\ngauge00=M!G, 0, 0\n", true},
    {"unknown key", "sparkle=1\n", false},
    {"trailing comma", "gauge01=M!G, 0, 0, 40,\n", false},
};

TEST(PanelFileHidden, MarksTheWarningsOfGaugeLinesNotShown) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string text = std::string("[Window Titles]\nWindow00=A\n[Window00]\ngauge00=M!G, 0, 0\n") + c.body;
    panel_file::Error error;
    ASSERT_TRUE(panel_file::Parse(text.c_str(), &panel, &error)) << error.message;
    ASSERT_EQ(panel.warningCount, 1);
    EXPECT_EQ(panel.warnings[0].hidden, c.hidden) << panel.warnings[0].message;
  }
}

// Past the warnings kept, those that hide lines are still counted.
TEST(PanelFileHidden, CountsHiddenWarningsPastTheLimit) {
  std::string text = "[Window Titles]\nWindow00=A\n[Window00]\ngauge00=M!G, 0, 0\n";
  for (int i = 0; i < panel_file::kMaxWarnings + 3; ++i) text += "gauge00=M!G, 0, 0\n";
  panel_file::Error error;
  ASSERT_TRUE(panel_file::Parse(text.c_str(), &panel, &error)) << error.message;
  EXPECT_EQ(panel.warningsDropped, 3);
  EXPECT_EQ(panel.hiddenDropped, 3);
}

}  // namespace
