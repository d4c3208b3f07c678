// The live strip beside the panel in the window: the run's state, every
// simulator variable the modules have read (its id, name, value and unit,
// a typed entry, an on/off box for flags, a hold), and below one of two
// panes: the key events and sound calls, newest first, repeats folded, to
// pause and scroll; or the offsets the last cycle exchanged and the fuel
// tanks. It also carries the keys of edit mode to the window's owner.
// Platform-neutral: the window feeds it keys and clicks and draws what it
// paints.
#pragma once

#include <cstdint>

#include "host/common/text_builder.h"
#include "host/pictures/raster.h"

namespace live_strip {

// A row of the variables the modules have read.
struct VariableRow {
  uint32_t id;
  double value;
  const char* name;  // "" when the bench does not know the id
  const char* unit;  // "" for none
  bool flag;         // 0 or 1: an on/off box
  bool held;         // set back to its value after the clocks' tick in every cycle
};

// Keys of edit mode, passed on to the window's owner.
enum class EditKey { Next, Previous, Left, Right, Up, Down, Write, Undo, Reload };

// What the strip asks of the window's owner. Event indexes count from the
// oldest.
struct Hooks {
  int (*variableCount)(void* context);  // every variable the modules have read
  void (*variableAt)(void* context, int index, VariableRow* row);
  void (*setVariable)(void* context, uint32_t id, double value);  // the user's entry
  void (*holdVariable)(void* context, uint32_t id, bool hold);
  int (*eventCount)(void* context);  // key events and sound calls, repeats folded
  void (*eventAt)(void* context, int index, char* text, int size);
  void (*overlay)(void* context, raster::Surface* panel);  // every gauge framed and named
  // A picture of the panel next to the trace: its path, or false with why.
  bool (*snapshot)(void* context, char* text, int size);
  void (*runState)(void* context, bool paused);  // space, or N (which pauses)
  int (*cycle)(void* context);                   // the panel cycles run so far
  // The offsets pane: the exchange of the last cycle that had one, and the
  // fuel tanks. offsetCount is -1 when no offset server runs.
  int (*offsetCount)(void* context);
  void (*offsetAt)(void* context, int index, char* text, int size);
  int (*tankCount)(void* context);
  void (*tankAt)(void* context, int index, char* text, int size);
  void (*setTank)(void* context, int index, double percent);
  // Edit mode: a press on the panel picks a gauge (or its corner, to size
  // it), drags move it; the keys act on the one picked. Panel pixels.
  void (*editMode)(void* context, bool on);
  void (*editPress)(void* context, int x, int y);
  void (*editDrag)(void* context, int x, int y, bool freeAspect);
  void (*editRelease)(void* context);
  // A word for the status line, or false when the key does nothing.
  bool (*editKey)(void* context, EditKey key, char* status, int size);
  void (*title)(void* context, char* text, int size);  // the window's
  void (*paneShown)(void* context, bool offsets);      // 1 or 2, or a tab clicked
  const char* (*notice)(void* context);  // a warning that stands (live.txt full), or null; the hook may be null
  // Shift and a number (1 to 9): the simulator's key for the panel's window
  // of that place (Window00 is 1), opened or closed; a word for the status
  // line. The hook may be null, as may:
  void (*toggleWindow)(void* context, int number, char* status, int size);
  void (*nextWindow)(void* context, char* status, int size);  // F: the next open window shown
  // Q or the window's close: false, with the question in status, to stay
  // open (moved gauges not written yet); the hook may be null.
  bool (*quit)(void* context, char* status, int size);
};

inline constexpr int kWidth = 440;
inline constexpr int kMinHeight = 720;
inline constexpr int kVariableTop = 96;  // the first variable row
inline constexpr int kRowHeight = 17;
inline constexpr int kMaxRows = 20;
inline constexpr int kToggleLeft = 322;  // the on/off box of a flag's row, from the strip's left
inline constexpr int kToggleWidth = 36;
inline constexpr int kHoldLeft = 364;    // the hold box of every row
inline constexpr int kHoldWidth = 68;
inline constexpr int kPaneTop = kVariableTop + kMaxRows * kRowHeight + 8;  // the pane's tabs
inline constexpr int kPaneRowsTop = kPaneTop + 40;
inline constexpr int kPaneRowHeight = 15;
inline constexpr int kTabWidth = 90;  // "events", then "offsets", from the strip's left + 8

// Special keys, past the characters.
inline constexpr int kKeyLeft = 0x101, kKeyRight = 0x102, kKeyUp = 0x103, kKeyDown = 0x104;
inline constexpr int kKeyPageUp = 0x105, kKeyPageDown = 0x106;
inline constexpr int kKeyBackTab = 0x107;  // Shift+Tab
inline constexpr int kKeyShiftDigit = 0x110;  // Shift+1 is kKeyShiftDigit + 1, ... Shift+9

enum class Pane { Events, Offsets };
inline constexpr int kFrozenLines = 64;  // the newest lines of a paused event list
inline constexpr int kFrozenLineSize = 112;
enum class Entry { None, Variable, Tank };

// What a frame of the strip drew: fills and lines of text, each with the
// pixels it touches, so that the next frame redraws only the bands of rows
// whose drawing changed.
struct DrawnOp {
  bool text;
  int x, y, w, h;  // a fill's rectangle; a text's (x, y)
  uint32_t colour;
  double height;      // a text's
  char words[176];    // a text's
  raster::Box touched;
};
inline constexpr int kMostOps = 256;
inline constexpr int kMostChanged = 64;  // bands of a frame that changed

struct Strip {
  const Hooks* hooks;
  void* context;
  int left;    // in the window
  int height;
  bool paused;
  bool overlay;
  bool edit;
  Entry entry;
  int entryTank;     // Entry::Tank: which
  char text[48];     // what is typed: "ID VALUE", or a tank's percent
  char status[160];
  Pane pane;
  bool eventsPaused;  // the list stands still, as it was then:
  char frozen[kFrozenLines][kFrozenLineSize];  // its lines, oldest first
  int frozenCount;
  int frozenCycle;
  int scroll;         // lines back from the newest shown
  int zoomPercent;    // the window's, for the status line (0: fit)
  DrawnOp drawn[kMostOps];  // the last frame's drawing
  int drawnCount;           // -1: nothing drawn yet (or too much to keep)
};

Strip Make(const Hooks* hooks, void* context, int left, int height);

// What the window does after a key or a click.
enum class Action { None, Redraw, Step, Zoom, Quit };

// A key: a character, or a kKey* code. In an entry: digits and the like,
// backspace (8), Enter (13) to set, Escape (27) to cancel, H to hold,
// anything else refused with a word. Else what the key table says
// (live_strip.cpp's kKeys: the keys, the strip's hint and the docs' table
// are its rows).
Action Key(Strip* strip, int key);

// The window's close, as Q: Quit, or the question why not yet.
Action Close(Strip* strip);

// The key table for people: Usage, one key a line; Markdown, the table of
// docs/live.md.
enum class KeyTableFormat { Usage, Markdown };
bool WriteKeyTable(text_builder::TextBuilder* out, KeyTableFormat format);
// A click at window pixel (x, y) in the strip: a flag's on/off box flips
// it, a row's hold box holds or releases it, elsewhere on a row it opens an
// entry; the pane's tabs choose it; a tank's row opens an entry for its level.
Action Click(Strip* strip, int x, int y);
// The mouse wheel over the strip: lines back (positive) or forward.
Action Scroll(Strip* strip, int lines);

// The strip's part of the window's canvas.
void Draw(Strip* strip, raster::Surface* window);
// The same on a surface that holds the strip's last frame (drawn by Draw or
// by this, at the same left): with whole, or when it cannot tell, all of
// it; else only the bands of rows where what is drawn changed (the cycle
// number, a value, a new event line), each cleared and drawn again. The
// boxes that may have changed, at most most, in changed; how many.
int DrawChanged(Strip* strip, raster::Surface* window, bool whole, raster::Box* changed, int most);

// The narrowest screen the window is made for: at zoom 2x the panel grows
// only as far as the window's frame and the strip (always at 1x) leave room
// on it, never below 1x. The panel's size at 2x, for a frame frameWidth wide.
inline constexpr int kScreenWidth = 1400;
void PanelAtTwice(int width, int height, int frameWidth, bool withStrip, int* w, int* h);

}  // namespace live_strip
