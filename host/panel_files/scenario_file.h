// A scenario: the steps a bench session runs on a panel, one a line, and
// the same steps from a command line ("--set 557=45000 --cycles 1" reads as
// the lines "set 557 45000" and "cycles 1"). The step table in
// scenario_file.cpp is the only place a step is defined: its name, its
// arguments, what it does, what it needs and how its line is read; the
// usage texts and the Markdown table of the steps are printed from it
// (WriteStepTable). Platform-neutral.
#pragma once

#include <cstdint>

#include "host/common/text_builder.h"
#include "host/common/text_lines.h"

namespace scenario_file {

inline constexpr int kMaxSteps = 512;
inline constexpr int kTextSize = 128;
inline constexpr int kMaxCycles = 1000000;  // in one cycles step
inline constexpr int kMaxClick = 16384;     // a click point's reach, either way
inline constexpr int kMaxPlotColumns = 8;

// One per row of the step table, in its order (checked where it is defined).
enum class StepKind {
  Say, Set, Advance, Click, ClickMiss, Cycles, Clock, Seed, Dump, Snapshot, SoundEnded, LoadResult, PlayResult,
  OnEventToggle, OnEventSet, ExpectValue, ExpectOffset, ExpectVariable, ExpectWrites,
  Print, Service, Trace, Plot, Window, CloseWindow, Reload, Hold, Release,
};

// What a step needs before it runs, as the step table says.
enum Needs : unsigned {
  kNeedsGauge = 1,      // it names a gauge on the panel (Step::gauge)
  kNeedsServer = 2,     // the offset server
  kNeedsInstalled = 4,  // installed gauges: a run that installs late does it first
};

enum class OffsetType { U8, U16, U32, Float, Double };

// Each step's own arguments; Step::kind says which member holds them.
struct Text { char text[kTextSize]; };                  // Say
struct Assign { uint32_t id; double value; };          // Set, Advance, ExpectVariable
struct Point { int32_t x, y; };                        // Click, ClickMiss
struct Count { int32_t count; };                       // Cycles, ExpectWrites
struct ClockMode { bool run; };                        // Clock
struct Seed { uint32_t offset, size; double value; uint64_t bits; };  // bits: little-endian
struct FileName { char name[kTextSize]; };             // Dump, Snapshot, Window, CloseWindow; Reload: a module
struct Sound { char path[kTextSize]; int32_t result; };  // SoundEnded, LoadResult, PlayResult
struct OnEvent { uint32_t event, variable; double value; };  // OnEvent*: value for OnEventSet
struct ExpectOffset { uint32_t offset, size; OffsetType type; double value; };
struct Value { double value; };                        // ExpectValue
struct Service { uint32_t code; };
struct Variable { uint32_t id; };                      // Hold, Release
struct Column { char name[kTextSize]; };               // Trace
struct Plot {
  char file[kTextSize];
  double low, high;  // low = high: the values' own range
  int columnCount;
  char columns[kMaxPlotColumns][kTextSize];
};

struct Step {
  StepKind kind;
  int line;                // in the file, or the step's place on a command line
  char gauge[kTextSize];   // the gauge it acts on (kNeedsGauge), else empty
  union {
    Text say;
    Assign set;            // Set, Advance
    Point click;           // Click, ClickMiss
    Count cycles;
    ClockMode clock;
    Seed seed;
    FileName dump;
    FileName snapshot;
    Sound sound;           // SoundEnded, LoadResult, PlayResult
    OnEvent onEvent;       // OnEventToggle, OnEventSet
    Value expectValue;
    ExpectOffset expectOffset;
    Assign expectVariable;
    Count expectWrites;
    Service service;
    Column trace;
    Plot plot;
    FileName window;       // Window, CloseWindow
    FileName reload;
    Variable hold;         // Hold, Release
  };
  // Filled in by the run that prepares the step (a session): the placement
  // its gauge names and its first output, -1 for none.
  int placement;
  int output;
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

// The step as its scenario line, the reader's inverse from the same table
// (no line number, no comment): what Parse reads back to the same step.
// False when it does not fit.
bool FormatStep(const Step& step, text_builder::TextBuilder* out);
// The rows of the step table, and the one a step is written by (-1: none).
int StepRowCount();
int StepRow(const Step& step);

// The step table for people: Usage, one step a line ("PREFIX set ID VALUE"),
// for a usage text; Markdown, a table of every step and what it does.
enum class TableFormat { Usage, Markdown };
bool WriteStepTable(text_builder::TextBuilder* out, TableFormat format, const char* prefix);

// "Module!Gauge" or "Gauge": splits at '!' (module empty when absent).
void SplitGaugeName(const char* text, char* module, int moduleSize, char* gauge, int gaugeSize);

}  // namespace scenario_file
