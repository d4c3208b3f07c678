#include "host/panel_files/panel_file.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "host/panel_files/text_lines.h"

namespace panel_file {
namespace {

using text_lines::NextField;
using text_lines::Fail;
using text_lines::ParseInt;

constexpr long long kMaxCoordinate = 16384;

// "Window" and two digits, as the simulator names its panel windows.
bool IsWindowSection(const char* name) {
  return strncasecmp(name, "Window", 6) == 0 && std::strlen(name) == 8 && name[6] >= '0' && name[6] <= '9' &&
         name[7] >= '0' && name[7] <= '9';
}

// "gauge" followed by one or more digits.
bool IsGaugeKey(const char* key) {
  if (strncasecmp(key, "gauge", 5) != 0 || key[5] == '\0') return false;
  for (const char* p = key + 5; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Cuts a trailing "//" comment.
void CutComment(char* line) {
  if (char* comment = std::strstr(line, "//")) *comment = '\0';
}

bool ParseGauge(char* value, int line, int window, Panel* panel, Error* error) {
  if (panel->placementCount == kMaxPlacements) return Fail(error, line, "too many gauges (at most 64)");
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

// "W,H" or "R,G,B": count whole numbers within range.
bool ParseList(char* value, int count, long long low, long long high, long long* out) {
  char* cursor = value;
  for (int i = 0; i < count; ++i) {
    char* field = NextField(&cursor, ',');
    if (field == nullptr || !ParseInt(field, low, high, &out[i])) return false;
  }
  return cursor == nullptr;
}

}  // namespace

bool Parse(const char* text, Panel* panel, Error* error) {
  *panel = {};
  *error = {};
  text_lines::LineReader reader = text_lines::ReadLines(text);
  char buffer[512];
  bool tooLong = false;
  int window = -1;       // current [WindowNN], -1 outside one
  bool inSection = false;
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
      inSection = true;
      window = -1;
      if (!IsWindowSection(name)) continue;
      for (int i = 0; i < panel->windowCount; ++i)
        if (strcasecmp(panel->windows[i].name, name) == 0) return Fail(error, line, "section given twice", name);
      if (panel->windowCount == kMaxWindows) return Fail(error, line, "too many windows (at most 8)");
      window = panel->windowCount++;
      Window& w = panel->windows[window];
      std::snprintf(w.name, sizeof w.name, "%s", name);
      w.background = kDefaultBackground;
      w.line = line;
      continue;
    }

    char* equals = std::strchr(content, '=');
    if (equals == nullptr) return Fail(error, line, "expected key=value or [Section]", content);
    *equals = '\0';
    char* key = text_lines::Trim(content);
    char* value = text_lines::Trim(equals + 1);
    if (*key == '\0') return Fail(error, line, "no key before '='");
    if (!inSection) return Fail(error, line, "line before any [Section]", key);
    if (window < 0) continue;  // another section ([Vcockpit01], [Views], ...): not drawn here

    if (IsGaugeKey(key)) {
      // The simulator keeps one gauge per key; a second would be lost.
      long long number = 0;
      if (!ParseInt(key + 5, 0, 9999, &number)) return Fail(error, line, "gauge key number out of range", key);
      for (int i = 0; i < panel->placementCount; ++i)
        if (panel->placements[i].window == window && panel->placements[i].key == int(number))
          return Fail(error, line, "gauge key given twice in this window", key);
      if (!ParseGauge(value, line, window, panel, error)) return false;
      panel->placements[panel->placementCount - 1].key = int(number);
      continue;
    }
    long long numbers[3];
    if (strcasecmp(key, "size_mm") == 0) {
      if (!ParseList(value, 2, 1, kMaxCoordinate, numbers))
        return Fail(error, line, "size_mm needs two positive whole numbers", value);
      panel->windows[window].width = int(numbers[0]);
      panel->windows[window].height = int(numbers[1]);
    } else if (strcasecmp(key, "background_color") == 0) {
      if (!ParseList(value, 3, 0, 255, numbers))
        return Fail(error, line, "background_color needs three numbers 0..255", value);
      panel->windows[window].background =
          0xFF000000u | uint32_t(numbers[0]) << 16 | uint32_t(numbers[1]) << 8 | uint32_t(numbers[2]);
    }
    // Other keys (position, visible, ident, ...) mean nothing to a bench.
  }
  if (panel->placementCount == 0) return Fail(error, 0, "no gauges placed in any [WindowNN] section");
  return true;
}

}  // namespace panel_file
