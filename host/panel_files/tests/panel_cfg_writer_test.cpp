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

std::string Line(const std::string& line, const Change& change) {
  char out[panel_cfg_writer::kLineSize];
  const char* why = nullptr;
  size_t n = 0;
  bool done = panel_cfg_writer::RewriteGaugeLine(line.data(), line.size(), change, out, sizeof out, &n, &why);
  return done ? std::string(out, n) : std::string("refused: ") + why;
}

TEST(PanelCfgWriter, KeepsEachLinesOwnForm) {
  struct Case {
    std::string line;
    const char* module;
    const char* gauge;
    Geometry to;
    std::string expected;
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
      {"[Window00]", "ZK8_N1_APU", "MainSwitch", {0, 0, 0, 0}, "refused: expected key=value"},
      {"gauge11=ZK8_N1_APU!MainSwitch", "ZK8_N1_APU", "MainSwitch", {0, 0, 0, 0}, "refused: missing x and y"},
      {"gauge11=ZK8_N1_APU!MainSwitch, 1, 2", "ZK8_N1_APU", "MainSwitch", {1, 2, 0, 9}, "refused: a height needs a width"},
      // Every byte but the numbers: a trailing comma, control characters
      // before a number, the text after the height, a NUL in the comment.
      {"gauge00=ZK8_N1_APU!RI, 10, 12, 40,", "ZK8_N1_APU", "RI", {11, 13, 41, 0}, "gauge00=ZK8_N1_APU!RI, 11, 13, 41,"},
      {"gauge00=ZK8_N1_APU!RI, \v10,\f 12", "ZK8_N1_APU", "RI", {-1, 7, 0, 0}, "gauge00=ZK8_N1_APU!RI, \v-1,\f 7"},
      {"gauge05=Orvane!Vel-Sound, 1, 2, 30, 40, a, b // x", "Orvane", "Vel-Sound", {5, 6, 31, 41, },
       "gauge05=Orvane!Vel-Sound, 5, 6, 31, 41, a, b // x"},
      {"gauge05=Orvane!Vel-Sound, 1, 2, 30, 40, text", "Orvane", "Vel-Sound", {5, 6, 31, 0},
       "refused: the text after the height needs the width and height before it"},
      {std::string("gauge00=ZK8_N1_APU!RI, 10, 12 // a\0b", 37), "ZK8_N1_APU", "RI", {1, 2, 0, 0},
       std::string("gauge00=ZK8_N1_APU!RI, 1, 2 // a\0b", 35)},
      // FS98's module-only line is moved as it is; it is not a Module!Gauge line.
      {"gauge03=Karvo_Clock, 10, 100", "Karvo_Clock", "", {12, 100, 0, 0}, "gauge03=Karvo_Clock, 12, 100"},
      {"gauge03=Karvo_Clock!Clock, 10, 100", "Karvo_Clock", "", {12, 100, 0, 0}, "refused: the line names another gauge now"},
  };
  for (const Case& c : cases) {
    Change change{1, 0, "Window00", c.module, c.gauge, c.to, 0, 0};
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
    "gauge01=ZK8_N1_APU!MainSwitch,      228, 108, 20\r\n"
    "gauge02=Missing!Thing, 1, 2\r\n"
    "[Views]\r\n"
    "whatever=1";  // no line end at the end

// The placements' changes as the bench makes them: each line known by its
// number and its bytes as parsed.
struct Read {
  panel_file::Panel panel;
  std::string text;
};

Read* ReadPanel(const std::string& text) {
  static Read read;
  read.text = text;
  panel_file::Error error;
  EXPECT_TRUE(panel_file::Parse(read.text.c_str(), &read.panel, &error)) << error.line << ": " << error.message;
  return &read;
}

Change Move(const panel_file::Panel& panel, const char* gauge, Geometry to, int nth = 0) {
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    if (std::strcmp(p.gauge, gauge) == 0 && nth-- == 0)
      return {p.line, p.lineFingerprint, panel.windows[p.window].name, p.module, p.gauge, to, 0, 0};
  }
  ADD_FAILURE() << "no " << gauge;
  return {};
}

TEST(PanelCfgWriter, ChangesOnlyTheChangedLinesOfTheFile) {
  const size_t length = sizeof kPanel - 1;
  Read* read = ReadPanel(std::string(kPanel, length));
  Change changes[] = {Move(read->panel, "MainSwitch", {258, 118, 20, 0}),
                      Move(read->panel, "RI", {10, 40, 0, 0})};  // as it reads: no change
  static char out[4096];
  size_t outLength = 0;
  panel_cfg_writer::Report report;
  std::string heard;
  auto onLine = [](void* context, int line, const char* before, const char* after) {
    *static_cast<std::string*>(context) += std::to_string(line) + ": " + before + " -> " + after + "\n";
  };
  ASSERT_TRUE(panel_cfg_writer::Rewrite(kPanel, length, read->panel.textFingerprint, changes, 2, out, sizeof out,
                                        &outLength, &report, onLine, &heard));
  EXPECT_EQ(report.changed, 1);
  EXPECT_EQ(heard,
            "9: gauge01=ZK8_N1_APU!MainSwitch,      228, 108, 20 -> gauge01=ZK8_N1_APU!MainSwitch,      258, 118, 20\n");
  std::string expected(kPanel, length);
  expected.replace(expected.find("228, 108"), 8, "258, 118");
  EXPECT_EQ(std::string(out, outLength), expected);

  // It reads back as written, and each line as written is what a second write finds.
  Read* again = ReadPanel(std::string(out, outLength));
  EXPECT_EQ(again->panel.placements[1].x, 258);
  EXPECT_EQ(again->panel.placements[1].y, 118);
  EXPECT_EQ(again->panel.placements[1].lineFingerprint, changes[0].written);
  Change back = changes[0];
  back.fingerprint = changes[0].written;
  back.to = {228, 108, 20, 0};
  static char restored[4096];
  size_t restoredLength = 0;
  ASSERT_TRUE(panel_cfg_writer::Rewrite(out, outLength, panel_file::Fingerprint(out, outLength), &back, 1, restored,
                                        sizeof restored, &restoredLength, &report));
  EXPECT_EQ(std::string(restored, restoredLength), std::string(kPanel, length));
}

// The file as read, and as it is when W is pressed; what is written, or
// which line is refused. Nothing is written on a refusal, not even the
// other lines.
TEST(PanelCfgWriter, FindsEachLineByItsBytesInAFileChangedSinceAndRefusesWhatItCannotFind) {
  const std::string read =
      "[Window Titles]\nWindow00=a\nWindow01=b\n"
      "[Window00]\ngauge00=ZK8_N1_APU!RI, 10, 40\ngauge01=ZK8_N1_APU!MainSwitch, 228, 108, 20\n"
      "[Window01]\ngauge00=ZK8_N1_APU!RI, 10, 40\n";
  struct Case {
    const char* what;
    std::string now;      // the file when written
    int nthRi;            // which "RI" placement moves (and MainSwitch too)
    std::string written;  // or "refused: LINE: WHY..."
  } cases[] = {
      {"unchanged: each line where it was, also a line that is in the file twice", read, 1,
       "[Window Titles]\nWindow00=a\nWindow01=b\n"
       "[Window00]\ngauge00=ZK8_N1_APU!RI, 10, 40\ngauge01=ZK8_N1_APU!MainSwitch, 1, 2, 20\n"
       "[Window01]\ngauge00=ZK8_N1_APU!RI, 3, 4\n"},
      {"a line added above: the lines found where they are now",
       "// a comment\n[Window Titles]\nWindow00=a\nWindow01=b\n"
       "[Window00]\ngauge00=ZK8_N1_APU!RI, 10, 41\ngauge01=ZK8_N1_APU!MainSwitch, 228, 108, 20\n"
       "[Window01]\ngauge00=ZK8_N1_APU!RI, 10, 40\n",
       1,
       "// a comment\n[Window Titles]\nWindow00=a\nWindow01=b\n"
       "[Window00]\ngauge00=ZK8_N1_APU!RI, 10, 41\ngauge01=ZK8_N1_APU!MainSwitch, 1, 2, 20\n"
       "[Window01]\ngauge00=ZK8_N1_APU!RI, 3, 4\n"},
      {"a line added above, the same line twice in the other window: each found in its own window",
       "// a comment\n" + read, 1,
       "// a comment\n[Window Titles]\nWindow00=a\nWindow01=b\n"
       "[Window00]\ngauge00=ZK8_N1_APU!RI, 10, 40\ngauge01=ZK8_N1_APU!MainSwitch, 1, 2, 20\n"
       "[Window01]\ngauge00=ZK8_N1_APU!RI, 3, 4\n"},
      {"a NUL and control characters on another line, a line added: kept byte for byte",
       std::string("// \0\x01\x7F\n", 7) + read, 1,
       std::string("// \0\x01\x7F\n", 7) +
           "[Window Titles]\nWindow00=a\nWindow01=b\n"
           "[Window00]\ngauge00=ZK8_N1_APU!RI, 10, 40\ngauge01=ZK8_N1_APU!MainSwitch, 1, 2, 20\n"
           "[Window01]\ngauge00=ZK8_N1_APU!RI, 3, 4\n"},
      {"the moved gauge's line twice in its window: which one is meant is unknown",
       read + "gauge00=ZK8_N1_APU!RI, 10, 40\n", 1, "refused: 8: the gauge's line is in the file more than once"},
      {"shortened: one moved gauge's line gone, the other line not written either",
       "[Window Titles]\nWindow00=a\nWindow01=b\n[Window00]\ngauge00=ZK8_N1_APU!RI, 10, 40\n"
       "gauge01=ZK8_N1_APU!MainSwitch, 228, 108, 20\n",
       1, "refused: 8: the gauge's line is gone or was edited"},
      {"the line names another module's gauge of that name",
       "[Window Titles]\nWindow00=a\nWindow01=b\n"
       "[Window00]\ngauge00=ZK8_N1_APU!RI, 10, 40\ngauge01=Other!MainSwitch, 228, 108, 20\n"
       "[Window01]\ngauge00=ZK8_N1_APU!RI, 10, 40\n",
       1, "refused: 6: the gauge's line is gone or was edited"},
      {"the line edited to hold more numbers than x, y, width and height",
       "[Window Titles]\nWindow00=a\nWindow01=b\n"
       "[Window00]\ngauge00=ZK8_N1_APU!RI, 10, 40\ngauge01=ZK8_N1_APU!MainSwitch, 228, 108, 20, 64, 5\n"
       "[Window01]\ngauge00=ZK8_N1_APU!RI, 10, 40\n",
       1, "refused: 6: the gauge's line is gone or was edited"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read* r = ReadPanel(read);
    Change changes[] = {Move(r->panel, "MainSwitch", {1, 2, 20, 0}), Move(r->panel, "RI", {3, 4, 0, 0}, c.nthRi)};
    static char out[4096];
    size_t outLength = 99;
    panel_cfg_writer::Report report;
    bool done = panel_cfg_writer::Rewrite(c.now.data(), c.now.size(), r->panel.textFingerprint, changes, 2, out,
                                          sizeof out, &outLength, &report);
    std::string got = done ? std::string(out, outLength)
                           : "refused: " + std::to_string(report.faultLine) + ": " + report.why;
    EXPECT_EQ(got.substr(0, c.written.size()), c.written) << got;
    if (!done) {
      EXPECT_EQ(outLength, 0u);
    }
  }
  // No room for the result: refused, not cut short.
  Read* r = ReadPanel(read);
  Change change = Move(r->panel, "MainSwitch", {258, 118, 20, 0});
  char small[64];
  size_t outLength = 0;
  panel_cfg_writer::Report report;
  EXPECT_FALSE(panel_cfg_writer::Rewrite(read.data(), read.size(), r->panel.textFingerprint, &change, 1, small,
                                         sizeof small, &outLength, &report));
}

}  // namespace
