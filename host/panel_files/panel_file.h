// An aircraft's panel.cfg, read as the simulator reads it:
//
//   [Window Titles]
//   Window00=Main panel                  // only titled windows are shown
//   [Window00]
//   file=panel.bmp                       // background, in the panel folder
//   file_1024=panel_1024.bmp             // for screens 1024 or more wide
//   size_mm=640,300                      // the gauges' coordinate space
//   background_color=24,26,28            // where there is no file
//   gauge00=ZK8_N1_APU!RI, 10, 10        // module!gauge, x, y
//   gauge01=Karvo_Clock!Clock, 420, 10, 180   // [, width[, height]]
//   [Vcockpit01]
//   pixel_size=512,512
//   texture=$VC01
//   [fltsim]
//   alias=Other\panel                    // the panel of another aircraft
//
// Windows are shown from Window00 up to the first break in the titles'
// numbering, and a window's gauges from gauge00 up to the first break in
// theirs; of a section or gauge key given twice the first counts. Other
// sections ([Views], [Color], ...) are read past. "//" and ";" start
// comments; a byte-order mark, CRLF, tabs and any case of names are taken.
// Platform-neutral.
#pragma once

#include <cstdint>

#include "host/common/text_lines.h"

namespace panel_file {

inline constexpr int kMaxWindows = 100;   // Window00 .. Window99 as sections
inline constexpr int kMaxTitles = 64;     // Window00 .. Window63 can be shown
inline constexpr int kMaxVcockpits = 16;
inline constexpr int kMaxPictures = kMaxWindows + kMaxVcockpits;
inline constexpr int kMaxPlacements = 1024;
inline constexpr int kMaxWarnings = 32;
inline constexpr int kNameSize = 64;
inline constexpr int kFileSize = 128;
inline constexpr int kMaxSizedFiles = 4;  // file_NNNN= keys of one window

// A background for screens at least screenWidth wide (file_1024=).
struct SizedFile {
  int screenWidth;
  char name[kFileSize];
  int line;
};

struct Window {
  char name[24];        // the section: "Window00", "Vcockpit01"
  char file[kFileSize];  // background bitmap, "" for none
  char texture[kNameSize];  // virtual cockpit: its texture ("$VC01")
  bool vcockpit;
  int width;            // size_mm (pixel_size of a VC); 0 = from the background or the gauges
  int height;           // 0 = from the background's aspect, or the gauges
  uint32_t background;  // 0xAARRGGBB
  int line;
  int fileLine;         // of file=, for messages about the bitmap
  SizedFile sized[kMaxSizedFiles];  // file_NNNN=, in file order
  int sizedCount;
  bool hidden;          // visible=0: a window the user opens
};

struct Placement {
  char module[kNameSize];  // without ".gau"
  char gauge[kNameSize];
  int window;              // index into Panel::windows
  int x;
  int y;
  int width;               // 0 = the gauge's defaultWidth
  int height;              // 0 = keep the aspect
  int key;                 // NN of gaugeNN
  int line;
};

// What the bench reads past with a word to the user; the run goes on.
struct Warning {
  int line;  // 0: the file as a whole
  char message[256];
  bool hidden;  // a gauge line (or a window of them) that the simulator does not show
};

struct Panel {
  Window windows[kMaxPictures];  // the shown ones, in file order
  int windowCount;
  Placement placements[kMaxPlacements];
  int placementCount;
  Warning warnings[kMaxWarnings];
  int warningCount;
  int warningsDropped;  // beyond kMaxWarnings: counted, for the user
  int hiddenDropped;    // of those, the ones that hide gauge lines
  char alias[kFileSize];  // [fltsim] alias=: the panel is another aircraft's
  int aliasLine;
};

using Error = text_lines::ParseError;

inline constexpr uint32_t kDefaultBackground = 0xFF2A2D30u;

// Parses a whole file. False with the first error; panel is then partial.
// A file with an alias holds nothing else of use: the caller reads the
// aliased panel instead.
bool Parse(const char* text, Panel* panel, Error* error);

// The background files to try for a screen this wide, best first: the
// file_NNNN= of the largest NNNN the screen reaches, else file=; then file=,
// then the other file_NNNN= from the largest. Their names and lines; the count.
struct Candidate {
  const char* name;
  char key[16];  // "file" or "file_1024"
  int line;
};
inline constexpr int kMaxCandidates = kMaxSizedFiles + 1;
int BackgroundCandidates(const Window& window, int screenWidth, Candidate* out);

}  // namespace panel_file
