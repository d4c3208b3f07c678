// The load report: before anything runs, one block that a panel maker can
// act on. Each window and texture, each gauge line with the module file and
// gauge it found (and in which folder), what a module placed more than once
// shares, every warning with its file and line and what the 2000/2002
// simulator does otherwise, and the verdict: whether that simulator shows
// every gauge line as written. --check prints it and stops.
//
//   load report: Z:\Aircraft\Yak40\panel.2\panel.cfg
//     aircraft Z:\Aircraft\Yak40\aircraft.cfg: [fltsim.1] "Yak-40 trainer", the panel folder panel.2 (...)
//     [Window00] open, 720 x 270
//       line 5 gauge00=ZK8_N1_APU!RI at 10, 10: ZK8_N1_APU.gau in the gauges folder Z:\FS2002\Gauges
//       line 6 gauge01=Yak40!Airspeed at 40, 10: no Yak40.gau: an outline
//     ...
//     Z:\Aircraft\Yak40\panel.2\panel.cfg:6: warning: no Yak40.gau in ...: its gauges are drawn as outlines
//       2000/2002: nothing is drawn there
//     2000/2002: gauge lines not shown as written: panel.cfg lines 6
#pragma once

#include <cstdio>

#include "host/panel_host/aircraft_choice.h"
#include "host/panel_host/load_warnings.h"
#include "host/panel_host/panel_layout.h"

namespace panel_host {

struct ReportInput {
  const char* panelPath;    // the panel.cfg read (after an alias)
  const char* panelFolder;
  const AircraftChoice* aircraft;  // may be null
  const Layout* layout;
  const LoadWarnings* warnings;
};

// The whole block on out; true when the 2000/2002 simulator shows every
// gauge line as written (no warning hides one).
bool PrintLoadReport(FILE* out, const ReportInput& input);

// The warnings alone, each whole: what is said when the run stops before the
// report (a bad line after the warnings of the lines before it).
void PrintLoadWarnings(FILE* out, const LoadWarnings& warnings);

}  // namespace panel_host
