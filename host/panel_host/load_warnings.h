// What the bench says of a panel before anything runs, kept as data so that
// the load report (load_report.h) lists it in one block: each warning with
// its file and line, whether the 2000/2002 simulator shows the gauge lines it
// names, and, where that simulator does otherwise than the bench, what it does.
#pragma once

namespace panel_host {

struct LoadWarning {
  char file[260];      // the file the line is of
  int line;            // 0: the file as a whole
  bool hidden;         // gauge lines the 2000/2002 simulator does not show as written
  char message[2 * 260 + 240];  // two paths and the words whole (as ModuleNote::text)
  char simulator[160];  // what the 2000/2002 simulator does instead of the bench; "" for the same
};

inline constexpr int kMaxLoadWarnings = 128;

struct LoadWarnings {
  LoadWarning items[kMaxLoadWarnings];
  int count;
  int dropped;        // beyond kMaxLoadWarnings: counted, for the user
  int hiddenDropped;  // of those, the ones that hide gauge lines
};

// One warning; with no list (a run of one module) it is printed at once
// as "FILE:LINE: warning: MESSAGE". simulator may be null.
__attribute__((format(printf, 6, 7))) void AddWarning(LoadWarnings* list, const char* file, int line, bool hidden,
                                                      const char* simulator, const char* format, ...);

}  // namespace panel_host
