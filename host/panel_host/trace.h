// The trace of a session: one row per panel cycle in trace.csv, and the
// samples of its columns for the plots. The run that owns the session makes
// it and hands it to whoever reports into it (the session, the watcher of
// the service table, the offset server's blocks).
//
//   cycle, variables read, COLUMN..., LAMP..., key events, sound operations, offset writes
//
// COLUMN: the scenario's trace lines, each a gauge's top layer; LAMP: every
// lamp on the panel (by its records: an icon on top, no mouse area, no
// gauge callback), its value 1 when lit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/panel_files/scenario_file.h"
#include "host/simulator/sim_host.h"

namespace panel_host {

inline constexpr int kMaxColumns = 80;
inline constexpr int kMaxSamples = 200000;  // cycles kept for the plots
inline constexpr int kMaxReads = 64;

struct TraceColumn {
  char name[scenario_file::kTextSize];
  sim_host::AnyGaugeHeader* gauge;
  bool sampled;  // a trace line's column: kept for the plots
};

struct Trace {
  FILE* file;
  char path[260];
  TraceColumn columns[kMaxColumns];
  int columnCount;
  double* samples[kMaxColumns];  // of the sampled columns, one per cycle
  int sampleCount;

  // What happened since the last row.
  struct Read {
    uint32_t id;
    double value;
  } reads[kMaxReads];
  int readCount;
  int readsLost;  // ids past kMaxReads: the row says how many
  sim_host::LogCursor keyEvents;   // what of the logs the rows have shown
  sim_host::LogCursor soundCalls;
  char writes[4096];
  int writesLength;
  int writesLost;  // past the room of writes: the row says how many
  int writeCount;  // every offset write of the session
};

// Adds a column before the file is opened; false when there are too many.
bool AddColumn(Trace* trace, const char* name, sim_host::AnyGaugeHeader* gauge, bool sampled);
// Creates the file and writes the header; false with a message.
bool OpenTrace(Trace* trace, const char* path);
void CloseTrace(Trace* trace);

void RecordRead(Trace* trace, uint32_t id, double value);
// A write that the offset client sent: size bytes at offset.
void RecordWrite(Trace* trace, uint32_t offset, uint32_t size, const uint8_t* data);
// The element variables the host refreshes count as read too.
void RecordSourceReads(Trace* trace, sim_host::AnyGaugeHeader* gauge);

// One row of everything since the last: label is the cycle or "install",
// "remove". sample: also keep the sampled columns' values for the plots.
void WriteRow(Trace* trace, const char* label, bool sample);

// The samples of a column, or null when it has none.
const double* SamplesOf(const Trace& trace, const char* column, int* count);

// The value a gauge showed last cycle: its top layer's.
double TopValue(sim_host::AnyGaugeHeader* gauge);
// A lamp, by its records: an icon on top, no mouse area, no gauge callback.
bool IsLamp(sim_host::AnyGaugeHeader* gauge);

}  // namespace panel_host
