/*
 * Reads the text of an aircraft's configuration into its list of [fltsim.N] variations, each with
 * a title and a panel folder, and looks variations up by number, title or folder. Parse goes line
 * by line: a section header selects the current variation, and key lines fill that variation until
 * the next header. Doubtful input becomes a warning with its line number and reading goes on;
 * Parse fails only when there is no [fltsim.0]. Once the lines are read, the list is cut at the
 * first missing number, so in the result a variation's index equals its number.
 */
#include "host/panel_files/aircraft_file.h"

#include <cstdarg>
#include <cstring>
#include <strings.h>

#include "host/common/text_builder.h"

namespace aircraft_file {
namespace {

using text_builder::TextBuilder;

constexpr int kMaxValue = kFolderSize - 8;  // what panel= may hold: "panel." and it fit

// One reading of a file: the variations by number, seen or not.
struct Reader {
  // The caller's object, filled in place; the reader does not own it.
  Aircraft* aircraft;
  bool seen[kMaxVariations];
  // It is also -1 inside a section that is skipped, which is how ReadKey knows to ignore that
  // section's lines.
  int current;      // the [fltsim.N] being read, -1 for none
  bool anySection;  // a line before any section is read past with a word
};

__attribute__((format(printf, 3, 4))) void Warn(Aircraft* aircraft, int line, const char* format, ...) {
  // Once the list is full, further warnings are counted and their text is dropped.
  if (aircraft->warningCount == kMaxWarnings) {
    aircraft->warningsDropped += 1;
    return;
  }
  Warning& w = aircraft->warnings[aircraft->warningCount++];
  w.line = line;
  // The text is built in a larger buffer first, so that one too long for the message can be cut to
  // kRoom - 3 characters and end in three dots, filling the message exactly.
  char full[768];
  TextBuilder out(full, sizeof full);
  va_list args;
  va_start(args, format);
  bool whole = out.FormatV(format, args);
  va_end(args);
  constexpr int kRoom = int(sizeof w.message) - 1;
  if (whole && out.Length() <= size_t(kRoom)) TextBuilder(w.message, sizeof w.message).Append(full);
  else TextBuilder(w.message, sizeof w.message).Format("%.*s...", kRoom - 3, full);
}

// "//" or ";" anywhere starts a comment.
void CutComment(char* line) {
  // The cut applies inside values as well: "title=Cub; blue" leaves "title=Cub".
  if (char* comment = std::strstr(line, "//")) *comment = '\0';
  if (char* comment = std::strchr(line, ';')) *comment = '\0';
}

// N of "fltsim.N" written as the simulator looks it up ("fltsim.%d"), else
// -1; *fltsim tells whether the name was meant as one.
int VariationNumber(const char* name, bool* fltsim) {
  *fltsim = strncasecmp(name, "fltsim.", 7) == 0;
  if (!*fltsim) return -1;
  const char* digits = name + 7;
  // The simulator's lookup prints the number without padding, so "fltsim.01" would not be found
  // and is refused, as is an empty number. "fltsim.0" itself passes.
  if (*digits == '\0' || (digits[0] == '0' && digits[1] != '\0')) return -1;
  int number = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    // Testing number before it is multiplied stops a long run of digits before the int can
    // overflow.
    if (*p < '0' || *p > '9' || number >= kMaxVariations) return -1;
    number = number * 10 + (*p - '0');
  }
  return number < kMaxVariations ? number : -1;
}

void OpenSection(Reader* r, char* content, int line) {
  Aircraft* aircraft = r->aircraft;
  r->anySection = true;
  // Cleared before any check, so each early return below leaves the section's keys ignored and not
  // added to the variation before it.
  r->current = -1;
  char* close = std::strchr(content, ']');
  if (close == nullptr) {
    // Without the bracket the end of the name is unknown, so the first six letters decide whether
    // a warning is worthwhile.
    bool fltsim = strncasecmp(text_lines::Trim(content + 1), "fltsim", 6) == 0;
    if (fltsim) Warn(aircraft, line, "section header lacks ']': %s, read past with its lines", content);
    return;
  }
  bool after = *text_lines::Trim(close + 1) != '\0';
  *close = '\0';
  char* name = text_lines::Trim(content + 1);
  bool fltsim = false;
  int number = VariationNumber(name, &fltsim);
  if (!fltsim) return;  // [General], [WEIGHT_AND_BALANCE], [fltsim] of a panel, ...
  if (number < 0) {
    Warn(aircraft, line,
         "[%s] is not read by the simulator, which looks for [fltsim.0], [fltsim.1], ... up to "
         "[fltsim.%d]: read past",
         name, kMaxVariations - 1);
    return;
  }
  // The first section of a number wins, and the keys of the repeated one are skipped along with
  // it.
  if (r->seen[number]) {
    Warn(aircraft, line, "[%s] given twice: the first (line %d) is read, this one is read past", name,
         aircraft->variations[number].line);
    return;
  }
  if (after) Warn(aircraft, line, "text after the section header [%s], read past", name);
  r->seen[number] = true;
  r->current = number;
  Variation& v = aircraft->variations[number];
  // Line numbers of 0 mean that title= and panel= have not been given yet; the folder starts as
  // "panel" and stays so unless a panel= line changes it.
  v = {};
  v.number = number;
  v.line = line;
  TextBuilder(v.folder, sizeof v.folder).Append("panel");
}

// panel=: the folder "panel." and the value, or "panel" for none.
void ReadPanelKey(Aircraft* aircraft, Variation& v, const char* value, int line) {
  // Recorded before the value is judged, so that an empty or refused panel= still counts as given
  // and a second one is reported as a repeat.
  v.panelLine = line;
  if (*value == '\0') return;
  // True for values such as ".." that consist of dots alone; "v1.2" passes.
  bool dotsOnly = std::strspn(value, ".") == std::strlen(value);
  bool plain = !dotsOnly && std::strpbrk(value, "\\/:*?\"<>|") == nullptr;
  // The cast keeps bytes above 0x7F from comparing as negative where char is signed, so names with
  // such characters pass and control characters do not.
  for (const char* p = value; plain && *p != '\0'; ++p) plain = static_cast<unsigned char>(*p) >= ' ';
  if (!plain || std::strlen(value) > size_t(kMaxValue)) {
    Warn(aircraft, line,
         "panel=%s of [fltsim.%d] does not name a folder of the aircraft (panel.NAME, NAME at most %d "
         "characters, no path): the variation has no panel",
         value, v.number, kMaxValue);
    // An empty folder marks a variation without a panel, and FindByFolder skips it.
    v.folder[0] = '\0';
    return;
  }
  TextBuilder(v.folder, sizeof v.folder).Format("panel.%s", value);
}

void ReadKey(Reader* r, char* content, int line) {
  Aircraft* aircraft = r->aircraft;
  char* equals = std::strchr(content, '=');
  if (r->current < 0) {
    if (!r->anySection) Warn(aircraft, line, "line before any [section], read past");
    return;
  }
  Variation& v = aircraft->variations[r->current];
  if (equals == nullptr) {
    Warn(aircraft, line, "not key=value in [fltsim.%d], read past: %s", v.number, content);
    return;
  }
  *equals = '\0';
  char* key = text_lines::Trim(content);
  char* value = text_lines::Trim(equals + 1);
  bool title = strcasecmp(key, "title") == 0;
  bool panel = strcasecmp(key, "panel") == 0;
  if (!title && !panel) return;  // sim=, model=, texture=, ...
  // A line number other than 0 means the key was already given in this section.
  int first = title ? v.titleLine : v.panelLine;
  if (first != 0) {
    Warn(aircraft, line, "%s= given twice in [fltsim.%d]: the first (line %d) is read, this one is read past", key,
         v.number, first);
    return;
  }
  if (panel) {
    ReadPanelKey(aircraft, v, value, line);
    return;
  }
  v.titleLine = line;
  if (!TextBuilder(v.title, sizeof v.title).Append(value)) {
    // Starts again from the front of the title and keeps kTitleSize - 1 characters, leaving room
    // for the NUL.
    TextBuilder(v.title, sizeof v.title).Format("%.*s", kTitleSize - 1, value);
    Warn(aircraft, line, "title= of [fltsim.%d] longer than %d characters: its first %d are kept", v.number,
         kTitleSize - 1, kTitleSize - 1);
  }
}

// Variations from fltsim.0 up to the first gap; those after it are named.
void KeepUpToGap(Reader* r) {
  Aircraft* aircraft = r->aircraft;
  // With 0, 1 and 3 seen, count stops at 2 and the loop below lists fltsim.3 as not read.
  int count = 0;
  while (count < kMaxVariations && r->seen[count]) ++count;
  aircraft->variationCount = count;
  char past[160];
  TextBuilder list(past, sizeof past);
  int firstLine = 0;
  for (int n = count; n < kMaxVariations; ++n) {
    if (!r->seen[n]) continue;
    // Sections may stand in any order in the file, so the lowest line is searched for and not
    // taken from the lowest number.
    if (firstLine == 0 || aircraft->variations[n].line < firstLine) firstLine = aircraft->variations[n].line;
    list.Format(" fltsim.%d", n);
  }
  // With count 0 there is no warning here, because Parse then fails with a message of its own.
  if (firstLine != 0 && count > 0)
    Warn(aircraft, firstLine,
         "there is no [fltsim.%d]: the simulator reads the variations up to the first gap, so these are not "
         "read:%s%s",
         count, past, list.Fitted() ? "" : " ...");
}

}  // namespace

