// Gauge lines written back: only the numbers of the changed lines move;
// every other byte of the file, and of the line, stays; a file that no
// longer matches the panel read is refused; the result reads back as the
// positions written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/panel_files/panel_cfg_writer.h"
#include "host/panel_files/panel_file.h"

namespace {

using panel_cfg_writer::Change;
using panel_cfg_writer::Geometry;

std::string Line(const char* line, const Change& change) {
  char out[panel_cfg_writer::kLineSize];
  const char* why = nullptr;
  bool done = panel_cfg_writer::RewriteGaugeLine(line, std::strlen(line), change, out, sizeof out, &why);
  return done ? std::string(out) : std::string("refused: ") + why;
}

TEST(PanelCfgWriter, KeepsEachLinesOwnForm) {
  struct Case {
    const char* line;
    const char* module;
    const char* gauge;
    Geometry to;
    const char* expected;
  } cases[] = {
      // Spacing before each number and a comment after the last stay.
      {"gauge11=ZK8_N1_APU!MainSwitch,      228, 108, 20", "ZK8_N1_APU", "MainSwitch", {258, 118, 20, 0},
       "gauge11=ZK8_N1_APU!MainSwitch,      258, 118, 20"},
      {"gauge00=ZK8_N1_APU!RI, 10, 12            // the dial", "ZK8_N1_APU", "RI", {-4, 7, 0, 0},
       "gauge00=ZK8_N1_APU!RI, -4, 7            // the dial"},
      {"\t gauge01 = Karvo_Clock!Clock ,\t420 , 10 , 180", "Karvo_Clock", "Clock", {400, 12, 200, 0},
       "\t gauge01 = Karvo_Clock!Clock ,\t400 , 12 , 200"},
      // A size where the line had none: appended before the comment.
      {"gauge02=Orvane!Vel-Sound,0,0 // silent", "Orvane", "Vel-Sound", {5, 6, 30, 0},
       "gauge02=Orvane!Vel-Sound,5,6, 30 // silent"},
      {"gauge02=Orvane!Vel-Sound, 0, 0", "Orvane", "Vel-Sound", {5, 6, 30, 40},
       "gauge02=Orvane!Vel-Sound, 5, 6, 30, 40"},
      // A height no longer wanted (back to the aspect) goes, with its comma.
      {"gauge08=ZK8_N1_APU!MainSwitch, -3, 5, 20, 64  ", "ZK8_N1_APU", "MainSwitch", {-3, 5, 20, 0},
       "gauge08=ZK8_N1_APU!MainSwitch, -3, 5, 20  "},
      // The module's case is the simulator's to ignore, the gauge's is not.
      {"gauge03=zk8_n1_apu!RezhimLamp, 351, 12, 63", "ZK8_N1_APU", "RezhimLamp", {352, 12, 63, 0},
       "gauge03=zk8_n1_apu!RezhimLamp, 352, 12, 63"},
      {"gauge03=ZK8_N1_APU!rezhimlamp, 351, 12, 63", "ZK8_N1_APU", "RezhimLamp", {352, 12, 63, 0},
       "refused: the line names another gauge now"},
      // Not its gauge any more, or not a gauge line: refused.
      {"gauge11=ZK8_N1_APU!FuelSwitch, 228, 108, 20", "ZK8_N1_APU", "MainSwitch", {0, 0, 0, 0},
       "refused: the line names another gauge now"},
      {"[Window00]", "ZK8_N1_APU", "MainSwitch", {0, 0, 0, 0}, "refused: not a gaugeNN= line"},
      {"gauge11=ZK8_N1_APU!MainSwitch", "ZK8_N1_APU", "MainSwitch", {0, 0, 0, 0}, "refused: no x and y on the line"},
      {"gauge11=ZK8_N1_APU!MainSwitch, 1, 2", "ZK8_N1_APU", "MainSwitch", {1, 2, 0, 9}, "refused: a height needs a width"},
  };
  for (const Case& c : cases) {
    Change change{1, c.module, c.gauge, c.to};
    EXPECT_EQ(Line(c.line, change), c.expected) << c.line;
  }
}

constexpr char kPanel[] =
    "\xEF\xBB\xBF// APU panel \xE9t\xE9\r\n"  // a byte-order mark, Latin-1 in a comment
    "[Window Titles]\r\n"
    "Window00=APU panel   // shown\r\n"
    "\r\n"
    "[Window00]\r\n"
    "file=apu_panel.bmp\r\n"
    "size_mm=720,270\r\n"
    "gauge00=ZK8_N1_APU!RI, 10, 40\r\n"
    "gauge11=ZK8_N1_APU!MainSwitch,      228, 108, 20\r\n"
    "gauge12=Missing!Thing, 1, 2\r\n"
    "[Views]\r\n"
    "whatever=1";  // no line end at the end

TEST(PanelCfgWriter, ChangesOnlyTheChangedLinesOfTheFile) {
  const size_t length = sizeof kPanel - 1;
  Change changes[] = {{9, "ZK8_N1_APU", "MainSwitch", {258, 118, 20, 0}},
                      {8, "ZK8_N1_APU", "RI", {10, 40, 0, 0}}};  // as it reads: no change
  static char out[4096];
  size_t outLength = 0;
  panel_cfg_writer::Report report;
  std::string heard;
  auto onLine = [](void* context, int line, const char* before, const char* after) {
    *static_cast<std::string*>(context) += std::to_string(line) + ": " + before + " -> " + after + "\n";
  };
  ASSERT_TRUE(panel_cfg_writer::Rewrite(kPanel, length, changes, 2, out, sizeof out, &outLength, &report, onLine,
                                        &heard));
  EXPECT_EQ(report.changed, 1);
  EXPECT_EQ(heard,
            "9: gauge11=ZK8_N1_APU!MainSwitch,      228, 108, 20 -> gauge11=ZK8_N1_APU!MainSwitch,      258, 118, 20\n");
  std::string expected(kPanel, length);
  expected.replace(expected.find("228, 108"), 8, "258, 118");
  EXPECT_EQ(std::string(out, outLength), expected);

  // It reads back as written.
  static panel_file::Panel panel;
  panel_file::Error error;
  std::string text(out, outLength);
  ASSERT_TRUE(panel_file::Parse(text.c_str(), &panel, &error)) << error.message;
  EXPECT_EQ(panel.placements[1].x, 258);
  EXPECT_EQ(panel.placements[1].y, 118);

  // Back to where it was: the file as it began.
  Change back = {9, "ZK8_N1_APU", "MainSwitch", {228, 108, 20, 0}};
  static char again[4096];
  size_t againLength = 0;
  ASSERT_TRUE(panel_cfg_writer::Rewrite(out, outLength, &back, 1, again, sizeof again, &againLength, &report));
  EXPECT_EQ(std::string(again, againLength), std::string(kPanel, length));
}

TEST(PanelCfgWriter, RefusesAFileThatNoLongerMatches) {
  const size_t length = sizeof kPanel - 1;
  struct Case {
    Change change;
    int faultLine;
  } cases[] = {
      {{8, "ZK8_N1_APU", "MainSwitch", {1, 2, 0, 0}}, 8},  // lines moved: another gauge there
      {{6, "ZK8_N1_APU", "MainSwitch", {1, 2, 0, 0}}, 6},  // not a gauge line
      {{40, "ZK8_N1_APU", "MainSwitch", {1, 2, 0, 0}}, 40},  // past the end
  };
  for (const Case& c : cases) {
    static char out[4096];
    size_t outLength = 99;
    panel_cfg_writer::Report report;
    EXPECT_FALSE(panel_cfg_writer::Rewrite(kPanel, length, &c.change, 1, out, sizeof out, &outLength, &report));
    EXPECT_EQ(report.faultLine, c.faultLine);
    EXPECT_NE(report.why, nullptr);
    EXPECT_EQ(outLength, 0u);
  }
  // No room for the result: refused, not cut short.
  char small[64];
  size_t outLength = 0;
  panel_cfg_writer::Report report;
  Change change = {9, "ZK8_N1_APU", "MainSwitch", {258, 118, 20, 0}};
  EXPECT_FALSE(panel_cfg_writer::Rewrite(kPanel, length, &change, 1, small, sizeof small, &outLength, &report));
}

TEST(PanelCfgWriter, FindsAWindowsTitle) {
  char title[64];
  ASSERT_TRUE(panel_cfg_writer::WindowTitle(kPanel, "Window00", title, sizeof title));
  EXPECT_STREQ(title, "APU panel");
  EXPECT_FALSE(panel_cfg_writer::WindowTitle(kPanel, "Window01", title, sizeof title));
  EXPECT_FALSE(panel_cfg_writer::WindowTitle("[Window00]\nWindow00=not a title\n", "Window00", title, sizeof title));
}

}  // namespace
