// The panel configuration parser: panel files as aircraft ship them and
// what they give, and each kind of bad line named with its line number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/panel_files/panel_file.h"

namespace {

using panel_file::Panel;

// Shared by the tests below, and each Parse call fills it again. Checks have to read it before the
// next Parse, and they rely on that call leaving no windows, placements or warnings from the one
// before.
Panel panel;  // large: not on the stack

// One file mixes what a reader must tolerate: a byte-order mark, both kinds of line end, section
// and key names in any case, tabs and spaces around '=' and ',', and comments opened by "//" or
// ';'.
TEST(PanelFile, ReadsWindowsGaugesAndSizes) {
  const char* text =
      "\xEF\xBB\xBF// an APU panel\r\n"
      "[WINDOW TITLES]\r\n"
      "window00=APU\r\n"
      "Window01=Second   // titled\n"
      "\n"
      "[Window00]\n"
      "FILE=Apu_Panel.BMP\n"
      "size_mm=640, 300\n"
      "background_color=24,26,28\n"
      "position=0\n"
      "gauge00=ZK8_N1_APU!RI, 10, 12            // the dial\n"
      "\t gauge01 = Karvo_Clock!Clock ,\t420 , 10 , 180\n"
      "gauge02=ZK8_N1_APU!MainSwitch, -3, 5, 20, 64\n"
      "; an old line\n"
      "[Vcockpit01]\n"
      "pixel_size=512,256\n"
      "texture=$VC01\n"
      "size_mm=100,100\n"
      "gauge00=Other!Thing, 1, 2\n"
      "[window01]\n"
      "size_mm=800\n"
      "gauge00=Orvane!Vel-Sound, 0, 0\n";
  // ASSERT rather than EXPECT, here and for the counts below: after a failed Parse or a short
  // list, the indexed reads that follow would check stale or absent entries.
  panel_file::Error error;
  ASSERT_TRUE(panel_file::Parse(text, &panel, &error)) << error.line << ": " << error.message;
  // Two titled windows plus the virtual cockpit, which needs no title. They keep the order of
  // their sections in the file, so the cockpit sits at index 1, between Window00 and Window01.
  ASSERT_EQ(panel.windowCount, 3);
  const panel_file::Window& main = panel.windows[0];
  EXPECT_STREQ(main.name, "Window00");
  EXPECT_STREQ(main.file, "Apu_Panel.BMP");
  // Lines count from 1, and comment and blank lines count too: the opening comment is 1, the
  // titles take 2 to 4, the blank is 5, the header 6, and FILE= is 7.
  EXPECT_EQ(main.fileLine, 7);
  EXPECT_EQ(main.width, 640);
  EXPECT_EQ(main.height, 300);
  // The three decimal numbers are packed as red, green, blue under a full top byte: 24, 26, 28 are
  // 0x18, 0x1A, 0x1C, which gives 0xFF181A1C.
  EXPECT_EQ(main.background, 0xFF181A1Cu);
  const panel_file::Window& vc = panel.windows[1];
  EXPECT_STREQ(vc.name, "Vcockpit01");
  EXPECT_TRUE(vc.vcockpit);
  EXPECT_STREQ(vc.texture, "$VC01");
  // The section gives size_mm=100,100 after pixel_size=512,256, so a later line must not win here
  // merely by being later.
  EXPECT_EQ(vc.width, 512);  // pixel_size, not size_mm
  EXPECT_EQ(vc.height, 256);
  // The header reads "[window01]", yet the stored name has the standard capital, so code that
  // looks a window up by name needs one spelling only.
  EXPECT_STREQ(panel.windows[2].name, "Window01");
  EXPECT_EQ(panel.windows[2].width, 800);
  EXPECT_EQ(panel.windows[2].height, 0);  // from the background's aspect
  EXPECT_EQ(panel.windows[2].background, panel_file::kDefaultBackground);
  // Also proves that position= in a window and size_mm= in a virtual cockpit are accepted without
  // a word.
  EXPECT_EQ(panel.warningCount, 0);

  struct Expected {
    const char* module;
    const char* gauge;
    // window is an index into panel.windows, key the number after "gauge", and line the place in
    // the file. A width or height of 0 means the line gave none; a written 0 is refused, so the
    // two can't be confused.
    int window, x, y, width, height, key, line;
  };
  // Placements follow the file across windows, while key starts again in each: gauge00 appears as
  // key 0 under windows 0, 1 and 2. The negative x of MainSwitch is kept, since a gauge may begin
  // left of its window.
  const Expected expected[] = {
      {"ZK8_N1_APU", "RI", 0, 10, 12, 0, 0, 0, 11},
      {"Karvo_Clock", "Clock", 0, 420, 10, 180, 0, 1, 12},
      {"ZK8_N1_APU", "MainSwitch", 0, -3, 5, 20, 64, 2, 13},
      {"Other", "Thing", 1, 1, 2, 0, 0, 0, 19},
      {"Orvane", "Vel-Sound", 2, 0, 0, 0, 0, 0, 22},
  };
  ASSERT_EQ(panel.placementCount, 5);
  for (int i = 0; i < 5; ++i) {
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

// Which windows a file shows, how many gauges they keep and what is said.
TEST(PanelFile, ShowsTitledWindowsAndWarnsOfWhatItReadsPast) {
  struct Case {
    const char* text;
    const char* windows;   // shown, space-separated
    int gauges;
    const char* warnings;  // "line:start of message|..."
  };
  const Case cases[] = {
      // A break in the titles' numbering ends the shown windows.
      {"[Window Titles]\nWindow00=a\nWindow02=c\n[Window00]\ngauge00=A!B,0,0\n[Window01]\ngauge00=A!B,0,0\n"
       "[Window02]\ngauge00=A!B,0,0\n",
       "Window00", 1,
       "0:windows without a title in [Window Titles] are not shown: Window01|"
       "3:[Window Titles] has no Window01: the simulator reads titles up to the first gap, so these are not shown: "
       "Window02|"},
      // Titles after the windows count as well; sections in any order.
      {"[Window01]\ngauge00=A!B,0,0\n[Window00]\ngauge00=A!C,0,0\n[Window Titles]\nWindow01=b\nWindow00=a\n",
       "Window01 Window00", 2, ""},
      // Window keys that change no picture are quiet; unknown keys are one warning each.
      {"[Window Titles]\nWindow00=a\n[Window00]\nvisible=0\nIdent=MAIN_PANEL\nzorder=3\nsizeable=1\nnomenu=1\n"
       "window_size_ratio=1.0\nwindow_pos=0,0\nwindow_size=1,1\nposition=7\nsparkle=4\ngauge00=A!B,0,0\n",
       "Window00", 1, "13:unknown key \"sparkle\" in [Window00]|"},
      {"[Window Titles]\nWindow00=a\nMainPanel=x\n[Window00]\ngauge00=A!B,0,0\n", "Window00", 1,
       "3:not a window title|"},
      // A texture belongs to a VC; three digits make no window; the smallest gauge.
      {"[Window Titles]\nWindow00=a\n[Window00]\ntexture=$VC01\ngauge00=A!B,0,0\ngauge01=A!C,0,0,1,1\n"
       "[Window100]\ngauge00=A!B,0,0\n",
       "Window00", 2, "4:unknown key \"texture\" in [Window00]|7:[Window100] is not read|"},
      // Other sections are read past without a word, gauge lines and all.
      {"[Window Titles]\nWindow00=a\n[Default View]\nX=0\n[Color]\nDay=255,255,255\n[Views]\nVIEW_FORWARD_DIR=0\n"
       "[Window00]\ngauge00=A!B,0,0\n[Sound]\ngauge00=not a gauge\n",
       "Window00", 1, ""},
      // Lenient where the simulator is: the first of a section or a gauge key given twice.
      {"[Window Titles]\nWindow00=a\n[Window00]\ngauge00=A!B,0,0\ngauge00=A!C,0,0\n[window00]\ngauge01=A!D,0,0\n",
       "Window00", 1,
       "5:gauge00 given twice in [Window00]: the simulator takes the first (line 4)|"
       "6:[window00] given twice: the simulator reads the first (line 3)|"},
      // A trailing comma: the empty last field is not given.
      {"[Window Titles]\nWindow00=a\n[Window00]\nsize_mm=640,\ngauge00=A!B, 1, 2, 40,\ngauge01=A!C, 1, 2,\n",
       "Window00", 2,
       "4:empty last field (a trailing comma) of size_mm|5:empty last field (a trailing comma): height|"
       "6:empty last field (a trailing comma): width|"},
      // Gauges are read in the order of their numbers up to the first gap;
      // "gauge1" is no key the simulator looks up.
      {"[Window Titles]\nWindow00=a\n[Window00]\ngauge01=A!B,0,0\ngauge00=A!C,0,0\ngauge04=A!D,0,0\n"
       "gauge3=A!E,0,0\ngauge03=A!F,0,0\n",
       "Window00", 2,
       "7:\"gauge3\" in [Window00] is not read by the simulator, which looks for gauge03|"
       "8:[Window00] has no gauge02: the simulator reads a window's gauges up to the first gap in their numbers, so "
       "gauge03 and 1 more are not shown|"},
      // The largest number a key can carry, and one past it.
      {"[Window Titles]\nWindow00=a\n[Window00]\ngauge00=A!B,0,0\ngauge9999=A!C,0,0\ngauge10000=A!D,0,0\n",
       "Window00", 1,
       "6:gauge10000: gauge key number out of range (gauge00 to gauge9999)|"
       "5:[Window00] has no gauge01: the simulator reads a window's gauges up to the first gap in their numbers, so "
       "gauge9999 is not shown|"},
      // Sections meant as windows that the simulator never reads, gauges and all.
      {"[Window Titles]\nWindow00=a\nWindow01=b\n[Window00]\ngauge00=A!B,0,0\n[Window1]\ngauge00=A!B,0,0\n"
       "[Window100]\ngauge00=A!B,0,0\n[Window 01]\ngauge00=A!B,0,0\n[Window999999]\ngauge00=A!B,0,0\n"
       "[Window0A]\ngauge00=A!B,0,0\n",
       "Window00", 1,
       "6:[Window1] is not read by the simulator, whose windows are Window00 to Window99|"
       "8:[Window100] is not read|10:[Window 01] is not read|12:[Window999999] is not read|"
       "14:[Window0A] is not read|"},
      // Every virtual cockpit is a picture of its own, titled or not.
      {"[Window Titles]\n[VCockpit01]\npixel_size=256,256\ntexture=$VC01\ngauge00=A!B,0,0\n[Vcockpit02]\n"
       "pixel_size=128,128\ntexture=$VC02\ngauge00=A!C,0,0\n",
       "Vcockpit01 Vcockpit02", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    panel_file::Error error;
    ASSERT_TRUE(panel_file::Parse(c.text, &panel, &error)) << error.line << ": " << error.message;
    std::string windows;
    for (int i = 0; i < panel.windowCount; ++i) windows += (i > 0 ? " " : "") + std::string(panel.windows[i].name);
    EXPECT_EQ(windows, c.windows);
    EXPECT_EQ(panel.placementCount, c.gauges);
    for (int i = 0; i < panel.placementCount; ++i) EXPECT_LT(panel.placements[i].window, panel.windowCount);
    std::string warnings;
    for (int i = 0; i < panel.warningCount; ++i) {
      const panel_file::Warning& w = panel.warnings[i];
      warnings += std::to_string(w.line) + ":" + w.message + "|";
    }
    // Each expected warning is the start of the one given.
    std::string expected = c.warnings;
    size_t at = 0, from = 0;
    int count = 0;
    while ((at = expected.find('|', from)) != std::string::npos) {
      std::string want = expected.substr(from, at - from);
      EXPECT_NE(warnings.find(want), std::string::npos) << warnings;
      from = at + 1;
      ++count;
    }
    EXPECT_EQ(panel.warningCount, count) << warnings;
  }
}

// A section's name as long as the buffer it is read into, or longer, is
// some other section: read past, never written past its end.
TEST(PanelFile, ReadsPastSectionNamesOfAnyLength) {
  for (int n = 20; n <= 28; ++n) {
    std::string header = "[" + std::string(n, 'W') + "]";
    char name[32] = "unchanged";
    EXPECT_TRUE(panel_file::WindowSection(header.data(), header.size(), name, sizeof name)) << n;
    EXPECT_STREQ(name, "") << n;
  }
  char name[32];
  ASSERT_TRUE(panel_file::WindowSection("[ Window07 ]", 12, name, sizeof name));
  EXPECT_STREQ(name, "Window07");
}

// file_NNNN= beside file=: the one for the screen first, then file=, then
// the others from the largest.
TEST(PanelFile, PicksTheBackgroundForTheScreenAndKeepsTheOthersToFallBackTo) {
  struct Case {
    const char* keys;
    int screenWidth;
    const char* tried;  // "key:name:line ..."
  };
  const Case cases[] = {
      {"file=a.bmp\nFILE_1024=b.bmp\nfile_1600=c.bmp\n", 1024, "file_1024:b.bmp:5 file:a.bmp:4 file_1600:c.bmp:6"},
      {"file=a.bmp\nfile_1024=b.bmp\nfile_1600=c.bmp\n", 800, "file:a.bmp:4 file_1600:c.bmp:6 file_1024:b.bmp:5"},
      {"file=a.bmp\nfile_1024=b.bmp\nfile_1600=c.bmp\n", 1920, "file_1600:c.bmp:6 file:a.bmp:4 file_1024:b.bmp:5"},
      {"file_1024=b.bmp\n", 640, "file_1024:b.bmp:4"},
      {"file_1024=b.bmp\nfile=\n", 1024, "file_1024:b.bmp:4"},
      // An empty key names nothing: an earlier file= stays, an empty file_NNNN= is no candidate.
      {"file=a.bmp\nfile=\n", 1024, "file:a.bmp:4"},
      {"file_1024=\nfile=a.bmp\n", 1024, "file:a.bmp:5"},
      {"size_mm=10\n", 1024, ""},
      // A key given twice: the first counts, for the screen and among the others.
      {"file_1024=b.bmp\nfile_1024=d.bmp\n", 1024, "file_1024:b.bmp:4 file_1024:d.bmp:5"},
      {"file_1024=b.bmp\nfile_1024=d.bmp\nfile_1600=c.bmp\n", 640, "file_1600:c.bmp:6 file_1024:b.bmp:4 file_1024:d.bmp:5"},
      {"file_1024=b.bmp\nfile_1024=d.bmp\nfile_1600=c.bmp\n", 1100, "file_1024:b.bmp:4 file_1600:c.bmp:6 file_1024:d.bmp:5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    char text[512];
    std::snprintf(text, sizeof text, "[Window Titles]\nWindow00=a\n[Window00]\n%sgauge00=A!B,0,0\n", c.keys);
    panel_file::Error error;
    ASSERT_TRUE(panel_file::Parse(text, &panel, &error)) << error.line << ": " << error.message;
    EXPECT_EQ(panel.warningCount, 0);
    panel_file::Candidate candidates[panel_file::kMaxCandidates];
    int count = panel_file::BackgroundCandidates(panel.windows[0], c.screenWidth, candidates);
    std::string tried;
    for (int i = 0; i < count; ++i)
      tried += (i > 0 ? " " : "") + std::string(candidates[i].key) + ":" + candidates[i].name + ":" +
               std::to_string(candidates[i].line);
    EXPECT_EQ(tried, c.tried);
  }
}

// visible=0: a pop-up that starts closed.
TEST(PanelFile, KnowsTheWindowsThatStartClosed) {
  panel_file::Error error;
  ASSERT_TRUE(panel_file::Parse("[Window Titles]\nWindow00=a\nWindow01=b\n[Window00]\nvisible=1\ngauge00=A!B,0,0\n"
                                "[Window01]\nVISIBLE=0\ngauge00=A!B,0,0\n[Vcockpit01]\nvisible=0\ngauge00=A!B,0,0\n",
                                &panel, &error))
      << error.message;
  EXPECT_FALSE(panel.windows[0].hidden);
  EXPECT_TRUE(panel.windows[1].hidden);
  EXPECT_FALSE(panel.windows[2].hidden);  // a VC is drawn whenever its view is
}

// A warning too long for its room keeps its start and says it was cut.
TEST(PanelFile, CutsAWarningTooLongForItsRoom) {
  // The section name alone is 406 characters, so the message that quotes it can't fit, while the
  // line stays below the 511-character limit and is not refused for its length.
  std::string text = "[Window Titles]\nWindow00=a\n[Window00]\ngauge00=A!B,0,0\n[Window" + std::string(400, '7') + "]\n";
  panel_file::Error error;
  ASSERT_TRUE(panel_file::Parse(text.c_str(), &panel, &error)) << error.message;
  ASSERT_EQ(panel.warningCount, 1);
  std::string message = panel.warnings[0].message;
  // The text fills the array up to its terminating null, so the dots take the place of the last
  // three characters instead of being added after them.
  EXPECT_EQ(message.size(), sizeof panel.warnings[0].message - 1);
  // rfind from position 0 can match only at the start, which makes this a "begins with" test.
  EXPECT_EQ(message.rfind("[Window777", 0), 0u) << message;
  EXPECT_EQ(message.substr(message.size() - 3), "...");
}

// A full warning list does not fail the parse: the first kMaxWarnings are kept and the rest only
// counted.
TEST(PanelFile, CountsTheWarningsItCannotKeep) {
  static char text[8192];
  int at = std::snprintf(text, sizeof text, "[Window Titles]\nWindow00=a\n[Window00]\ngauge00=A!B,0,0\n");
  // Each key is different and unknown, so each line yields one warning of its own. at stands on
  // the last terminating null, which the next line overwrites.
  for (int i = 0; i < panel_file::kMaxWarnings + 5; ++i) at += std::snprintf(text + at, sizeof text - at, "odd%d=1\n", i);
  panel_file::Error error;
  ASSERT_TRUE(panel_file::Parse(text, &panel, &error)) << error.message;
  EXPECT_EQ(panel.warningCount, panel_file::kMaxWarnings);
  EXPECT_EQ(panel.warningsDropped, 5);
}

// An alias file is complete without windows or gauges, though other files that place none are
// refused. The slash is stored as a backslash, and the comment with the space before it is cut
// off.
TEST(PanelFile, AnAliasNamesAnotherAircraftsPanel) {
  panel_file::Error error;
  ASSERT_TRUE(panel_file::Parse("[fltsim]\r\nalias=Yak40/panel // the Yak's\r\n", &panel, &error)) << error.message;
  EXPECT_STREQ(panel.alias, "Yak40\\panel");
  EXPECT_EQ(panel.aliasLine, 2);
  // A path with a drive letter is refused at the alias line itself: an alias has to be relative.
  EXPECT_FALSE(panel_file::Parse("[FLTSIM]\nalias=C:\\Yak40\\panel\n", &panel, &error));
  EXPECT_EQ(error.line, 2);
}

TEST(PanelFile, HoldsAsManyWindowsAndGaugesAsTheFormatAllows) {
  static char text[1 << 16];
  int at = std::snprintf(text, sizeof text, "[Window Titles]\n");
  for (int w = 0; w < panel_file::kMaxTitles; ++w) at += std::snprintf(text + at, sizeof text - at, "Window%02d=w\n", w);
  for (int i = 0; i < panel_file::kMaxPlacements; ++i) {
    // A new header every 16 gauges spreads the 1024 placements over windows 00 to 63. Within each
    // the keys run from 00 to 15 without a gap, so none is dropped before the limit is reached.
    if (i % 16 == 0) at += std::snprintf(text + at, sizeof text - at, "[Window%02d]\n", i / 16);
    at += std::snprintf(text + at, sizeof text - at, "gauge%02d=A!B, 0, 0\n", i % 16);
  }
  panel_file::Error error;
  ASSERT_TRUE(panel_file::Parse(text, &panel, &error)) << error.line << ": " << error.message;
  EXPECT_EQ(panel.windowCount, 64);
  EXPECT_EQ(panel.placementCount, panel_file::kMaxPlacements);
  // The last placement is number 1023, and 1023 / 16 = 63.
  EXPECT_EQ(panel.placements[panel_file::kMaxPlacements - 1].window, 63);

  // Appended to the same text, this is gauge 1025. It also lies beyond a gap, since Window63 ends
  // at gauge15, yet the result is an error and not a gap warning: the limit is applied as lines
  // are read, before gaps are considered.
  at += std::snprintf(text + at, sizeof text - at, "gauge99=A!B, 0, 0\n");
  EXPECT_FALSE(panel_file::Parse(text, &panel, &error));
  EXPECT_STREQ(error.message, "too many gauges (at most 1024)");
}

TEST(PanelFile, NamesTheLineAndTheFaultOfEachBadLine) {
  struct Case {
    const char* line;    // placed as line 4, after the title and "[Window00]"
    const char* message;  // the start of the message
  };
  const Case cases[] = {
      {"[Window01", "section header lacks ']'"},
      {"[Window01] x", "text after the section header: \"x\""},
      {"[Window01]\r\r", "text after the section header: \"\\r\""},  // a stray CR, shown
      {"gauge00 ZK8_N1_APU!RI, 0, 0", "expected key=value"},
      {"=ZK8_N1_APU!RI, 0, 0", "no key before '='"},
      {"size_mm=640,0", "size_mm needs one or two"},
      {"size_mm=1,2,3", "size_mm needs one or two"},
      {"size_mm=wide", "size_mm needs one or two"},
      {"background_color=1,2,256", "background_color needs three"},
      {"background_color=1,2,3,4", "background_color needs three"},
      {"file=..\\other\\panel.bmp", "the background is looked up in the panel folder"},
      {"[Vcockpit01]\npixel_size=512", "pixel_size needs two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char text[512];
    std::snprintf(text, sizeof text, "[Window Titles]\nWindow00=a\n[Window00]\n%s\ngauge00=ZK8_N1_APU!RI, 0, 0\n",
                  c.line);
    panel_file::Error error;
    ASSERT_FALSE(panel_file::Parse(text, &panel, &error));
    int expectedLine = std::strchr(c.line, '\n') != nullptr ? 5 : 4;
    EXPECT_EQ(error.line, expectedLine);
    EXPECT_EQ(std::strncmp(error.message, c.message, std::strlen(c.message)), 0) << error.message;
  }
}

// Every form of gauge line the era wrote is placed; a line the simulator
// would not place is one warning naming it, and the rest of the panel opens.
TEST(PanelFile, TakesEveryGaugeLineFormAndReadsPastABadOne) {
  struct Case {
    const char* line;
    const char* placed;  // "module|gauge|x|y|width|height|parameter", or null when read past
    const char* warning;  // the start of the line's warning after "gauge00: ", or ""
  } cases[] = {
      {"gauge00=ZK8_N1_APU!RI, 10, 12", "ZK8_N1_APU|RI|10|12|0|0|", ""},
      {"gauge00=ZK8_N1_APU!RI, -3, 5, 20, 64", "ZK8_N1_APU|RI|-3|5|20|64|", ""},
      // A parameter after the size: taken whole, commas and all, for the gauge.
      {"gauge00=ZK8_N1_APU!RI, 1, 2, 30, 40, text", "ZK8_N1_APU|RI|1|2|30|40|text", ""},
      {"gauge00=ZK8_N1_APU!RI, 1, 2, 30, 40, a, b c  // note", "ZK8_N1_APU|RI|1|2|30|40|a, b c", ""},
      {"gauge00=ZK8_N1_APU!RI, 1, 2, 30, 40,", "ZK8_N1_APU|RI|1|2|30|40|", ""},
      // FS98's form: the module alone; the layout places its first gauge.
      {"gauge00=Karvo_Clock, 10, 100", "Karvo_Clock||10|100|0|0|", ""},
      {"gauge00=Karvo_Clock , 10, 100, 90", "Karvo_Clock||10|100|90|0|", ""},
      // A trailing comma: the field is not given (a warning of its own).
      {"gauge00=ZK8_N1_APU!RI, 10, 12, 40,", "ZK8_N1_APU|RI|10|12|40|0|", "empty last field"},
      // Control characters that strtoll skips before a number.
      {"gauge00=ZK8_N1_APU!RI, \v10, \f12", "ZK8_N1_APU|RI|10|12|0|0|", ""},
      // Read past, with the rest of the panel.
      {"gauge00=ZK8_N1_APU!RI", nullptr, "missing x and y"},
      {"gauge00=ZK8_N1_APU!RI, 5", nullptr, "missing y"},
      {"gauge00=ZK8_N1_APU!RI, 0,", nullptr, "missing y"},
      {"gauge00=!RI, 0, 0", nullptr, "no module name before '!'"},
      {"gauge00=, 0, 0", nullptr, "no module name"},
      {"gauge00=ZK8_N1_APU!, 0, 0", nullptr, "no gauge name after '!'"},
      {"gauge00=../evil!RI, 0, 0", nullptr, "module name is not a plain file name: ../evil"},
      {"gauge00=ZK8_N1_APU!RI, five, 0", nullptr, "not a whole number from -16384 to 16384: x \"five\""},
      {"gauge00=ZK8_N1_APU!RI, 0, 1.5", nullptr, "not a whole number from -16384 to 16384: y \"1.5\""},
      {"gauge00=ZK8_N1_APU!RI, 0, 0, 0", nullptr, "not a whole number from 1 to 16384: width \"0\""},
      {"gauge00=ZK8_N1_APU!RI, 0, 0, 16385", nullptr, "not a whole number from 1 to 16384: width \"16385\""},
      {"gauge00=ZK8_N1_APU!RI, 0, 0, 10, -4", nullptr, "not a whole number from 1 to 16384: height \"-4\""},
      {"gauge00=ZK8_N1_APU!RI, 0, 0, wide, 10", nullptr, "not a whole number from 1 to 16384: width \"wide\""},
      {"gauge00=ZK8_N1_APU!RI, 99999999999, 0", nullptr, "not a whole number from -16384 to 16384: x"},
      {"gauge00=ZK8_N1_APU!RI, 0, 0,, 5", nullptr, "not a whole number from 1 to 16384: width \"\""},
      {"gauge00=ZK8_N1_APU!RI, \x01" "5, 0", nullptr, "not a whole number from -16384 to 16384: x \"\\x015\""},
      {"gauge00=ZK8_N1_APU!RIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRIRI, 0, 0", nullptr,
       "name longer than 63"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char text[512];
    // The line as gauge01, after a gauge00 that is always placed.
    std::snprintf(text, sizeof text, "[Window Titles]\nWindow00=a\n[Window00]\ngauge00=Other!First, 7, 8\ngauge01%s\n",
                  c.line + std::strlen("gauge00"));
    panel_file::Error error;
    ASSERT_TRUE(panel_file::Parse(text, &panel, &error)) << error.line << ": " << error.message;
    std::string warnings;
    for (int i = 0; i < panel.warningCount; ++i)
      warnings += std::to_string(panel.warnings[i].line) + ": " + panel.warnings[i].message + "\n";
    if (c.warning[0] == '\0') {
      EXPECT_EQ(warnings, "");
    } else {
      ASSERT_EQ(panel.warningCount, 1) << warnings;
      std::string expected = c.placed == nullptr ? std::string("gauge01: ") + c.warning : c.warning;
      EXPECT_EQ(panel.warnings[0].line, 5);
      EXPECT_EQ(std::string(panel.warnings[0].message).compare(0, expected.size(), expected), 0) << warnings;
    }
    EXPECT_STREQ(panel.placements[0].gauge, "First");
    if (c.placed == nullptr) {
      EXPECT_EQ(panel.placementCount, 1);
      EXPECT_NE(warnings.find("the line is read past"), std::string::npos) << warnings;
      continue;
    }
    ASSERT_EQ(panel.placementCount, 2);
    const panel_file::Placement& p = panel.placements[1];
    char got[512];
    std::snprintf(got, sizeof got, "%s|%s|%d|%d|%d|%d|%s", p.module, p.gauge, p.x, p.y, p.width, p.height,
                  p.parameter);
    EXPECT_STREQ(got, c.placed);
  }
}

TEST(PanelFile, KeepsEachWindowsTitle) {
  panel_file::Error error;
  ASSERT_TRUE(panel_file::Parse("[Window Titles]\r\nWindow00= APU panel   // shown\r\nWindow01=Second\r\n"
                                "[Window01]\r\ngauge00=A!B,0,0\r\n[Vcockpit01]\r\ngauge00=A!B,0,0\r\n"
                                "[Window00]\r\ngauge00=A!B,0,0\r\n",
                                &panel, &error))
      << error.message;
  ASSERT_EQ(panel.windowCount, 3);
  EXPECT_STREQ(panel.windows[0].title, "Second");
  EXPECT_STREQ(panel.windows[1].title, "");
  EXPECT_STREQ(panel.windows[2].title, "APU panel");
}

TEST(PanelFile, RefusesFilesThatShowNothingOrHaveOverlongLines) {
  panel_file::Error error;
  EXPECT_FALSE(panel_file::Parse("[Window Titles]\nWindow00=a\n[Window00]\nsize_mm=10,10\n", &panel, &error));
  EXPECT_EQ(error.line, 0);
  // Gauges only in a window without a title: nothing is shown.
  EXPECT_FALSE(panel_file::Parse("[Window00]\ngauge00=A!B,0,0\n", &panel, &error));
  EXPECT_EQ(error.line, 0);
  EXPECT_STREQ(error.message, "no gauges placed in any shown window");
  EXPECT_FALSE(panel_file::Parse("size_mm=10,10\n[Window00]\ngauge00=A!B,0,0\n", &panel, &error));
  EXPECT_EQ(error.line, 1);
  EXPECT_STREQ(error.message, "line before any [Section]: size_mm");

  static char text[1024];
  // Builds one overlong line: 19 characters of header and key replace the first x's, without their
  // own null, and the text ends at 600. The gauge line is then 600 - 11 = 589 characters, over the
  // 511 allowed, and is refused rather than cut.
  std::memset(text, 'x', 600);
  std::memcpy(text, "[Window00]\ngauge00=", 19);
  text[600] = '\0';
  EXPECT_FALSE(panel_file::Parse(text, &panel, &error));
  EXPECT_STREQ(error.message, "line longer than 511 characters");
}

}  // namespace
