/*
 * Turns the path given for a panel into the panel folder to open. A folder with a readable
 * aircraft.cfg is taken as an aircraft, and one of its variations supplies the panel folder; there
 * a fault refuses the path. Any other path is kept as given, and the aircraft.cfg one folder above
 * is only consulted to tell which variation uses the panel, so faults there become warnings. The
 * outcome is gathered in the AircraftChoice, where an empty cfgPath or a negative chosen means
 * there is no variation to speak of, and the closing report prints from it.
 */
#include "host/panel_host/aircraft_choice.h"

#include <cstring>

#include "host/common/path_parts.h"
#include "host/common/text_builder.h"
#include "host/panel_host/input_text.h"

namespace panel_host {

namespace {

using text_builder::TextBuilder;

// A failed call returns a value with every bit set, the directory bit included, so it must be
// ruled out before that bit is tested.
bool IsFolder(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Not the opposite of IsFolder: a path that does not exist is neither.
bool IsFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// path without the separators at its end.
void WithoutTrailing(const char* path, char* out, size_t size) {
  TextBuilder(out, size).Append(path);
  // The loop leaves a lone separator and one that follows a colon, so "C:\" stays whole, since
  // "C:" would mean the drive's current folder. "C:\a\\" becomes "C:\a".
  size_t n = std::strlen(out);
  while (n > 1 && (out[n - 1] == '\\' || out[n - 1] == '/') && out[n - 2] != ':') out[--n] = '\0';
}

// aircraft.cfg of folder, read and parsed into choice. Quiet: beside a panel
// folder that was given, where a fault is a warning and the panel opens.
enum class Read { None, Read, Failed };
// None means there is no aircraft.cfg, or that its path does not fit; the caller then treats the
// folder as no aircraft. After Failed, a caller that is not quiet gives up, and a quiet one
// carries on without a variation.
Read ReadAircraft(const char* folder, AircraftChoice* choice, LoadWarnings* warnings, bool quiet) {
  char path[MAX_PATH];
  if (!TextBuilder(path, sizeof path).Format("%s\\aircraft.cfg", folder) || !IsFile(path)) return Read::None;
  TextBuilder(choice->cfgPath, sizeof choice->cfgPath).Append(path);
  if (ReadText(path, choice->text, sizeof choice->text) == nullptr) {
    if (!quiet) return Read::Failed;
    // Only a look beside the panel that was asked for: said, not refused.
    AddWarning(warnings, path, 0, false, nullptr, "which variation uses this panel is not known");
    // Emptied again, so that later code sees no aircraft at all.
    choice->cfgPath[0] = '\0';
    return Read::Failed;
  }
  aircraft_file::Error error;
  bool parsed = aircraft_file::Parse(choice->text, &choice->aircraft, &error);
  // Passed on before the result is looked at, so the parser's warnings are reported even when the
  // parse fails.
  for (int i = 0; i < choice->aircraft.warningCount; ++i)
    AddWarning(warnings, path, choice->aircraft.warnings[i].line, false, nullptr, "%s",
               choice->aircraft.warnings[i].message);
  if (choice->aircraft.warningsDropped > 0)
    AddWarning(warnings, path, 0, false, nullptr, "%d more warnings not shown", choice->aircraft.warningsDropped);
  if (parsed) return Read::Read;
  if (quiet) {
    AddWarning(warnings, path, 0, true, "the aircraft is not listed", "%s, so it never opens this panel",
               error.message);
    return Read::Failed;
  }
  std::fprintf(stderr, "%s: %s\n", path, error.message);
  return Read::Failed;
}

// " 0 "A" (panel), 1 "B" (panel.2)": the variations, for messages.
void ListVariations(const aircraft_file::Aircraft& aircraft, char* text, size_t size) {
  TextBuilder list(text, size);
  // Stops at the first variation that no longer fits; the cut below then makes room for the dots.
  for (int i = 0; i < aircraft.variationCount && list.Fitted(); ++i) {
    const aircraft_file::Variation& v = aircraft.variations[i];
    list.Format("%s%d \"%s\" (%s)", i > 0 ? ", " : "", v.number, v.title, v.folder[0] != '\0' ? v.folder : "none");
  }
  if (!list.Fitted()) {
    // Five characters are kept for " ..." and the terminator: with a size of 400 the list is cut
    // to 395 at most and ends at 399. The test of size keeps the unsigned subtraction from
    // wrapping.
    size_t room = size > 5 ? size - 5 : 0;
    list.Truncate(list.Length() < room ? list.Length() : room);
    list.Append(" ...");
  }
}

// The other variations whose panel folders are missing: a word each.
void WarnOfMissingFolders(const char* aircraftFolder, AircraftChoice* choice, LoadWarnings* warnings) {
  const aircraft_file::Aircraft& aircraft = choice->aircraft;
  for (int i = 0; i < aircraft.variationCount; ++i) {
    const aircraft_file::Variation& v = aircraft.variations[i];
    // The caller has already checked the chosen folder, and a variation without a folder has none
    // to miss.
    if (i == choice->chosen || v.folder[0] == '\0') continue;
    if (aircraft_file::FindByFolder(aircraft, v.folder) != i) continue;  // said of the first that uses it
    char path[MAX_PATH];
    // A path too long to build counts as a missing folder and is warned of too.
    if (TextBuilder(path, sizeof path).Format("%s\\%s", aircraftFolder, v.folder) && IsFolder(path)) continue;
    AddWarning(warnings, choice->cfgPath, v.panelLine != 0 ? v.panelLine : v.line, false, nullptr,
               "[fltsim.%d] \"%s\" uses the panel folder %s, which the aircraft folder lacks", v.number, v.title,
               v.folder);
  }
}

// --panel named an aircraft folder: the chosen variation's panel folder.
bool ChooseVariation(const char* aircraftFolder, const char* variation, AircraftChoice* choice,
                     LoadWarnings* warnings) {
  const aircraft_file::Aircraft& aircraft = choice->aircraft;
  choice->askedFor = true;
  // Without a variation asked for, the first one is taken; a negative index means that no number
  // or title matched.
  choice->chosen = variation != nullptr ? aircraft_file::FindVariation(aircraft, variation) : 0;
  char list[400];
  // Built before the checks, because two of the refusals below quote it.
  ListVariations(aircraft, list, sizeof list);
  if (choice->chosen < 0) {
    std::fprintf(stderr, "panel_host: --variation %s: %s has no variation of that number or title (it has: %s)\n",
                 variation, choice->cfgPath, list);
    return false;
  }
  const aircraft_file::Variation& v = aircraft.variations[choice->chosen];
  if (v.folder[0] == '\0') {
    std::fprintf(stderr, "%s:%d: [fltsim.%d] \"%s\" names no panel folder of the aircraft\n", choice->cfgPath,
                 v.panelLine, v.number, v.title);
    return false;
  }
  // Replaces the path as given, which the caller had put here.
  if (!TextBuilder(choice->folder, sizeof choice->folder).Format("%s\\%s", aircraftFolder, v.folder)) {
    std::fprintf(stderr, "panel_host: the panel's path is longer than %d characters: %s\n", MAX_PATH - 1,
                 aircraftFolder);
    return false;
  }
  if (!IsFolder(choice->folder)) {
    int line = v.panelLine != 0 ? v.panelLine : v.line;
    std::fprintf(stderr, "%s:%d: [fltsim.%d] \"%s\" uses the panel folder %s, which %s lacks (variations: %s)\n",
                 choice->cfgPath, line, v.number, v.title, v.folder, aircraftFolder, list);
    return false;
  }
  WarnOfMissingFolders(aircraftFolder, choice, warnings);
  return true;
}

// --panel named a panel folder (or its panel.cfg) of an aircraft: which
// variation uses it, if any.
void CheckPanelFolder(const char* given, AircraftChoice* choice, LoadWarnings* warnings) {
  char panelFolder[MAX_PATH], aircraftFolder[MAX_PATH];
  WithoutTrailing(given, panelFolder, sizeof panelFolder);
  // The cut runs only when the path is no folder, so "X\panel.2\panel.cfg" becomes "X\panel.2"
  // while a panel folder stays as it is.
  if (!IsFolder(panelFolder) && !path_parts::CutToFolder(panelFolder)) return;  // a bare panel.cfg
  TextBuilder(aircraftFolder, sizeof aircraftFolder).Append(panelFolder);
  // The second cut leads from the panel folder to the aircraft's: "X\panel.2" gives "X", and the
  // name looked up below is "panel.2".
  if (!path_parts::CutToFolder(aircraftFolder)) return;
  // Without a parsed aircraft there is nothing to compare, and the panel opens all the same.
  if (ReadAircraft(aircraftFolder, choice, warnings, true) != Read::Read) return;
  const char* name = path_parts::FileName(panelFolder);
  choice->chosen = aircraft_file::FindByFolder(choice->aircraft, name);
  if (choice->chosen >= 0) return;
  char list[400];
  ListVariations(choice->aircraft, list, sizeof list);
  AddWarning(warnings, choice->cfgPath, 0, true, "this panel is never opened",
             "no variation uses the panel folder %s (variations: %s): the simulator never opens it", name, list);
}

}  // namespace

// On true, choice->folder holds the path to open. Every false return made here directly follows a
// message on stderr.
bool ChooseAircraftPanel(const char* given, const char* variation, AircraftChoice* choice, LoadWarnings* warnings) {
  // Reset first, since several paths below return without touching these fields, and the report
  // relies on them.
  choice->cfgPath[0] = '\0';
  choice->chosen = -1;
  choice->askedFor = false;
  if (!TextBuilder(choice->folder, sizeof choice->folder).Append(given)) {
    std::fprintf(stderr, "panel_host: the panel's path is longer than %d characters: %s\n", MAX_PATH - 1, given);
    return false;
  }
  if (IsFolder(given)) {
    char folder[MAX_PATH];
    WithoutTrailing(given, folder, sizeof folder);
    switch (ReadAircraft(folder, choice, warnings, false)) {
      case Read::Failed: return false;
      case Read::Read: return ChooseVariation(folder, variation, choice, warnings);
      // A folder without aircraft.cfg may still be a panel folder, so it goes on to the checks
      // below.
      case Read::None: break;
    }
  }
  // Reached only for a file, a missing path or a folder without aircraft.cfg, none of which has
  // variations to pick from.
  if (variation != nullptr) {
    std::fprintf(stderr, "panel_host: --variation picks a variation of an aircraft folder, one with aircraft.cfg: "
                         "%s has none\n", given);
    return false;
  }
  CheckPanelFolder(given, choice, warnings);
  return true;
}

// A variation as messages name it: [fltsim.N] "TITLE".
void VariationName(const aircraft_file::Variation& v, char* text, size_t size) {
  // The line of the title tells whether there was one at all; 0 stands for none.
  if (v.titleLine != 0) TextBuilder(text, size).Format("[fltsim.%d] \"%s\"", v.number, v.title);
  else TextBuilder(text, size).Format("[fltsim.%d] (no title=)", v.number);
}

void PrintAircraftChoice(FILE* out, const AircraftChoice& choice) {
  // Prints nothing when no aircraft was found, when its file failed to parse or when no variation
  // uses the panel.
  if (choice.cfgPath[0] == '\0' || choice.chosen < 0) return;
  const aircraft_file::Aircraft& aircraft = choice.aircraft;
  const aircraft_file::Variation& v = aircraft.variations[choice.chosen];
  const aircraft_file::Variation& first = aircraft.variations[0];
  // The 32 extra characters cover what surrounds the title: 8 for "[fltsim.", up to 11 for the
  // number and 4 for the bracket, the space and the quotes.
  char name[aircraft_file::kTitleSize + 32], firstName[aircraft_file::kTitleSize + 32];
  VariationName(v, name, sizeof name);
  VariationName(first, firstName, sizeof firstName);
  // The position printed is the index plus one, so index 1 of three reads "variation 2 of 3"; it
  // need not equal the number in the section's name.
  if (choice.askedFor)
    std::fprintf(out, "aircraft %s: %s, the panel folder %s (variation %d of %d%s)\n", choice.cfgPath, name,
                 v.folder, choice.chosen + 1, aircraft.variationCount,
                 aircraft.variationCount > 1 ? "; --variation N or TITLE picks another" : "");
  else if (choice.chosen == 0)
    std::fprintf(out, "aircraft %s: the panel folder %s is that of %s, the first variation\n", choice.cfgPath,
                 v.folder, name);
  else
    std::fprintf(out,
                 "aircraft %s: the panel folder %s is that of %s; the aircraft opens with %s, whose panel folder "
                 "is %s\n",
                 choice.cfgPath, v.folder, name, firstName, first.folder[0] != '\0' ? first.folder : "none");
}

}  // namespace panel_host
