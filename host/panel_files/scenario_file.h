// A scenario: the steps a bench session runs on a panel, one a line.
//
//   say TEXT                       print TEXT (and mark the trace)
//   set ID VALUE                   simulator variable ID = VALUE
//   advance ID DELTA               add DELTA to variable ID
//   click GAUGE X Y                left click at gauge pixel (X, Y); GAUGE is
//                                  a name on the panel or Module!Gauge; a
//                                  click that meets no mouse area fails
//   click-miss GAUGE X Y           a click that must meet no mouse area
//   cycles N                       N panel cycles
//   seed OFFSET SIZE VALUE         store VALUE in the offset server (size 1,
//                                  2, 4 or 8; with a '.', a float or double)
//   dump FILE                      the offset server's nonzero words to FILE
//   snapshot NAME                  the panel to NAME.png (several windows:
//                                  NAME_Window00.png, ... one each)
//   sound-ended PATH               the sound of PATH stops playing
//   load-result PATH R             later loads of PATH return R
//   play-result PATH R             later plays of PATH's sound return R
//   on-event EVENT toggle ID       the simulator's answer to key event EVENT:
//   on-event EVENT set ID VALUE    variable ID toggled between 0 and 1, or set
//   expect value GAUGE VALUE       GAUGE's top layer showed VALUE last cycle
//   expect offset OFFSET TYPE VALUE  offset server holds VALUE (TYPE u8, u16,
//                                  u32, float, double)
//   expect variable ID VALUE       variable ID holds VALUE
//   expect writes N                N offset writes so far
//   print GAUGE                    the values of GAUGE's layers last cycle
//   service GAUGE CODE             send GAUGE's callback the service CODE
//   trace COLUMN GAUGE             a trace column: GAUGE's top layer each cycle
//   plot FILE MIN MAX COLUMN...    FILE.png: the columns against time, MIN to
//                                  MAX (MIN = MAX: the values' own range)
//   window NAME                    the panel window that --window shows
//                                  (a [WindowNN] section; default Window00)
//   reload MODULE                  MODULE.gau loaded again from its file, its
//                                  gauges removed and installed again
//
// IDs, offsets and events are decimal or 0x..; '#' starts a comment line.
// FILE and NAME are plain file names in the output folder. Steps also come
// from a command line (FromArguments): "--set 557=45000 --cycles 1" reads
// as the lines "set 557 45000" and "cycles 1". Platform-neutral.
#pragma once

#include <cstdint>

#include "host/panel_files/text_lines.h"

namespace scenario_file {

inline constexpr int kMaxSteps = 512;
inline constexpr int kTextSize = 128;
inline constexpr int kMaxCycles = 1000000;  // in one cycles step
inline constexpr int kMaxClick = 16384;     // a click point's reach, either way

enum class StepKind {
  Say, Set, Advance, Click, ClickMiss, Cycles, Seed, Dump, Snapshot, SoundEnded, LoadResult, PlayResult,
  OnEventToggle, OnEventSet, ExpectValue, ExpectOffset, ExpectVariable, ExpectWrites,
  Print, Service, Trace, Plot, Window, Reload,
};

// What a step needs before it runs, as the step table says.
enum Needs : unsigned {
  kNeedsGauge = 1,      // its text names a gauge on the panel
  kNeedsServer = 2,     // the offset server
  kNeedsInstalled = 4,  // installed gauges: a run that installs late does it first
  kNeedsTrace = 8,      // a trace that records cycles
};

enum class OffsetType { U8, U16, U32, Float, Double };

struct Step {
  StepKind kind;
  int line;
  uint32_t id;        // variable, key event (OnEvent*), or offset
  uint32_t target;    // OnEvent*: the variable it changes
  uint32_t size;      // Seed: byte count
  OffsetType type;    // ExpectOffset
  double value;       // Set, Advance, OnEventSet, Expect*, Seed (as a number)
  uint64_t bits;      // Seed: the bytes, little-endian
  int32_t x;          // Click, ClickMiss
  int32_t y;
  int32_t count;      // Cycles, ExpectWrites, *Result
  double high;        // Plot: the top of the range (value: the bottom)
  char text[kTextSize];   // Say text, gauge name, path or file name; Plot: the columns
  char label[kTextSize];  // Trace: the column; Plot: the file name
};

struct Scenario {
  Step steps[kMaxSteps];
  int stepCount;
};

using Error = text_lines::ParseError;

// Parses a whole file. False with the first error.
bool Parse(const char* text, Scenario* scenario, Error* error);

// Command-line steps ("--NAME ARG..."; an "A=B" argument of set, advance,
// load-result and play-result is two words). Each step's line is its place
// among the steps, from 1.
bool FromArguments(int count, char** arguments, Scenario* scenario, Error* error);

unsigned NeedsOf(StepKind kind);
// Every step's usage, one a line, from the step table.
void Usage(char* buffer, int size, const char* prefix);

// "Module!Gauge" or "Gauge": splits at '!' (module empty when absent).
void SplitGaugeName(const char* text, char* module, int moduleSize, char* gauge, int gaugeSize);

}  // namespace scenario_file
