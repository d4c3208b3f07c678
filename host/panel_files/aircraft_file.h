// An aircraft's aircraft.cfg, read for what the panel needs: its variations
// and the panel folder each one uses.
//
//   [fltsim.0]
//   title=Yak-40 Aeroflot            // the name the user picks
//   panel=                           // empty or absent: the folder "panel"
//   [fltsim.1]
//   title=Yak-40 APU trainer
//   panel=2                          // the folder "panel.2"
//   [General]                        // every other section is read past
//
// As the simulator reads it: section and key names in any case, variations
// numbered from fltsim.0 and read up to the first gap, "//" and ";" start a
// comment anywhere on a line. Where its reading is not known the parser
// takes what refuses least and says so in a warning: a section or key given
// twice (the first counts), a line that is not key=value, a line too long.
// Only an aircraft with no [fltsim.0] is refused. Platform-neutral.
#pragma once

#include "host/common/text_lines.h"

namespace aircraft_file {

inline constexpr int kMaxVariations = 100;  // fltsim.0 .. fltsim.99
inline constexpr int kMaxWarnings = 32;
inline constexpr int kTitleSize = 128;
inline constexpr int kFolderSize = 72;  // "panel." and a value of up to 63

struct Variation {
  int number;              // N of [fltsim.N]
  char title[kTitleSize];  // "" when none is given
  char folder[kFolderSize];  // "panel", "panel.2"; "" when panel= cannot name a folder
  int line;                // of the section header
  int titleLine;           // 0: no title=
  int panelLine;           // 0: no panel=, the folder "panel"
};

struct Warning {
  int line;  // 0: the file as a whole
  char message[256];
};

struct Aircraft {
  Variation variations[kMaxVariations];  // fltsim.0, fltsim.1, ... up to the first gap
  int variationCount;
  Warning warnings[kMaxWarnings];
  int warningCount;
  int warningsDropped;
};

using Error = text_lines::ParseError;

// Parses a whole file; false (with line 0) only when it has no [fltsim.0].
bool Parse(const char* text, Aircraft* aircraft, Error* error);

// The variation an option names: its number N ("2": [fltsim.2]), else its
// title, without regard to case (a title "1" is found when there is no
// [fltsim.1]). -1 when none is.
int FindVariation(const Aircraft& aircraft, const char* wanted);

// The first variation whose panel folder is folder (without regard to case),
// from index from on; -1 when none is.
int FindByFolder(const Aircraft& aircraft, const char* folder, int from = 0);

}  // namespace aircraft_file
