// aircraft.cfg as aircraft ship it: each variation's title and panel folder,
// and what the simulator reads past, each case a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/panel_files/aircraft_file.h"

namespace {

using aircraft_file::Aircraft;

// Shared by the tests here and filled again by each successful Parse. The expected counts hold
// only because a parse drops what the one before it left, so check a result before parsing the
// next text.
Aircraft aircraft;  // large: not on the stack

TEST(AircraftFile, ReadsVariationsAsShipped) {
  const char* text =
      "\xEF\xBB\xBF// Yak-40, FS2002\r\n"
      "[FLTSIM.0]\r\n"
      "Title = Yak-40 Aeroflot   // the livery\r\n"
      "sim=yak40\r\n"
      "panel=\r\n"
      "[fltsim.1]\r\n"
      "title=Yak-40 APU trainer ; for the school\r\n"
      "PANEL=2\r\n"
      "[General]\r\n"
      "atc_type=YAK\r\n"
      "[fltsim.2]\r\n"
      "panel=Virtual Cockpit\r\n";
  aircraft_file::Error error;
  // ASSERT rather than EXPECT, here and on the count below: the checks that follow index the
  // variations, which mean nothing after a failed parse or with fewer than three.
  ASSERT_TRUE(aircraft_file::Parse(text, &aircraft, &error)) << error.message;
  ASSERT_EQ(aircraft.variationCount, 3);
  EXPECT_EQ(aircraft.warningCount, 0) << aircraft.warnings[0].message;
  EXPECT_STREQ(aircraft.variations[0].title, "Yak-40 Aeroflot");
  // An empty "panel=" gives the plain folder "panel"; a value is joined on with a dot, so
  // "PANEL=2" gives "panel.2".
  EXPECT_STREQ(aircraft.variations[0].folder, "panel");
  EXPECT_EQ(aircraft.variations[0].line, 2);
  EXPECT_STREQ(aircraft.variations[1].title, "Yak-40 APU trainer");
  EXPECT_STREQ(aircraft.variations[1].folder, "panel.2");
  EXPECT_EQ(aircraft.variations[1].panelLine, 8);
  // A variation without a title is kept with an empty one, and without a warning.
  EXPECT_STREQ(aircraft.variations[2].title, "");
  EXPECT_STREQ(aircraft.variations[2].folder, "panel.Virtual Cockpit");

  EXPECT_EQ(aircraft_file::FindVariation(aircraft, "1"), 1);
  EXPECT_EQ(aircraft_file::FindVariation(aircraft, "yak-40 apu TRAINER"), 1);
  EXPECT_EQ(aircraft_file::FindVariation(aircraft, "3"), -1);
  // A title has to match whole, though in any case: "Yak-40" begins two of the titles and finds
  // neither.
  EXPECT_EQ(aircraft_file::FindVariation(aircraft, "Yak-40"), -1);
  EXPECT_EQ(aircraft_file::FindByFolder(aircraft, "PANEL.2"), 1);
  EXPECT_EQ(aircraft_file::FindByFolder(aircraft, "panel"), 0);
  // With 1 as the last argument the variation at index 0, the only one in "panel", is no longer
  // found.
  EXPECT_EQ(aircraft_file::FindByFolder(aircraft, "panel", 1), -1);
  EXPECT_EQ(aircraft_file::FindByFolder(aircraft, "panel.3"), -1);
  // A title that reads as a number: the number first, then the title.
  ASSERT_TRUE(aircraft_file::Parse("[fltsim.0]\ntitle=1\n[fltsim.1]\ntitle=0\n", &aircraft, &error));
  // Both readings of "1" exist here: the title of index 0 and the number of index 1. The number
  // wins.
  EXPECT_EQ(aircraft_file::FindVariation(aircraft, "1"), 1);
  ASSERT_TRUE(aircraft_file::Parse("[fltsim.0]\ntitle=7\n", &aircraft, &error));
  // No [fltsim.7] exists, so "7" falls through to the title.
  EXPECT_EQ(aircraft_file::FindVariation(aircraft, "7"), 0);
}

// What the simulator reads past, or where its reading is not known and the
// parser takes what refuses least: the variations kept and the warnings,
// each "LINE: text in the message".
struct Case {
  const char* name;
  const char* text;
  int variations;
  // In the order the parser gives them, and complete: one warning more or fewer fails the row. An
  // empty list means the text is read without any.
  std::vector<std::string> warnings;
};

// The test below picks rows 5 and 6 by index to look at what they kept, so add new rows at the end
// or change those indexes too.
const Case kCases[] = {
    {"gap", "[fltsim.0]\n[fltsim.1]\n[fltsim.3]\n[fltsim.5]\n", 2,
     {"3: there is no [fltsim.2]: the simulator reads the variations up to the first gap, so these are not "
      "read: fltsim.3 fltsim.5"}},
    {"out_of_order", "[fltsim.1]\npanel=1\n[fltsim.0]\n", 2, {}},
    {"given_twice", "[fltsim.0]\ntitle=A\ntitle=B\n[fltsim.0]\ntitle=C\n", 1,
     {"3: title= given twice in [fltsim.0]: the first (line 2) is read",
      "4: [fltsim.0] given twice: the first (line 1) is read"}},
    {"names_never_read", "[fltsim.0]\n[fltsim.01]\n[fltsim.x]\n[fltsim.100]\n[fltsim]\n", 1,
     {"2: [fltsim.01] is not read by the simulator", "3: [fltsim.x] is not read", "4: [fltsim.100] is not read"}},
    {"bad_lines", "title=early\n[fltsim.0]\nno equals sign\n[fltsim.1\npanel=9\n[fltsim.2] extra\n", 1,
     {"1: line before any [section]", "3: not key=value in [fltsim.0], read past: no equals sign",
      "4: section header lacks ']'", "6: text after the section header [fltsim.2]", "6: there is no [fltsim.1]"}},
    {"panel_with_a_path", "[fltsim.0]\npanel=..\\..\\other\n[fltsim.1]\npanel=..\n[fltsim.2]\npanel=2\n", 3,
     {"2: panel=..\\..\\other of [fltsim.0] does not name a folder", "4: panel=.. of [fltsim.1] does not name"}},
    {"comments", "[fltsim.0] // first\n; a whole line\npanel=2 ; the trainer\ntitle=A // B\n", 1, {}},
    {"other_sections", "[General]\ntitle=not a variation\npanel=7\n[fltsim.0]\n[Views]\nnonsense\n", 1, {}},
};

TEST(AircraftFile, ReadsPastWhatTheSimulatorReadsPast) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    aircraft_file::Error error;
    ASSERT_TRUE(aircraft_file::Parse(c.text, &aircraft, &error)) << error.message;
    EXPECT_EQ(aircraft.variationCount, c.variations);
    // Stops the row on a different count, since the loop uses the same index into the expected
    // warnings.
    ASSERT_EQ(aircraft.warningCount, int(c.warnings.size()));
    for (int i = 0; i < aircraft.warningCount; ++i) {
      // The line number goes in front so that one substring search checks both the place and the
      // wording.
      std::string got = std::to_string(aircraft.warnings[i].line) + ": " + aircraft.warnings[i].message;
      EXPECT_NE(got.find(c.warnings[size_t(i)]), std::string::npos) << got;
    }
  }
  // The last kept reading of a case above: what it kept.
  aircraft_file::Error error;
  ASSERT_TRUE(aircraft_file::Parse(kCases[6].text, &aircraft, &error));
  EXPECT_STREQ(aircraft.variations[0].folder, "panel.2");
  EXPECT_STREQ(aircraft.variations[0].title, "A");
  ASSERT_TRUE(aircraft_file::Parse(kCases[5].text, &aircraft, &error));
  // A refused panel= value leaves the folder empty but keeps the variation, so the count stays 3
  // and the next ones keep their index.
  EXPECT_STREQ(aircraft.variations[0].folder, "");
  EXPECT_STREQ(aircraft.variations[2].folder, "panel.2");
  // Two variations have an empty folder at this point, yet an empty name finds neither.
  EXPECT_EQ(aircraft_file::FindByFolder(aircraft, ""), -1);
}

