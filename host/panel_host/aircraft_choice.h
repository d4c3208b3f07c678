// Which panel folder --panel opens, as the simulator chooses it: an aircraft
// folder (one with aircraft.cfg) opens the panel folder of its first
// variation, or of the one --variation names; a panel folder inside an
// aircraft folder is checked against that aircraft's variations.
#pragma once

#include <windows.h>

#include <cstdio>

#include "host/panel_files/aircraft_file.h"
#include "host/panel_host/load_warnings.h"

namespace panel_host {

struct AircraftChoice {
  char cfgPath[MAX_PATH];  // the aircraft.cfg read; "" when there is none
  aircraft_file::Aircraft aircraft;
  int chosen;         // the variation whose panel is opened; -1 when none uses it
  bool askedFor;      // --panel named the aircraft folder (not one of its panel folders)
  char folder[MAX_PATH];  // the panel folder (or panel.cfg) to open
  char text[1 << 18];
};

// Sets choice->folder to what --panel's given path opens: given itself, or
// for an aircraft folder the chosen variation's panel folder. variation: N
// or a title, null for the first. What aircraft.cfg says past is in
// warnings. False, with a message, when the aircraft cannot be read, names no
// such variation, or the variation's panel folder is missing.
bool ChooseAircraftPanel(const char* given, const char* variation, AircraftChoice* choice, LoadWarnings* warnings);

// One line: which aircraft, variation and panel folder were chosen, or whose
// panel folder was given. Nothing when there is no aircraft.cfg.
void PrintAircraftChoice(FILE* out, const AircraftChoice& choice);

}  // namespace panel_host
