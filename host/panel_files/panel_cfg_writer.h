// Gauge lines written back into a panel.cfg: only the numbers of the lines
// that changed, every other byte as it was (the encoding, CRLF or LF,
// comments, spacing, control characters, a trailing comma, order, other
// sections, the lines of modules that are not there). A line keeps its own
// form: the bytes around each number, the text after the height, a comment
// after the last, and a width or height only where it has one or the
// change needs one. A line is read by the panel reader's own
// panel_file::ReadGaugeLine. The text work is platform-neutral; WriteFile
// does the file's part, natively and on Windows alike.
#pragma once

#include <cstddef>
#include <cstdint>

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

// One gauge line to change. The line is known by its number and its bytes
// as the bench last read or wrote them: in a file changed since, it is
// looked for by its bytes in its window's section, and a line gone, edited
// or found twice is refused rather than guessed.
struct Change {
  int line;              // 1-based, as panel_file::Placement::line
  uint64_t fingerprint;  // panel_file::Fingerprint of the line's bytes then
  const char* window;    // its section, as panel_file::Window::name
  const char* module;    // what the line names: checked again, so that a
  const char* gauge;     // line of another gauge is never written over ("" : the module alone)
  Geometry to;
  // After a write: where the line was found and its bytes' fingerprint now.
  int foundLine;
  uint64_t written;
};

inline constexpr int kLineSize = 512;

// One gauge line (length bytes, no line end) with new numbers into out, its
// length in *outLength. False, with why, when it is no gauge line naming
// change's module (any case) and gauge.
bool RewriteGaugeLine(const char* line, size_t length, const Change& change, char* out, size_t size,
                      size_t* outLength, const char** why);

struct Report {
  int changed;      // lines whose bytes changed
  int faultLine;    // 0, or the line (as read) that could not be rewritten
  const char* why;  // of faultLine, or of the whole refusal
};

// Hears each changed line: where it is now, before and after (control
// characters shown as \xNN).
using LineHook = void (*)(void* context, int line, const char* before, const char* after);

// The whole text (length bytes) with every change applied, into out; its
// length in *outLength. readFingerprint: of the whole text when the lines
// were read or last written; while the text is the same, each change's line
// is where it was. A change whose line already reads so changes nothing.
// False when a change's line is gone, edited, ambiguous or no longer its
// gauge's, or out is too small: nothing is to be written then.
bool Rewrite(const char* text, size_t length, uint64_t readFingerprint, Change* changes, int count, char* out,
             size_t size, size_t* outLength, Report* report, LineHook onLine = nullptr, void* context = nullptr);

inline constexpr int kMaxBackups = 100;  // PATH.bak, PATH.bak1 .. PATH.bak99

struct WriteResult {
  int changed;
  char message[640];  // what happened, or why nothing was written
  uint64_t fingerprint;  // of the file as written
  bool backupMade;       // backup names it, made by this write
  bool throughLink;      // path is a symbolic link: its file was written
};

// Writes the changes into the file at path. Refused, with why, when path is
// no writable plain file (read-only: as an editor, not written), or its
// text no longer holds the lines. Before the first write of a session
// (backup ""), the file as it was goes beside it as PATH.bak or the first
// free PATH.bakN, made new so that an older one is never written over. The
// new text goes to a file made new beside it, under a name of its own, and
// is renamed in: a failed write leaves the old file whole. A symbolic link
// is written through: its file changes, the link stays.
bool WriteFile(const char* path, uint64_t readFingerprint, Change* changes, int count, char* backup,
               size_t backupSize, WriteResult* result, LineHook onLine = nullptr, void* context = nullptr);

}  // namespace panel_cfg_writer