TEST(AircraftFile, RefusesOnlyAnAircraftWithoutItsFirstVariation) {
  for (const char* text : {"", "[General]\ntitle=x\n", "[fltsim.1]\ntitle=x\n", "[fltsim]\npanel=\n"}) {
    aircraft_file::Error error;
    EXPECT_FALSE(aircraft_file::Parse(text, &aircraft, &error)) << text;
    EXPECT_EQ(error.line, 0);
    EXPECT_STREQ(error.message, "no [fltsim.0]: the simulator lists no variation of this aircraft");
  }
}

TEST(AircraftFile, KeepsLongTitlesAndLinesWithAWord) {
  std::string title(300, 't');
  std::string text = "[fltsim.0]\ntitle=" + title + "\ndescription=" + std::string(9000, 'd') + "\npanel=2\n";
  aircraft_file::Error error;
  ASSERT_TRUE(aircraft_file::Parse(text.c_str(), &aircraft, &error));
  // The title is cut to its room, less one character for the terminating null.
  EXPECT_EQ(std::string(aircraft.variations[0].title), title.substr(0, aircraft_file::kTitleSize - 1));
  EXPECT_STREQ(aircraft.variations[0].folder, "panel.2");
  ASSERT_EQ(aircraft.warningCount, 2);
  EXPECT_EQ(aircraft.warnings[0].line, 2);
  EXPECT_EQ(aircraft.warnings[1].line, 3);
  EXPECT_NE(std::string(aircraft.warnings[1].message).find("line longer than 8191 characters"), std::string::npos);

  // A warning longer than its room says that it is cut.
  std::string header = "[fltsim.0]\ntitle=a\n[fltsim." + std::string(400, '1') + "\n";
  ASSERT_TRUE(aircraft_file::Parse(header.c_str(), &aircraft, &error));
  ASSERT_EQ(aircraft.warningCount, 1);
  std::string cut = aircraft.warnings[0].message;
  // The cut message fills its array up to the terminating null, and the three dots are counted
  // within that length.
  EXPECT_EQ(cut.size(), sizeof aircraft.warnings[0].message - 1);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...") << cut;
}

}  // namespace
