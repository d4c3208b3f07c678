// A scenario: the steps a bench session runs on a panel, one a line.
//
//   say TEXT                       print TEXT (and mark the trace)
//   set ID VALUE                   simulator variable ID = VALUE
//   advance ID DELTA               add DELTA to variable ID
//   click GAUGE X Y                left click at gauge pixel (X, Y); GAUGE is
//                                  a name on the panel or Module!Gauge
//   cycles N                       N panel cycles
//   seed OFFSET SIZE VALUE         store VALUE in the offset server (size 1,
//                                  2, 4 or 8; with a '.', a float or double)
//   dump FILE                      the offset server's nonzero words to FILE
//   snapshot NAME                  the whole panel to NAME.png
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
//
// IDs, offsets and events are decimal or 0x..; '#' starts a comment line.
// FILE and NAME are plain file names in the output folder. Platform-neutral.
#pragma once

#include <cstdint>

#include "host/panel_host/text_lines.h"

namespace scenario_file {

inline constexpr int kMaxSteps = 512;
inline constexpr int kTextSize = 128;

enum class StepKind {
  Say, Set, Advance, Click, Cycles, Seed, Dump, Snapshot, SoundEnded, LoadResult, PlayResult,
  OnEventToggle, OnEventSet, ExpectValue, ExpectOffset, ExpectVariable, ExpectWrites,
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
  int32_t x;          // Click
  int32_t y;
  int32_t count;      // Cycles, ExpectWrites, *Result
  char text[kTextSize];  // Say text, gauge name, path or file name
};

struct Scenario {
  Step steps[kMaxSteps];
  int stepCount;
};

using Error = text_lines::ParseError;

// Parses a whole file. False with the first error.
bool Parse(const char* text, Scenario* scenario, Error* error);

// "Module!Gauge" or "Gauge": splits at '!' (module empty when absent).
void SplitGaugeName(const char* text, char* module, int moduleSize, char* gauge, int gaugeSize);

}  // namespace scenario_file