// The text must end in a NUL. Both outputs are cleared first, and the warnings stay in aircraft
// even when the result is false.
bool Parse(const char* text, Aircraft* aircraft, Error* error) {
  *aircraft = {};
  *error = {};
  // Skips a UTF-8 byte order mark, which would otherwise keep a header on the first line from
  // starting with '['.
  if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
  Reader reader = {};
  reader.aircraft = aircraft;
  reader.current = -1;
  text_lines::LineReader lines = text_lines::ReadLines(text);
  char buffer[8192];  // descriptions run long
  bool tooLong = false;
  while (text_lines::NextLine(&lines, buffer, sizeof buffer, &tooLong)) {
    int line = lines.number;
    if (tooLong) {
      if (reader.current >= 0)
        Warn(aircraft, line, "line longer than %d characters in [fltsim.%d], read past", int(sizeof buffer) - 1,
             reader.current);
      continue;
    }
    CutComment(buffer);
    char* content = text_lines::Trim(buffer);
    if (*content == '\0') continue;
    if (*content == '[') OpenSection(&reader, content, line);
    else ReadKey(&reader, content, line);
  }
  // Must wait for the last line, since a later section may still fill a gap.
  KeepUpToGap(&reader);
  if (aircraft->variationCount == 0)
    return text_lines::Fail(error, 0, "no [fltsim.0]: the simulator lists no variation of this aircraft");
  return true;
}

int FindVariation(const Aircraft& aircraft, const char* wanted) {
  // A number names [fltsim.N]; one that names none may still be a title ("1").
  long long number = 0;
  // The number is tried first, so "1" finds [fltsim.1] even if another variation is titled "1";
  // when there is no such number the search falls through to the titles.
  if (text_lines::ParseInt(wanted, 0, kMaxVariations - 1, &number))
    for (int i = 0; i < aircraft.variationCount; ++i)
      if (aircraft.variations[i].number == int(number)) return i;
  // Variations without a title= line are left out, so an empty wanted text does not match them.
  for (int i = 0; i < aircraft.variationCount; ++i)
    if (aircraft.variations[i].titleLine != 0 && strcasecmp(aircraft.variations[i].title, wanted) == 0) return i;
  return -1;
}

// Several variations may share a folder: passing the last result plus 1 as from finds the next
// one, and a negative from starts at the beginning.
int FindByFolder(const Aircraft& aircraft, const char* folder, int from) {
  for (int i = from < 0 ? 0 : from; i < aircraft.variationCount; ++i)
    if (aircraft.variations[i].folder[0] != '\0' && strcasecmp(aircraft.variations[i].folder, folder) == 0) return i;
  return -1;
}

}  // namespace aircraft_file
