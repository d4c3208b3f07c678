// The panel configuration parser: a good file read field by field, and each
// kind of bad line named with its line number.
#include <gtest/gtest.h>

#include <cstring>

#include "host/panel_files/panel_file.h"

namespace {

using panel_file::Panel;

Panel panel;  // large: not on the stack

TEST(PanelFile, ReadsWindowsGaugesAndSizes) {
  const char* text =
      "// an APU panel\r\n"
      "[Window Titles]\n"
      "window00=APU\n"
      "\n"
      "[Window00]\n"
      "size_mm=640, 300\n"
      "background_color=24,26,28\n"
      "position=0\n"
      "gauge00=ZK8_N1_APU!RI, 10, 12            // the dial\n"
      "  gauge01 = Karvo_Clock!Clock , 420 , 10 , 180\n"
      "gauge08=ZK8_N1_APU!MainSwitch, -3, 5, 20, 64\n"
      "; an old line\n"
      "[Vcockpit01]\n"
      "gauge00=Other!Thing, 1, 2\n"
      "[window01]\n"
      "gauge00=Orvane!Vel-Sound, 0, 0\n";
  panel_file::Error error;
  ASSERT_TRUE(panel_file::Parse(text, &panel, &error)) << error.line << ": " << error.message;
  ASSERT_EQ(panel.windowCount, 2);
  EXPECT_STREQ(panel.windows[0].name, "Window00");
  EXPECT_EQ(panel.windows[0].width, 640);
  EXPECT_EQ(panel.windows[0].height, 300);
  EXPECT_EQ(panel.windows[0].background, 0xFF181A1Cu);
  EXPECT_EQ(panel.windows[1].width, 0);
  EXPECT_EQ(panel.windows[1].background, panel_file::kDefaultBackground);

  struct Expected {
    const char* module;
    const char* gauge;
    int window, x, y, width, height, key, line;
  };
  const Expected expected[] = {
      {"ZK8_N1_APU", "RI", 0, 10, 12, 0, 0, 0, 9},
      {"Karvo_Clock", "Clock", 0, 420, 10, 180, 0, 1, 10},
      {"ZK8_N1_APU", "MainSwitch", 0, -3, 5, 20, 64, 8, 11},  // "08" is decimal
      {"Orvane", "Vel-Sound", 1, 0, 0, 0, 0, 0, 16},
  };
  ASSERT_EQ(panel.placementCount, 4);
  for (int i = 0; i < 4; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.gauge);
    EXPECT_STREQ(p.module, e.module);
    EXPECT_STREQ(p.gauge, e.gauge);
    EXPECT_EQ(p.window, e.window);
    EXPECT_EQ(p.x, e.x);
    EXPECT_EQ(p.y, e.y);
    EXPECT_EQ(p.width, e.width);
    EXPECT_EQ(p.height, e.height);
    EXPECT_EQ(p.key, e.key);
    EXPECT_EQ(p.line, e.line);
  }
}

TEST(PanelFile, NamesTheLineAndTheFaultOfEachBadLine) {
  struct Case {
    const char* line;    // placed as line 2, after "[Window00]"
    const char* message;  // the start of the message
  };
  const Case cases[] = {
      {"[Window01", "section header lacks ']'"},
      {"[Window01] x", "text after the section header"},
      {"[Window00]", "section given twice"},
      {"gauge00 ZK8_N1_APU!RI, 0, 0", "expected key=value"},
      {"=ZK8_N1_APU!RI, 0, 0", "no key before '='"},
      {"gauge00=ZK8_N1_APU.RI, 0, 0", "expected Module!Gauge"},
      {"gauge00=!RI, 0, 0", "no module name"},
      {"gauge00=ZK8_N1_APU!, 0, 0", "no gauge name"},
      {"gauge00=../evil!RI, 0, 0", "module name is not a plain file name"},
      {"gauge00=ZK8_N1_APU!RI", "missing x and y"},
      {"gauge00=ZK8_N1_APU!RI, 5", "missing y"},
      {"gauge00=ZK8_N1_APU!RI, five, 0", "not a whole number from -16384 to 16384: x"},
      {"gauge00=ZK8_N1_APU!RI, 0, 1.5", "not a whole number from -16384 to 16384: y"},
      {"gauge00=ZK8_N1_APU!RI, 0, 0, 0", "not a whole number from 1 to 16384: width"},
      {"gauge00=ZK8_N1_APU!RI, 0, 0, 16385", "not a whole number from 1 to 16384: width \"16385\""},
      {"gauge00=ZK8_N1_APU!RI, 0, 0, 10, -4", "not a whole number from 1 to 16384: height"},
      {"gauge00=ZK8_N1_APU!RI, 0, 0, 10, 10, 3", "too many fields"},
      {"gauge00=ZK8_N1_APU!RI, 99999999999, 0", "not a whole number"},
      {"gauge00=ZK8_N1_APU!RI, 0, 0\ngauge00=ZK8_N1_APU!MainSwitch, 0, 0", "gauge key given twice"},
      {"gauge00=ZK8_N1_APU!RIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRI, 0, 0",
       "name longer than 63"},
      {"size_mm=640", "size_mm needs two"},
      {"size_mm=640,0", "size_mm needs two"},
      {"background_color=1,2,256", "background_color needs three"},
      {"background_color=1,2,3,4", "background_color needs three"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char text[512];
    std::snprintf(text, sizeof text, "[Window00]\n%s\ngauge99=ZK8_N1_APU!RI, 0, 0\n", c.line);
    panel_file::Error error;
    ASSERT_FALSE(panel_file::Parse(text, &panel, &error));
    int expectedLine = std::strchr(c.line, '\n') != nullptr ? 3 : 2;
    EXPECT_EQ(error.line, expectedLine);
    EXPECT_EQ(std::strncmp(error.message, c.message, std::strlen(c.message)), 0) << error.message;
  }
}

TEST(PanelFile, RefusesFilesThatPlaceNothingOrTooMuch) {
  panel_file::Error error;
  EXPECT_FALSE(panel_file::Parse("[Window00]\nsize_mm=10,10\n", &panel, &error));
  EXPECT_EQ(error.line, 0);
  EXPECT_FALSE(panel_file::Parse("size_mm=10,10\n[Window00]\ngauge00=A!B,0,0\n", &panel, &error));
  EXPECT_EQ(error.line, 1);
  EXPECT_STREQ(error.message, "line before any [Section]: size_mm");

  static char text[8192];
  int at = std::snprintf(text, sizeof text, "[Window00]\n");
  for (int i = 0; i <= panel_file::kMaxPlacements; ++i)
    at += std::snprintf(text + at, sizeof text - at, "gauge%02d=A!B, 0, 0\n", i);
  EXPECT_FALSE(panel_file::Parse(text, &panel, &error));
  EXPECT_EQ(error.line, panel_file::kMaxPlacements + 2);

  std::memset(text, 'x', 600);
  std::memcpy(text, "[Window00]\ngauge00=", 19);
  text[600] = '\0';
  EXPECT_FALSE(panel_file::Parse(text, &panel, &error));
  EXPECT_STREQ(error.message, "line longer than 511 characters");
}

}  // namespace
