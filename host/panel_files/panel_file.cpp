#include "host/panel_files/panel_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "host/panel_files/text_lines.h"

namespace panel_file {
namespace {

using text_lines::Fail;
using text_lines::NextField;
using text_lines::ParseInt;

constexpr long long kMaxCoordinate = 16384;

// What the line being read belongs to.
enum class Section { None, Titles, Window, Vcockpit, Alias, Other };

// The section name's number after prefix ("Window" 2 digits, "Vcockpit" 1-2), or -1.
int SectionNumber(const char* name, const char* prefix, int minDigits) {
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
  if (strncasecmp(key, "gauge", 5) != 0 || key[5] == '\0') return false;
  for (const char* p = key + 5; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Keys of a window that place or change nothing in a picture: the
// simulator's window management, lighting and the other resolutions' files.
bool IsQuietWindowKey(const char* key) {
  static const char* const kKeys[] = {
      "position", "window_pos", "window_size", "window_size_ratio", "visible", "ident", "zorder",
      "sizeable", "nomenu", "nodefaultview", "hidden", "type", "render_3d_window", "child_3d",
      "alpha_blend", "no_luminous", "transparent", "windowed", "size_mm_1024", "file_1024",
      "file_800x600", "file_640x480", "file_1600x1200", "file_1280x1024", "file_1024_night",
      "file_night", "position_1024", "dependency", "always_visible"};
  for (const char* k : kKeys)
    if (strcasecmp(key, k) == 0) return true;
  return false;
}

// Cuts a trailing "//" comment.
void CutComment(char* line) {
  if (char* comment = std::strstr(line, "//")) *comment = '\0';
}

void Warn(Panel* panel, int line, const char* format, ...) {
  if (panel->warningCount == kMaxWarnings) {
    panel->warningsDropped += 1;
    return;
  }
  Warning& w = panel->warnings[panel->warningCount++];
  w.line = line;
  va_list args;
  va_start(args, format);
  std::vsnprintf(w.message, sizeof w.message, format, args);
  va_end(args);
}

bool ParseGauge(char* value, int line, int window, Panel* panel, Error* error) {
  if (panel->placementCount == kMaxPlacements) return Fail(error, line, "too many gauges (at most 1024)");
  Placement& p = panel->placements[panel->placementCount];
  p = {};
  p.window = window;
  p.line = line;
  char* cursor = value;
  char* name = NextField(&cursor, ',');
  char* bang = std::strchr(name, '!');
  if (bang == nullptr) return Fail(error, line, "expected Module!Gauge", name);
  *bang = '\0';
  char* module = text_lines::Trim(name);
  char* gauge = text_lines::Trim(bang + 1);
  if (*module == '\0') return Fail(error, line, "no module name before '!'");
  if (*gauge == '\0') return Fail(error, line, "no gauge name after '!'");
  if (!text_lines::CopyName(p.module, sizeof p.module, module) || !text_lines::CopyName(p.gauge, sizeof p.gauge, gauge))
    return Fail(error, line, "name longer than 63 characters");
  if (!text_lines::IsPlainFileName(p.module)) return Fail(error, line, "module name is not a plain file name", p.module);

  const char* what[] = {"x", "y", "width", "height"};
  int* fields[] = {&p.x, &p.y, &p.width, &p.height};
  int count = 0;
  for (char* field; (field = NextField(&cursor, ',')) != nullptr; ++count) {
    if (count == 4) return Fail(error, line, "too many fields (Module!Gauge, x, y[, width[, height]])");
    long long low = count < 2 ? -kMaxCoordinate : 1;
    long long number = 0;
    if (!ParseInt(field, low, kMaxCoordinate, &number)) {
      char message[64], detail[96];
      std::snprintf(message, sizeof message, "not a whole number from %lld to %lld", low, kMaxCoordinate);
      std::snprintf(detail, sizeof detail, "%s \"%s\"", what[count], field);
      return Fail(error, line, message, detail);
    }
    *fields[count] = int(number);
  }
  if (count < 2) return Fail(error, line, count == 0 ? "missing x and y" : "missing y");
  panel->placementCount += 1;
  return true;
}

// Between least and most whole numbers within range, comma-separated; the count read.
int ParseList(char* value, int least, int most, long long low, long long high, long long* out) {
  char* cursor = value;
  int count = 0;
  for (char* field; (field = NextField(&cursor, ',')) != nullptr; ++count)
    if (count == most || !ParseInt(field, low, high, &out[count])) return 0;
  return count >= least ? count : 0;
}

// A key of [WindowNN] or [VcockpitNN]; false with the fault.
bool ParseWindowKey(char* key, char* value, int line, int window, Panel* panel, Error* error) {
  Window& w = panel->windows[window];
  if (IsGaugeKey(key)) {
    // The simulator keeps one gauge per key; a second would be lost.
    long long number = 0;
    if (!ParseInt(key + 5, 0, 9999, &number)) return Fail(error, line, "gauge key number out of range", key);
    for (int i = 0; i < panel->placementCount; ++i)
      if (panel->placements[i].window == window && panel->placements[i].key == int(number))
        return Fail(error, line, "gauge key given twice in this window", key);
    if (!ParseGauge(value, line, window, panel, error)) return false;
    panel->placements[panel->placementCount - 1].key = int(number);
    return true;
  }
  long long numbers[3];
  bool pixelSize = strcasecmp(key, "pixel_size") == 0;
  if (pixelSize || strcasecmp(key, "size_mm") == 0) {
    // A VC's picture is its texture's pixel_size; its size_mm changes nothing here.
    if (w.vcockpit != pixelSize) return true;
    int count = ParseList(value, pixelSize ? 2 : 1, 2, 1, kMaxCoordinate, numbers);
    if (count == 0)
      return Fail(error, line, pixelSize ? "pixel_size needs two positive whole numbers"
                                         : "size_mm needs one or two positive whole numbers", value);
    w.width = int(numbers[0]);
    w.height = count == 2 ? int(numbers[1]) : 0;
  } else if (strcasecmp(key, "background_color") == 0) {
    if (ParseList(value, 3, 3, 0, 255, numbers) == 0)
      return Fail(error, line, "background_color needs three numbers 0..255", value);
    w.background = 0xFF000000u | uint32_t(numbers[0]) << 16 | uint32_t(numbers[1]) << 8 | uint32_t(numbers[2]);
  } else if (!w.vcockpit && strcasecmp(key, "file") == 0) {
    if (*value == '\0') return true;
    if (!text_lines::CopyName(w.file, sizeof w.file, value)) return Fail(error, line, "file name too long", value);
    if (std::strpbrk(w.file, "\\/:") != nullptr || std::strcmp(w.file, "..") == 0)
      return Fail(error, line, "the background is looked up in the panel folder: a file name, no path", value);
    w.fileLine = line;
  } else if (w.vcockpit && strcasecmp(key, "texture") == 0) {
    if (!text_lines::CopyName(w.texture, sizeof w.texture, value))
      return Fail(error, line, "texture name longer than 63 characters", value);
  } else if (!IsQuietWindowKey(key)) {
    Warn(panel, line, "unknown key \"%s\" in [%s], read past", key, w.name);
  }
  return true;
}

}  // namespace

bool Parse(const char* text, Panel* panel, Error* error) {
  *panel = {};
  *error = {};
  if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;  // a UTF-8 byte-order mark
  text_lines::LineReader reader = text_lines::ReadLines(text);
  char buffer[512];
  bool tooLong = false;
  Section section = Section::None;
  int window = -1;             // current [WindowNN] or [VcockpitNN]
  int windowNumber[kMaxPictures] = {};  // NN of each window section, -1 for a VC
  bool titled[kMaxTitles] = {};
  int vcockpits = 0;
  while (text_lines::NextLine(&reader, buffer, sizeof buffer, &tooLong)) {
    int line = reader.number;
    if (tooLong) return Fail(error, line, "line longer than 511 characters");
    CutComment(buffer);
    char* content = text_lines::Trim(buffer);
    if (*content == '\0' || *content == ';') continue;

    if (*content == '[') {
      char* close = std::strchr(content, ']');
      if (close == nullptr) return Fail(error, line, "section header lacks ']'");
      if (*text_lines::Trim(close + 1) != '\0') return Fail(error, line, "text after the section header");
      *close = '\0';
      char* name = text_lines::Trim(content + 1);
      window = -1;
      int windowNo = SectionNumber(name, "Window", 2);
      int vcNo = SectionNumber(name, "Vcockpit", 1);
      if (strcasecmp(name, "Window Titles") == 0) {
        section = Section::Titles;
      } else if (strcasecmp(name, "fltsim") == 0) {
        section = Section::Alias;
      } else if (windowNo >= 0 || vcNo >= 0) {
        char canonical[24];
        if (windowNo >= 0) std::snprintf(canonical, sizeof canonical, "Window%02d", windowNo);
        else std::snprintf(canonical, sizeof canonical, "Vcockpit%02d", vcNo);
        for (int i = 0; i < panel->windowCount; ++i)
          if (std::strcmp(panel->windows[i].name, canonical) == 0) return Fail(error, line, "section given twice", name);
        if (vcNo >= 0 && vcockpits++ == kMaxVcockpits) return Fail(error, line, "too many virtual cockpits (at most 16)");
        section = windowNo >= 0 ? Section::Window : Section::Vcockpit;
        window = panel->windowCount++;
        windowNumber[window] = windowNo;
        Window& w = panel->windows[window];
        std::snprintf(w.name, sizeof w.name, "%s", canonical);
        w.vcockpit = vcNo >= 0;
        w.background = kDefaultBackground;
        w.line = line;
      } else {
        section = Section::Other;  // [Default View], [Color], [Views], ...
      }
      continue;
    }

    char* equals = std::strchr(content, '=');
    if (equals == nullptr) return Fail(error, line, "expected key=value or [Section]", content);
    *equals = '\0';
    char* key = text_lines::Trim(content);
    char* value = text_lines::Trim(equals + 1);
    if (*key == '\0') return Fail(error, line, "no key before '='");
    switch (section) {
      case Section::None:
        return Fail(error, line, "line before any [Section]", key);
      case Section::Titles: {
        int number = SectionNumber(key, "Window", 2);
        if (number >= 0 && number < kMaxTitles) titled[number] = true;
        else Warn(panel, line, "not a window title (Window00..Window63): %s", key);
        break;
      }
      case Section::Alias:
        if (strcasecmp(key, "alias") == 0) {
          for (char* p = value; *p != '\0'; ++p)
            if (*p == '/') *p = '\\';
          if (*value == '\0' || value[0] == '\\' || std::strchr(value, ':') != nullptr)
            return Fail(error, line, "alias needs a folder relative to the aircraft folders", value);
          if (!text_lines::CopyName(panel->alias, sizeof panel->alias, value))
            return Fail(error, line, "alias longer than 127 characters");
          panel->aliasLine = line;
        }
        break;
      case Section::Window:
      case Section::Vcockpit:
        if (!ParseWindowKey(key, value, line, window, panel, error)) return false;
        break;
      case Section::Other:
        break;
    }
  }
  if (panel->alias[0] != '\0') return true;

  // Shown: the titled windows up to the first break in the numbering, and every VC.
  int shownUpTo = 0;
  while (shownUpTo < kMaxTitles && titled[shownUpTo]) ++shownUpTo;
  int index[kMaxPictures];
  int kept = 0;
  char hidden[120] = "";
  for (int i = 0; i < panel->windowCount; ++i) {
    int number = windowNumber[i];
    if (number < 0 || number < shownUpTo) {
      index[i] = kept;
      if (kept != i) panel->windows[kept] = panel->windows[i];
      kept += 1;
    } else {
      index[i] = -1;
      size_t used = std::strlen(hidden);
      if (used + 12 < sizeof hidden) std::snprintf(hidden + used, sizeof hidden - used, " %s", panel->windows[i].name);
    }
  }
  panel->windowCount = kept;
  if (hidden[0] != '\0')
    Warn(panel, 0, "windows without a title in [Window Titles] are not shown:%s", hidden);
  int placed = 0;
  for (int i = 0; i < panel->placementCount; ++i) {
    Placement& p = panel->placements[i];
    if (index[p.window] < 0) continue;
    p.window = index[p.window];
    if (placed != i) panel->placements[placed] = p;
    placed += 1;
  }
  panel->placementCount = placed;
  if (panel->placementCount == 0) return Fail(error, 0, "no gauges placed in any shown window");
  return true;
}

}  // namespace panel_file
