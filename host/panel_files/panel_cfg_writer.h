// Gauge lines written back into a panel.cfg: only the numbers of the lines
// that changed, everything else byte for byte (the encoding, CRLF or LF,
// comments, spacing, order, other sections, the lines of modules that are
// not there). A line keeps its own form: the spaces before each number, a
// comment after the last, and a width or height only where it has one or
// the change needs one. Platform-neutral.
#pragma once

#include <cstddef>

#include "host/panel_files/panel_file.h"

namespace panel_cfg_writer {

// Where a gauge stands, in the units of its line (the window's size_mm
// space, which the bench draws one unit a pixel). width 0: the gauge's
// default width; height 0: kept to the aspect.
struct Geometry {
  int x, y, width, height;
};

inline bool operator==(const Geometry& a, const Geometry& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

struct Change {
  int line;  // 1-based, as panel_file::Placement::line
  const char* module;  // what the line must still name, so that a file
  const char* gauge;   // edited meanwhile is not written over blindly
  Geometry to;
};

inline constexpr int kLineSize = 512;

// One gauge line's value with new numbers: line (length bytes, no line
// end) to out. False, with why, when it is not "KEY=Module!Gauge, x, y..."
// naming module and gauge (module without regard to case).
bool RewriteGaugeLine(const char* line, size_t length, const Change& change, char* out, size_t size,
                      const char** why);

struct Report {
  int changed;          // lines whose text changed
  int faultLine;        // 0, or the line that could not be rewritten
  const char* why;      // of faultLine
};

// The whole text (length bytes) with every change applied, into out; its
// length in *outLength. A change whose line already reads so changes
// nothing. onLine (may be null) hears each changed line, before and after.
// False when a change's line is missing or no longer its gauge's, or out is
// too small; nothing is to be written then.
bool Rewrite(const char* text, size_t length, const Change* changes, int count, char* out, size_t size,
             size_t* outLength, Report* report,
             void (*onLine)(void* context, int line, const char* before, const char* after) = nullptr,
             void* context = nullptr);

// The title of a window in [Window Titles] ("Window00=APU panel"), or false.
bool WindowTitle(const char* text, const char* window, char* title, size_t size);

}  // namespace panel_cfg_writer
