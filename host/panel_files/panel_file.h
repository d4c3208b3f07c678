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
//   gauge01=Karvo_Clock!Clock, 420, 10, 180   // [, width[, height[, text]]]
//   gauge02=Karvo_Clock, 10, 100         // FS98: the module's first gauge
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
// A gauge line that cannot be read is a warning and is read past: the rest
// of the panel opens. Platform-neutral.
#pragma once

#include <cstddef>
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
inline constexpr int kTitleSize = 128;
inline constexpr int kParameterSize = 128;
inline constexpr int kMaxNumbers = 4;     // x, y, width, height

// --- one gauge line --------------------------------------------------------

// Bytes of one line: where they start and how many.
struct Span {
  int begin;
  int length;
};

// "gaugeNN=Module!Gauge, x, y[, width[, height[, text]]]" cut into its
// fields, as spans of the line: the one reading of a gauge line, for the
// parser and for the writer that puts new numbers into it. A number's span
// is its sign and digits only, so that every other byte of the line can be
// kept around it.
struct GaugeLine {
  Span key;        // "gauge05", trimmed
  Span module;     // trimmed
  Span gauge;      // trimmed; length 0 when the line names only a module
  bool moduleOnly;  // no '!': FS98's "Module, x, y"
  Span numbers[kMaxNumbers];
  int numberCount;
  Span parameter;     // the text after the height, trimmed (commas and all)
  bool hasParameter;  // a field after the height, even an empty one
  bool trailingComma;  // an empty last field after the numbers, not given
  int valuesEnd;       // where a "//" comment starts, or the line's length
  Span fault;          // the field a refusal is about (length 0: none)
};

// Reads one line (length bytes, no line end). False with why, and the
// field at fault in out->fault, when it is no gauge line the simulator
// would place: the numbers' ranges are the caller's to check.
bool ReadGaugeLine(const char* line, size_t length, GaugeLine* out, const char** why);

// A line's (or a text's) bytes as one number, to tell whether it changed.
uint64_t Fingerprint(const char* bytes, size_t length);

// A section header line ("[ window01 ]"): true, with the window's name as
// Panel::windows names it ("Window01", "Vcockpit01"), or "" for another
// section; false, name untouched, for any other line.
bool WindowSection(const char* header, size_t length, char* name, size_t size);

// "Module!Gauge" or "Gauge" (module "") split at the first '!'; and joined.
// False when a part does not fit (it is then cut).
bool SplitGaugeName(const char* text, char* module, size_t moduleSize, char* gauge, size_t gaugeSize);
bool JoinGaugeName(const char* module, const char* gauge, char* out, size_t size);

// A background for screens at least screenWidth wide (file_1024=).
struct SizedFile {
  int screenWidth;
  char name[kFileSize];
  int line;
};

struct Window {
  char name[24];        // the section: "Window00", "Vcockpit01"
  char title[kTitleSize];  // its [Window Titles] entry, "" for a VC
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
  char gauge[kNameSize];   // "" for a line naming only its module
  int window;              // index into Panel::windows
  int x;
  int y;
  int width;               // 0 = the gauge's defaultWidth
  int height;              // 0 = keep the aspect
  int key;                 // NN of gaugeNN
  int line;
  char parameter[kParameterSize];  // the text after the height, "" for none
  uint64_t lineFingerprint;  // of the line's bytes as read (no line end)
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
  uint64_t textFingerprint;  // of the whole text read, to tell a file changed since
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
