/*
 * Turns the text of a panel.cfg into a Panel: its windows, gauge placements, backgrounds and
 * warnings, keeping what the simulator would show. Parse hands each line to ReadLine, which routes
 * it by the section that the shared Reader is in, and the key handlers fill the Panel in file
 * order. Finish runs after the last line, because titles and gauge numbers can only be judged once
 * the whole text is seen. A fault that ends the reading goes to Error with false; a doubtful line
 * becomes a warning. The byte-level helpers report positions in a line, so a writer can find and
 * change the same bytes.
 */
#include "host/panel_files/panel_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "host/common/panel_constants.h"
#include "host/common/text_builder.h"
#include "host/common/text_lines.h"

namespace panel_file {
namespace {

using text_builder::TextBuilder;
using text_lines::Fail;
using text_lines::NextField;
using text_lines::ParseInt;

constexpr long long kMaxCoordinate = panel_constants::kMaxCoordinate;
// ParseGauge compares the reason with this text to tell a bad number, which it reports with the
// range of its place, from the other faults of ReadGaugeLine.
constexpr char kNotANumber[] = "not a whole number";
// Keeps the canonical key at nine characters or fewer ("gauge9999"), well within the 16 bytes
// ParseGaugeKey gives it.
constexpr int kMaxGaugeNumber = 9999;

// What the line being read belongs to.
enum class Section { None, Titles, Window, Vcockpit, Alias, Other };

// One reading of a file: where it is and what it has seen.
struct Reader {
  Panel* panel;
  Error* error;
  Section section;
  // An index into panel->windows, not the NN of the header. It stays -1 in a section that is read
  // past, and such a section must then be Other, so that no key handler uses the index.
  int window;                           // current [WindowNN] or [VcockpitNN], -1 for none
  int windowNumber[kMaxPictures];       // NN of each window section, -1 for a VC
  int titleLine[kMaxTitles];            // where WindowNN= is titled, 0 for none
  int vcockpits;
  char titles[kMaxTitles][kTitleSize];  // WindowNN='s values
  // A copy taken before comments and blanks are cut away, because spans and fingerprints have to
  // match the bytes of the file.
  const char* raw;                      // the line being read, as it is in the file
  size_t rawLength;
};

// The section name's number after prefix ("Window" 2 digits, "Vcockpit" 1-2), or -1.
int SectionNumber(const char* name, const char* prefix, int minDigits) {
  // With minDigits 2, "Window07" gives 7 and "Window7" gives -1; with minDigits 1, "Vcockpit1"
  // gives 1. "Window Titles" has more than two characters after the prefix and also gives -1.
  size_t n = std::strlen(prefix);
  if (strncasecmp(name, prefix, n) != 0) return -1;
  const char* digits = name + n;
  size_t count = std::strlen(digits);
  if (count < size_t(minDigits) || count > 2) return -1;
  int number = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
    number = number * 10 + (*p - '0');
  }
  return number;
}

// "gauge" followed by one or more digits.
bool IsGaugeKey(const char* key) {
  // key[5] may be read because the five letters before it have matched; a bare "gauge" ends there
  // and is no gauge key.
  if (strncasecmp(key, "gauge", 5) != 0 || key[5] == '\0') return false;
  for (const char* p = key + 5; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Keys of a window that place or change nothing in a picture: the
// simulator's window management, lighting and night or odd-sized art.
bool IsQuietWindowKey(const char* key) {
  static const char* const kKeys[] = {
      "position", "window_pos", "window_size", "window_size_ratio", "ident", "zorder",
      "sizeable", "nomenu", "nodefaultview", "hidden", "type", "render_3d_window", "child_3d",
      "alpha_blend", "no_luminous", "transparent", "windowed", "size_mm_1024",
      "file_800x600", "file_640x480", "file_1600x1200", "file_1280x1024", "file_1024_night",
      "file_night", "position_1024", "dependency", "always_visible"};
  for (const char* k : kKeys)
    if (strcasecmp(key, k) == 0) return true;
  return false;
}

// "file_" and a screen width: file_1024. 0 when key is not one.
int SizedFileWidth(const char* key) {
  long long width = 0;
  // The least width taken is 1, which leaves 0 free to mean that the key is not a sized file.
  if (strncasecmp(key, "file_", 5) != 0 || !ParseInt(key + 5, 1, kMaxCoordinate, &width)) return 0;
  return int(width);
}

// Cuts a trailing "//" comment.
void CutComment(char* line) {
  if (char* comment = std::strstr(line, "//")) *comment = '\0';
}

void WarnV(Panel* panel, int line, bool hidden, const char* format, va_list args) {
  // Once the list is full, warnings are only counted, with the hidden ones counted apart as well,
  // so a reader of the panel can still tell how many are missing.
  if (panel->warningCount == kMaxWarnings) {
    panel->warningsDropped += 1;
    panel->hiddenDropped += hidden ? 1 : 0;
    return;
  }
  Warning& w = panel->warnings[panel->warningCount++];
  w.line = line;
  w.hidden = hidden;
  // Built whole first: a line can quote a section name of 500 characters.
  char full[768];
  TextBuilder out(full, sizeof full);
  bool whole = out.FormatV(format, args);
  // One byte is kept for the terminator. A text that does not fit loses three more characters to
  // the dots, so with room for 100 characters it keeps 97 and "...".
  constexpr int kRoom = int(sizeof w.message) - 1;
  if (whole && out.Length() <= size_t(kRoom)) TextBuilder(w.message, sizeof w.message).Append(full);
  else TextBuilder(w.message, sizeof w.message).Format("%.*s...", kRoom - 3, full);
}

__attribute__((format(printf, 3, 4))) void Warn(Panel* panel, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WarnV(panel, line, false, format, args);
  va_end(args);
}

// A warning of gauge lines that the simulator does not show (read past, past
// a gap, in a window it never opens).
__attribute__((format(printf, 3, 4))) void WarnHidden(Panel* panel, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WarnV(panel, line, true, format, args);
  va_end(args);
}

// --- window keys -------------------------------------------------------------

// A gauge line the simulator would not place: one warning, and the line is
// read past, as the rest of the panel opens.
void SkipGaugeLine(Panel* panel, int line, const char* key, const char* why, const char* detail = nullptr) {
  if (detail != nullptr) Warn(panel, line, "%s: %s: %s: the line is read past", key, why, detail);
  else Warn(panel, line, "%s: %s: the line is read past", key, why);
}

// The bytes of span as text, a control character shown as \r, \t or \xNN.
void Visible(const char* line, Span span, char* out, size_t size) {
  TextBuilder text(out, size);
  for (int i = 0; i < span.length; ++i) {
    // Unsigned, since a plain char may be negative for bytes from 0x80 up, and those would then
    // pass the test for control characters. A vertical tab comes out as \x0B, while a letter in an
    // 8-bit encoding is left as it is.
    unsigned char c = static_cast<unsigned char>(line[span.begin + i]);
    if (c == '\r') text.Append("\\r");
    else if (c == '\t') text.Append("\\t");
    else if (c < 0x20 || c == 0x7F) text.Format("\\x%02X", c);
    else text.Format("%c", c);
  }
}

// Needs a byte for the terminator, so a 64-byte field takes 63 characters. On false nothing is
// written, and the caller's buffer keeps what it held.
bool CopySpan(char* out, size_t size, const char* line, Span span) {
  if (size_t(span.length) >= size) return false;
  std::memcpy(out, line + span.begin, size_t(span.length));
  out[span.length] = '\0';
  return true;
}

// Returns false only when there is no room for another gauge, which ends the whole reading. A
// faulty line is warned about and returns true without adding a placement, so a caller has to
// compare placementCount to know whether one was added.
bool ParseGauge(Reader* r, const char* key, int line) {
  Panel* panel = r->panel;
  Error* error = r->error;
  if (panel->placementCount == kMaxPlacements) return Fail(error, line, "too many gauges (at most 1024)");
  const char* raw = r->raw;
  GaugeLine fields;
  const char* why = nullptr;
  static const char* const what[] = {"x", "y", "width", "height"};
  // The position may be negative, as a gauge may start left of or above its window, but a width or
  // height that is written must be at least 1. Zero stays reserved for a size the line does not
  // give.
  auto low = [](int k) { return k < 2 ? -kMaxCoordinate : 1; };
  char shown[160];
  // A field that is not a number, or out of range: said with the range its place takes.
  auto notANumber = [&](int k, Span field) {
    // The closure returns true so that its callers can return it directly: the line is lost, the
    // reading goes on.
    char message[64], detail[200];
    Visible(raw, field, shown, sizeof shown);
    TextBuilder(message, sizeof message).Format("not a whole number from %lld to %lld", low(k), kMaxCoordinate);
    TextBuilder(detail, sizeof detail).Format("%s \"%s\"", what[k], shown);
    SkipGaugeLine(panel, line, key, message, detail);
    return true;
  };
  if (!ReadGaugeLine(raw, r->rawLength, &fields, &why)) {
    // numberCount is the count of numbers read before the bad one, which makes it the index of the
    // bad one. In "gauge00=A!B, 10, q" it is 1, so the warning names y.
    if (std::strcmp(why, kNotANumber) == 0) return notANumber(fields.numberCount, fields.fault);
    Visible(raw, fields.fault, shown, sizeof shown);
    SkipGaugeLine(panel, line, key, why, fields.fault.length > 0 ? shown : nullptr);
    return true;
  }
  // Zeroed first: a width or height missing from the line stays 0, which stands for the default.
  // The key is filled in later by ParseGaugeKey.
  Placement p = {};
  p.window = r->window;
  p.line = line;
  // Taken over the raw line, comment included, so that an edit anywhere in it shows as a different
  // line when it is to be written back.
  p.lineFingerprint = Fingerprint(raw, r->rawLength);
  if (!CopySpan(p.module, sizeof p.module, raw, fields.module) || !CopySpan(p.gauge, sizeof p.gauge, raw, fields.gauge)) {
    SkipGaugeLine(panel, line, key, "name longer than 63 characters");
    return true;
  }
  if (!text_lines::IsPlainFileName(p.module)) {
    SkipGaugeLine(panel, line, key, "module name is not a plain file name", p.module);
    return true;
  }
  int* numbers[] = {&p.x, &p.y, &p.width, &p.height};
  // ReadGaugeLine has only checked that these are signs and digits; the range is checked here. A
  // run of digits too long for the buffer gets the same warning as a number out of range.
  for (int k = 0; k < fields.numberCount; ++k) {
    char digits[32] = "";
    long long number = 0;
    if (!CopySpan(digits, sizeof digits, raw, fields.numbers[k]) || !ParseInt(digits, low(k), kMaxCoordinate, &number))
      return notANumber(k, fields.numbers[k]);
    *numbers[k] = int(number);
  }
  // numberCount is now the index of the first number left out: "A!B,10,20," has two, so the
  // warning names width. The flag is set only with two or more numbers and before the last place
  // is filled, so the index stays within the table.
  if (fields.trailingComma)
    Warn(panel, line, "empty last field (a trailing comma): %s takes its default", what[fields.numberCount]);
  // A failed CopySpan writes nothing, so the text is copied again, cut to what fits. The cut span
  // lies within the first one, which was at least kParameterSize long.
  if (fields.hasParameter && !CopySpan(p.parameter, sizeof p.parameter, raw, fields.parameter)) {
    CopySpan(p.parameter, sizeof p.parameter, raw, {fields.parameter.begin, kParameterSize - 1});
    Warn(panel, line, "the text after the height is longer than %d characters: kept cut", kParameterSize - 1);
  }
  // Added only after the last check, so a line that is read past leaves no half-filled placement
  // behind.
  panel->placements[panel->placementCount++] = p;
  return true;
}

// gaugeNN=: the simulator looks each key up by its number written with two
// digits at least, so "gauge1" is never read, and of a key given twice it
// takes the first.
bool ParseGaugeKey(Reader* r, const char* key, int line) {
  Panel* panel = r->panel;
  const char* name = panel->windows[r->window].name;
  long long number = 0;
  if (!ParseInt(key + 5, 0, kMaxGaugeNumber, &number)) {
    SkipGaugeLine(panel, line, key, "gauge key number out of range (gauge00 to gauge9999)");
    return true;
  }
  // Comparing the key with its own number written out catches wrong padding in both directions:
  // "gauge7" and "gauge007" both give "gauge07" and are read past, while "gauge123" matches
  // itself.
  char canonical[16];
  TextBuilder(canonical, sizeof canonical).Format("gauge%02d", int(number));
  if (strcasecmp(canonical, key) != 0) {
    WarnHidden(panel, line, "\"%s\" in [%s] is not read by the simulator, which looks for %s: read past", key, name,
         canonical);
    return true;
  }
  // Duplicates are looked for within the same window only; each window counts its gauges from
  // gauge00. KeepGaugesUpToGap relies on the numbers being unique here.
  for (int i = 0; i < panel->placementCount; ++i) {
    const Placement& other = panel->placements[i];
    if (other.window == r->window && other.key == int(number)) {
      WarnHidden(panel, line, "%s given twice in [%s]: the simulator takes the first (line %d), this one is read past",
           canonical, name, other.line);
      return true;
    }
  }
  // ParseGauge also returns true for a line it skipped, so only a grown count shows that there is
  // a placement to receive the key.
  int before = panel->placementCount;
  if (!ParseGauge(r, key, line)) return false;
  if (panel->placementCount > before) panel->placements[before].key = int(number);
  return true;
}

// Between least and most whole numbers within range, comma-separated; the
// count read, 0 on a fault. An empty last field is dropped, said in *trailing.
int ParseList(char* value, int least, int most, long long low, long long high, long long* out, bool* trailing) {
  char* cursor = value;
  int count = 0;
  *trailing = false;
  for (char* field; (field = NextField(&cursor, ',')) != nullptr; ++count) {
    // A null cursor means the field just taken was the last. So "640,480," gives 2 with trailing
    // set, while in "640,480,," the third field is not the last, and the list is refused as too
    // long.
    if (*field == '\0' && cursor == nullptr && count > 0) {
      *trailing = true;
      break;
    }
    if (count == most || !ParseInt(field, low, high, &out[count])) return 0;
  }
  return count >= least ? count : 0;
}

// A background's name: a file of the panel folder.
bool ParseFile(Reader* r, const char* value, int line, char* file, int* fileLine) {
  // An empty value is no fault and leaves file and fileLine untouched. The caller for sized files
  // checks the name afterwards to see whether one was given.
  if (*value == '\0') return true;
  if (!text_lines::CopyName(file, kFileSize, value)) return Fail(r->error, line, "file name too long", value);
  if (std::strpbrk(file, "\\/:") != nullptr || std::strcmp(file, "..") == 0)
    return Fail(r->error, line, "the background is looked up in the panel folder: a file name, no path", value);
  *fileLine = line;
  return true;
}

// A key of [WindowNN] or [VcockpitNN]; false with the fault.
bool ParseWindowKey(Reader* r, char* key, char* value, int line) {
  Panel* panel = r->panel;
  Window& w = panel->windows[r->window];
  if (IsGaugeKey(key)) return ParseGaugeKey(r, key, line);
  long long numbers[3];
  bool trailing = false;
  bool pixelSize = strcasecmp(key, "pixel_size") == 0;
  if (pixelSize || strcasecmp(key, "size_mm") == 0) {
    // A VC's picture is its texture's pixel_size; its size_mm changes nothing here.
    if (w.vcockpit != pixelSize) return true;
    // A window may give one number, a texture must give both. When only one is given, height
    // becomes 0 below.
    int count = ParseList(value, pixelSize ? 2 : 1, 2, 1, kMaxCoordinate, numbers, &trailing);
    if (count == 0)
      return Fail(r->error, line, pixelSize ? "pixel_size needs two positive whole numbers"
                                            : "size_mm needs one or two positive whole numbers", value);
    w.width = int(numbers[0]);
    w.height = count == 2 ? int(numbers[1]) : 0;
  } else if (strcasecmp(key, "background_color") == 0) {
    if (ParseList(value, 3, 3, 0, 255, numbers, &trailing) == 0)
      return Fail(r->error, line, "background_color needs three numbers 0..255", value);
    // The top byte is always 0xFF and the three numbers follow in order: "255,128,0" becomes
    // 0xFFFF8000.
    w.background = 0xFF000000u | uint32_t(numbers[0]) << 16 | uint32_t(numbers[1]) << 8 | uint32_t(numbers[2]);
  } else if (!w.vcockpit && strcasecmp(key, "file") == 0) {
    return ParseFile(r, value, line, w.file, &w.fileLine);
  } else if (int width = SizedFileWidth(key); !w.vcockpit && width > 0) {
    if (w.sizedCount == kMaxSizedFiles) {
      Warn(panel, line, "more than %d file_NNNN= keys in [%s]: %s read past", kMaxSizedFiles, w.name, key);
      return true;
    }
    // The slot past the last counted one is filled first and counted only if a name came out of
    // it. A key with an empty value thus uses up no slot, and clearing the slot removes what an
    // earlier try left there.
    SizedFile& sized = w.sized[w.sizedCount];
    sized = {};
    sized.screenWidth = width;
    if (!ParseFile(r, value, line, sized.name, &sized.line)) return false;
    if (sized.name[0] != '\0') w.sizedCount += 1;
  } else if (w.vcockpit && strcasecmp(key, "texture") == 0) {
    if (!text_lines::CopyName(w.texture, sizeof w.texture, value))
      return Fail(r->error, line, "texture name longer than 63 characters", value);
  } else if (strcasecmp(key, "visible") == 0) {
    // A pop-up that starts closed; a VC's texture is drawn whenever its view is.
    long long visible = 1;
    // Only a value that reads as 0 hides the window; one that is no number in range leaves it
    // shown. If the key is repeated, the last one decides.
    w.hidden = !w.vcockpit && ParseInt(value, 0, 1, &visible) && visible == 0;
  } else if (!IsQuietWindowKey(key)) {
    Warn(panel, line, "unknown key \"%s\" in [%s], read past", key, w.name);
  }
  if (trailing) Warn(panel, line, "empty last field (a trailing comma) of %s, read past", key);
  return true;
}

// --- sections ------------------------------------------------------------------

// A [WindowNN] or [VcockpitNN] section; one given twice is read past after
// the first, as the simulator reads the first.
bool OpenWindow(Reader* r, const char* name, int windowNo, int vcNo, int line) {
  Panel* panel = r->panel;
  char canonical[24];
  // The name is rebuilt from the number, so that [vcockpit1] and [Vcockpit01] count as the same
  // section and an exact comparison is enough below.
  if (windowNo >= 0) TextBuilder(canonical, sizeof canonical).Format("Window%02d", windowNo);
  else TextBuilder(canonical, sizeof canonical).Format("Vcockpit%02d", vcNo);
  for (int i = 0; i < panel->windowCount; ++i)
    if (std::strcmp(panel->windows[i].name, canonical) == 0) {
      WarnHidden(panel, line, "[%s] given twice: the simulator reads the first (line %d), this one is read past", name,
           panel->windows[i].line);
      r->section = Section::Other;
      return true;
    }
  // Tested after the search for duplicates, so a repeated header does not use up the allowance.
  if (vcNo >= 0 && r->vcockpits++ == kMaxVcockpits)
    return Fail(r->error, line, "too many virtual cockpits (at most 16)");
  r->section = windowNo >= 0 ? Section::Window : Section::Vcockpit;
  // No bound is tested here. Names are distinct by now, so at most 100 WindowNN sections and
  // kMaxVcockpits cockpits get this far, and kMaxPictures has to cover that sum.
  r->window = panel->windowCount++;
  r->windowNumber[r->window] = windowNo;
  Window& w = panel->windows[r->window];
  TextBuilder(w.name, sizeof w.name).Append(canonical);
  w.vcockpit = vcNo >= 0;
  w.background = kDefaultBackground;
  w.line = line;
  return true;
}

bool OpenSection(Reader* r, char* content, int line) {
  char* close = std::strchr(content, ']');
  if (close == nullptr) return Fail(r->error, line, "section header lacks ']'");
  // A "//" comment after the bracket has been cut before this point, so "[Window00] // main" is
  // accepted. Other text there ends the reading.
  if (char* rest = text_lines::Trim(close + 1); *rest != '\0') {
    char shown[96];
    Visible(rest, {0, int(std::strlen(rest))}, shown, sizeof shown);
    char detail[112];
    TextBuilder(detail, sizeof detail).Format("\"%s\"", shown);
    return Fail(r->error, line, "text after the section header", detail);
  }
  *close = '\0';
  char* name = text_lines::Trim(content + 1);
  // Cleared for each header, so that a section which is not a window cannot add to the one before
  // it.
  r->window = -1;
  int windowNo = SectionNumber(name, "Window", 2);
  int vcNo = SectionNumber(name, "Vcockpit", 1);
  if (strcasecmp(name, "Window Titles") == 0) {
    r->section = Section::Titles;
  } else if (strcasecmp(name, "fltsim") == 0) {
    r->section = Section::Alias;
  } else if (windowNo >= 0 || vcNo >= 0) {
    return OpenWindow(r, name, windowNo, vcNo, line);
  } else {
    // [Window1], [Window100], [Window 01]: meant as windows, never read as one.
    if (strncasecmp(name, "window", 6) == 0)
      WarnHidden(r->panel, line, "[%s] is not read by the simulator, whose windows are Window00 to Window99: read past",
           name);
    r->section = Section::Other;  // [Default View], [Color], [Views], ...
  }
  return true;
}

void ReadTitle(Reader* r, const char* key, const char* value, int line) {
  int number = SectionNumber(key, "Window", 2);
  if (number >= 0 && number < kMaxTitles) {
    // The first title for a number wins. The line number also marks the title as given, so one
    // with an empty value still counts and leaves no gap in the numbering.
    if (r->titleLine[number] == 0) {
      r->titleLine[number] = line;
      TextBuilder title(r->titles[number], kTitleSize);
      // Four characters are held back: three for the dots and one for the terminator.
      if (!title.Append(value)) title.Format("%.*s...", kTitleSize - 4, value);
    }
  } else {
    Warn(r->panel, line, "not a window title (Window00..Window63): %s", key);
  }
}

bool ReadAlias(Reader* r, const char* key, char* value, int line) {
  if (strcasecmp(key, "alias") != 0) return true;
  // Slashes are turned round before the checks, so "/folder" is refused as an absolute path just
  // as "\folder" is.
  for (char* p = value; *p != '\0'; ++p)
    if (*p == '/') *p = '\\';
  if (*value == '\0' || value[0] == '\\' || std::strchr(value, ':') != nullptr)
    return Fail(r->error, line, "alias needs a folder relative to the aircraft folders", value);
  if (!text_lines::CopyName(r->panel->alias, sizeof r->panel->alias, value))
    return Fail(r->error, line, "alias longer than 127 characters");
  r->panel->aliasLine = line;
  return true;
}

// One line of the file; false with the fault.
bool ReadLine(Reader* r, char* content, int line) {
  if (*content == '[') return OpenSection(r, content, line);
  // Split at the first '=', so a value may hold more of them. This test comes before the section
  // is looked at: a line without '=' ends the reading even in a section that is otherwise ignored.
  char* equals = std::strchr(content, '=');
  if (equals == nullptr) return Fail(r->error, line, "expected key=value or [Section]", content);
  *equals = '\0';
  char* key = text_lines::Trim(content);
  char* value = text_lines::Trim(equals + 1);
  if (*key == '\0') return Fail(r->error, line, "no key before '='");
  switch (r->section) {
    case Section::None: return Fail(r->error, line, "line before any [Section]", key);
    case Section::Titles: ReadTitle(r, key, value, line); return true;
    case Section::Alias: return ReadAlias(r, key, value, line);
    case Section::Window:
    case Section::Vcockpit: return ParseWindowKey(r, key, value, line);
    case Section::Other: return true;
  }
  return true;
}

// --- what is shown ---------------------------------------------------------------

// The titled windows up to the first gap in the titles' numbering, and every
// VC; the others dropped with the reason. index[i]: where window i went, -1.
void KeepShownWindows(Reader* r, int* index) {
  Panel* panel = r->panel;
  // Ends as the number of the first missing title. With Window00, Window01 and Window03 titled it
  // is 2, so window 03 is dropped although it has a title.
  int shownUpTo = 0;
  while (shownUpTo < kMaxTitles && r->titleLine[shownUpTo] != 0) ++shownUpTo;
  char untitled[120], pastGap[120];
  TextBuilder untitledList(untitled, sizeof untitled), pastGapList(pastGap, sizeof pastGap);
  int pastGapLine = 0;
  int kept = 0;
  for (int i = 0; i < panel->windowCount; ++i) {
    int number = r->windowNumber[i];
    if (number < 0 || number < shownUpTo) {
      if (number >= 0) TextBuilder(panel->windows[i].title, kTitleSize).Append(r->titles[number]);
      index[i] = kept;
      // The list is closed up in place. kept never passes i, so no window is overwritten before it
      // has been looked at.
      if (kept != i) panel->windows[kept] = panel->windows[i];
      kept += 1;
      continue;
    }
    index[i] = -1;
    // Section numbers run to 99 but titles only to kMaxTitles, so the bound has to be tested
    // before the array is read.
    bool titled = number < kMaxTitles && r->titleLine[number] != 0;
    (titled ? pastGapList : untitledList).Format(" %s", panel->windows[i].name);
    // The warning points at the earliest line in the file that titles a window past the gap.
    if (titled && (pastGapLine == 0 || r->titleLine[number] < pastGapLine)) pastGapLine = r->titleLine[number];
  }
  panel->windowCount = kept;
  if (untitled[0] != '\0')
    WarnHidden(panel, 0, "windows without a title in [Window Titles] are not shown:%s%s", untitled,
         untitledList.Fitted() ? "" : " ...");
  if (pastGap[0] != '\0')
    WarnHidden(panel, pastGapLine,
         "[Window Titles] has no Window%02d: the simulator reads titles up to the first gap, so these are not "
         "shown:%s%s",
         shownUpTo, pastGap, pastGapList.Fitted() ? "" : " ...");
}

// A window's gauges from gauge00 up to the first gap in their numbers, in
// the order of their numbers, as the simulator reads them; those past the
// gap get window -1, with one warning.
void KeepGaugesUpToGap(Panel* panel, int window) {
  // Takes the window's placements to be one unbroken run. That holds because a repeated section is
  // read past in OpenWindow, so a window's gauges all come from one stretch of the file.
  int first = 0;
  while (first < panel->placementCount && panel->placements[first].window != window) ++first;
  int end = first;
  while (end < panel->placementCount && panel->placements[end].window == window) ++end;
  int next = first;
  // Each turn brings the gauge numbered wanted to position next. Keys 2, 0, 1, 5 become 0, 1, 2,
  // 5; then no 3 is found and the loop stops with next at the 5, which is reported as gauge05 not
  // shown for want of gauge03.
  for (int wanted = 0; next < end; ++wanted, ++next) {
    int found = next;
    while (found < end && panel->placements[found].key != wanted) ++found;
    if (found == end) break;
    if (found != next) {
      Placement moved = panel->placements[found];
      panel->placements[found] = panel->placements[next];
      panel->placements[next] = moved;
    }
  }
  // Also the way out for a window without gauges, where first and end are equal.
  if (next == end) return;
  int lowest = next;
  for (int i = next; i < end; ++i) {
    if (panel->placements[i].key < panel->placements[lowest].key) lowest = i;
    panel->placements[i].window = -1;
  }
  const Placement& gap = panel->placements[lowest];
  char more[32] = "";
  if (end - next > 1) TextBuilder(more, sizeof more).Format(" and %d more", end - next - 1);
  WarnHidden(panel, gap.line,
       "[%s] has no gauge%02d: the simulator reads a window's gauges up to the first gap in their numbers, so "
       "gauge%02d%s %s not shown",
       panel->windows[window].name, next - first, gap.key, more, end - next > 1 ? "are" : "is");
}

// The order matters: windows are dropped and renumbered first, then placements are moved to the
// new numbers, then gaps are judged per window, and the placements marked -1 are removed last.
bool Finish(Reader* r) {
  Panel* panel = r->panel;
  int index[kMaxPictures];
  KeepShownWindows(r, index);
  // Placements follow their windows; those of dropped windows go.
  for (int i = 0; i < panel->placementCount; ++i) {
    Placement& p = panel->placements[i];
    // Each placement was read inside an open window, so its old index is valid here. The new one
    // is -1 if that window was dropped.
    p.window = index[p.window];
  }
  for (int w = 0; w < panel->windowCount; ++w) KeepGaugesUpToGap(panel, w);
  int placed = 0;
  for (int i = 0; i < panel->placementCount; ++i) {
    if (panel->placements[i].window < 0) continue;
    if (placed != i) panel->placements[placed] = panel->placements[i];
    placed += 1;
  }
  panel->placementCount = placed;
  if (panel->placementCount == 0) return Fail(r->error, 0, "no gauges placed in any shown window");
  return true;
}

}  // namespace

// On false the panel may be partly filled and error says why. Both are cleared first, which the
// counts and the empty names elsewhere depend on.
bool Parse(const char* text, Panel* panel, Error* error) {
  *panel = {};
  *error = {};
  const char* whole = text;
  if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;  // a UTF-8 byte-order mark
  text_lines::LineReader lines = text_lines::ReadLines(text);
  Reader reader = {};
  reader.panel = panel;
  reader.error = error;
  reader.section = Section::None;
  reader.window = -1;
  // Taken from the very first byte, byte-order mark included, so it stands for the text as it was
  // handed in.
  panel->textFingerprint = Fingerprint(whole, std::strlen(whole));
  char buffer[512], raw[512];
  bool tooLong = false;
  while (text_lines::NextLine(&lines, buffer, sizeof buffer, &tooLong)) {
    int line = lines.number;
    if (tooLong) return Fail(error, line, "line longer than 511 characters");
    reader.rawLength = std::strlen(buffer);
    // The copy has to come before CutComment and Trim, which work on buffer. Both arrays have the
    // same size, so the terminator fits too.
    std::memcpy(raw, buffer, reader.rawLength + 1);
    reader.raw = raw;
    CutComment(buffer);
    char* content = text_lines::Trim(buffer);
    if (*content == '\0' || *content == ';') continue;
    if (!ReadLine(&reader, content, line)) return false;
  }
  // With an alias Finish is not run: windows and placements stay as read, unfiltered, and having
  // no gauges is no fault.
  if (panel->alias[0] != '\0') return true;
  return Finish(&reader);
}

// Gives the order in which to try backgrounds: the best sized file for the screen, then the plain
// file, then the other sizes from the largest down. For a screen of 1280 with sizes 640, 1024 and
// 1600 that is file_1024, file, file_1600, file_640. out needs room for kMaxSizedFiles + 1
// entries.
int BackgroundCandidates(const Window& window, int screenWidth, Candidate* out) {
  int count = 0;
  bool taken[kMaxSizedFiles] = {};
  auto add = [&](const char* name, int width, int line) {
    Candidate& c = out[count++];
    c.name = name;
    c.line = line;
    if (width == 0) TextBuilder(c.key, sizeof c.key).Append("file");
    else TextBuilder(c.key, sizeof c.key).Format("file_%d", width);
  };
  // The largest file_NNNN the screen reaches.
  int best = -1;
  for (int i = 0; i < window.sizedCount; ++i) {
    const SizedFile& s = window.sized[i];
    // The strict comparison lets the first of two equal widths win.
    if (s.screenWidth <= screenWidth && (best < 0 || s.screenWidth > window.sized[best].screenWidth)) best = i;
  }
  if (best >= 0) {
    add(window.sized[best].name, window.sized[best].screenWidth, window.sized[best].line);
    taken[best] = true;
  }
  if (window.file[0] != '\0') add(window.file, 0, window.fileLine);
  for (;;) {
    int next = -1;
    for (int i = 0; i < window.sizedCount; ++i)
      if (!taken[i] && (next < 0 || window.sized[i].screenWidth > window.sized[next].screenWidth)) next = i;
    if (next < 0) break;
    taken[next] = true;
    add(window.sized[next].name, window.sized[next].screenWidth, window.sized[next].line);
  }
  return count;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A span of nothing but blanks comes back with length 0 at end, so its position can still be used.
Span Trimmed(const char* line, int begin, int end) {
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  return {begin, end - begin};
}

// Where the next ',' is in [at, end), or end.
int NextComma(const char* line, int at, int end) {
  // at must not be past end. Callers pass the position after a comma found before end, so it is at
  // most end, and the length is then 0.
  const void* comma = std::memchr(line + at, ',', size_t(end - at));
  return comma != nullptr ? int(static_cast<const char*>(comma) - line) : end;
}

// A field that is a whole number: the white space strtoll skips (\v, \f,
// \r, and blanks after them) may stand before it; its span is the sign and
// digits.
bool NumberIn(const char* line, Span field, Span* number) {
  // The loop below excludes a zero byte by name, because strchr would find the terminator of its
  // own list and skip it. The skipped white space stays out of the span, so a vertical tab before
  // "-12" gives just "-12".
  int at = field.begin, end = field.begin + field.length;
  while (at < end && std::strchr(" \t\v\f\r", line[at]) != nullptr && line[at] != '\0') ++at;
  int start = at;
  if (at < end && line[at] == '-') ++at;
  int digits = at;
  while (at < end && line[at] >= '0' && line[at] <= '9') ++at;
  // Refuses a field without digits, such as "-", and one with anything after them, such as "12px".
  if (at == digits || at != end) return false;
  *number = {start, end - start};
  return true;
}

}  // namespace

// Works on length bytes without needing a terminator, and gives its results as offsets into line.
// On false, numberCount and the spans found so far remain set, and ParseGauge uses them for its
// warning.
bool ReadGaugeLine(const char* line, size_t length, GaugeLine* out, const char** why) {
  *out = {};
  out->fault = {0, 0};
  auto fail = [&](const char* message, Span field = {0, 0}) {
    *why = message;
    out->fault = field;
    return false;
  };
  // Keeps each offset well within an int before length is converted.
  if (length > 0x7FFF) return fail("line too long");
  int n = int(length);
  const void* equals = std::memchr(line, '=', length);
  if (equals == nullptr) return fail("expected key=value");
  int value = int(static_cast<const char*>(equals) - line) + 1;
  out->key = Trimmed(line, 0, value - 1);
  int end = n;
  // Looked for only after the '=', and its start bounds all the fields, so a comma or '!' in a
  // comment is not taken for part of the values.
  for (int i = value; i + 1 < n; ++i)
    if (line[i] == '/' && line[i + 1] == '/') {
      end = i;
      break;
    }
  out->valuesEnd = end;
  int comma = NextComma(line, value, end);
  Span name = Trimmed(line, value, comma);
  const void* bang = std::memchr(line + name.begin, '!', size_t(name.length));
  // Without a '!' the whole name is the module, and the gauge is an empty span right behind it.
  // With one, the first '!' divides, and later ones belong to the gauge's name.
  if (bang == nullptr) {
    out->moduleOnly = true;
    out->module = name;
    out->gauge = {name.begin + name.length, 0};
    if (name.length == 0) return fail("no module name");
  } else {
    int at = int(static_cast<const char*>(bang) - line);
    out->module = Trimmed(line, name.begin, at);
    out->gauge = Trimmed(line, at + 1, name.begin + name.length);
    if (out->module.length == 0) return fail("no module name before '!'");
    if (out->gauge.length == 0) return fail("no gauge name after '!'");
  }
  // comma equal to end means that the last field has been taken.
  while (comma < end) {
    int start = comma + 1;
    if (out->numberCount == kMaxNumbers) {
      // The gauge's parameter: the rest of the values, commas and all.
      out->hasParameter = true;
      out->parameter = Trimmed(line, start, end);
      break;
    }
    comma = NextComma(line, start, end);
    Span field = Trimmed(line, start, comma);
    // An empty last field is a trailing comma only once x and y are there: "A!B,10," leaves the
    // flag off and ends as "missing y". An empty field in the middle falls through to NumberIn and
    // is refused.
    if (field.length == 0 && comma == end) {
      out->trailingComma = out->numberCount >= 2;
      break;
    }
    Span number;
    if (!NumberIn(line, field, &number)) return fail(kNotANumber, field);
    out->numbers[out->numberCount++] = number;
  }
  if (out->numberCount < 2) return fail(out->numberCount == 0 ? "missing x and y" : "missing y");
  return true;
}

uint64_t Fingerprint(const char* bytes, size_t length) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  // The cast keeps bytes from 0x80 up from being sign-extended, which would change the hash where
  // char is signed. Fingerprints are compared with each other, so both sides must be made by this
  // function.
  for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  return hash;
}

// A text without '!' goes to gauge and leaves module empty, unlike ReadGaugeLine, which takes a
// lone name for the module.
bool SplitGaugeName(const char* text, char* module, size_t moduleSize, char* gauge, size_t gaugeSize) {
  const char* bang = std::strchr(text, '!');
  if (bang == nullptr) {
    TextBuilder(module, moduleSize).Append("");
    return TextBuilder(gauge, gaugeSize).Append(text);
  }
  bool whole = TextBuilder(module, moduleSize).Format("%.*s", int(bang - text), text);
  // The gauge is written before whole is looked at, so both buffers are filled even when the
  // module did not fit.
  return TextBuilder(gauge, gaugeSize).Append(bang + 1) && whole;
}

// True means the line is a section header of some kind; name is left empty unless it is a window
// or cockpit. A caller following sections can thus see where one ends, even at a header it does
// not know.
bool WindowSection(const char* header, size_t length, char* name, size_t size) {
  const char* close = static_cast<const char*>(std::memchr(header, ']', length));
  if (length == 0 || header[0] != '[' || close == nullptr) return false;
  name[0] = '\0';
  char inside[24];
  Span span = Trimmed(header, 1, int(close - header));
  // The longest name that can match is "Vcockpit" with two digits, ten characters, so one too long
  // for the buffer is certainly another section.
  if (size_t(span.length) >= sizeof inside) return true;
  std::memcpy(inside, header + span.begin, size_t(span.length));
  inside[span.length] = '\0';
  // Uses the same number rule and the same canonical form as OpenWindow, so "[vcockpit1]" gives
  // "Vcockpit01" and can be compared with Window::name.
  int windowNo = SectionNumber(inside, "Window", 2);
  int vcNo = SectionNumber(inside, "Vcockpit", 1);
  if (windowNo >= 0) TextBuilder(name, size).Format("Window%02d", windowNo);
  else if (vcNo >= 0) TextBuilder(name, size).Format("Vcockpit%02d", vcNo);
  return true;
}

// The '!' is written only between two names that are there, so a text split by SplitGaugeName
// without one is joined back to the same text.
bool JoinGaugeName(const char* module, const char* gauge, char* out, size_t size) {
  if (module[0] == '\0') return TextBuilder(out, size).Append(gauge);
  if (gauge[0] == '\0') return TextBuilder(out, size).Append(module);
  return TextBuilder(out, size).Format("%s!%s", module, gauge);
}

}  // namespace panel_file
