// The aircraft.cfg parser on any bytes: it never reads or writes past what it
// was given or what it fills, and whatever it accepts holds together.
// Checked after every parse:
// - a refusal is of the file as a whole (line 0) and says what is wrong;
// - every title, folder and message is terminated inside its field;
// - the variations are fltsim.0, 1, 2, ... in order, each folder "panel",
//   "panel.NAME" with no path in NAME, or "" (none);
// - every warning names a line of the text, and the lookups stay in range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/panel_files/aircraft_file.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "aircraft_file_fuzz: %s\n", what);
  std::abort();
}

bool Terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

aircraft_file::Aircraft aircraft;  // large: not on the stack
char text[1 << 16];

int LineCount(const char* t) {
  int lines = 1;
  for (const char* p = t; *p != '\0'; ++p) lines += *p == '\n';
  return lines;
}

void CheckAircraft(int lines) {
  Check(aircraft.variationCount > 0 && aircraft.variationCount <= aircraft_file::kMaxVariations, "variation count");
  Check(aircraft.warningCount >= 0 && aircraft.warningCount <= aircraft_file::kMaxWarnings, "warning count");
  for (int i = 0; i < aircraft.warningCount; ++i) {
    const aircraft_file::Warning& w = aircraft.warnings[i];
    Check(Terminated(w.message, sizeof w.message) && w.message[0] != '\0', "warning terminated");
    Check(w.line >= 0 && w.line <= lines, "warning line");
  }
  for (int i = 0; i < aircraft.variationCount; ++i) {
    const aircraft_file::Variation& v = aircraft.variations[i];
    Check(v.number == i, "variations in order");
    Check(v.line >= 1 && v.line <= lines, "variation line");
    Check(Terminated(v.title, sizeof v.title) && Terminated(v.folder, sizeof v.folder), "fields terminated");
    if (v.folder[0] == '\0') continue;
    Check(std::strncmp(v.folder, "panel", 5) == 0 && (v.folder[5] == '\0' || v.folder[5] == '.'), "folder form");
    Check(std::strpbrk(v.folder, "\\/:") == nullptr, "a path in the folder");
    Check(aircraft_file::FindByFolder(aircraft, v.folder) <= i, "found by its folder");
    if (v.titleLine != 0) Check(aircraft_file::FindVariation(aircraft, v.title) >= 0, "found by its title");
  }
  char number[8];
  std::snprintf(number, sizeof number, "%d", aircraft.variationCount - 1);
  Check(aircraft_file::FindVariation(aircraft, number) == aircraft.variationCount - 1, "found by its number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= sizeof text) return 0;
  std::memcpy(text, data, size);
  text[size] = '\0';
  aircraft_file::Error error;
  if (aircraft_file::Parse(text, &aircraft, &error)) {
    CheckAircraft(LineCount(text));
  } else {
    Check(error.line == 0, "the refusal's line");
    Check(Terminated(error.message, sizeof error.message) && error.message[0] != '\0', "the refusal's words");
  }
  return 0;
}
