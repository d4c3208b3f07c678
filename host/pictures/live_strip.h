// The live strip beside the panel in the window: every simulator variable the
// modules have read, with its id, its value and a way to set it (a typed
// entry, a toggle for 0/1 values), the run's state and keys, and every key
// event and sound call, newest first. Platform-neutral: the window feeds it
// characters and clicks and draws what it paints.
#pragma once

#include <cstdint>

#include "host/pictures/raster.h"

namespace live_strip {

// What the strip asks of the window's owner. Event indexes count from the
// oldest.
struct Hooks {
  int (*variableCount)(void* context);  // every variable the modules have read
  void (*variableAt)(void* context, int index, uint32_t* id, double* value);
  void (*setVariable)(void* context, uint32_t id, double value);  // the user's entry
  int (*eventCount)(void* context);  // key events and sound calls
  void (*eventAt)(void* context, int index, char* text, int size);
  void (*overlay)(void* context, raster::Surface* panel);  // every mouse area, named
  // A picture of the panel next to the trace: its path, or false with why.
  bool (*snapshot)(void* context, char* text, int size);
  void (*runState)(void* context, bool paused);  // space, or N (which pauses)
};

inline constexpr int kWidth = 380;
inline constexpr int kMinHeight = 720;
inline constexpr int kVariableTop = 96;  // the first variable row
inline constexpr int kRowHeight = 17;
inline constexpr int kMaxRows = 26;
inline constexpr int kToggleLeft = 300;  // the 0/1 box of a row, from the strip's left
inline constexpr int kToggleWidth = 40;

struct Strip {
  const Hooks* hooks;
  void* context;
  int left;    // in the window
  int height;
  bool paused;
  bool overlay;
  bool editing;
  char entry[48];  // "ID VALUE"
  char status[160];
};

Strip Make(const Hooks* hooks, void* context, int left, int height);

// What the window does after a key or a click.
enum class Action { None, Redraw, Step };

// A typed character: in an entry, digits and the like, backspace (8), Enter
// (13) to set, Escape (27) to cancel; else space pauses and resumes, N steps
// one cycle, O toggles the overlay, S takes a snapshot, V opens an entry.
Action Key(Strip* strip, char c);
// A click at window pixel (x, y) in the strip: on a row's 0/1 box it flips
// the value, elsewhere on a row it opens an entry for that variable.
Action Click(Strip* strip, int x, int y);

// The strip's part of the window's canvas.
void Draw(Strip* strip, raster::Surface* window);

}  // namespace live_strip
