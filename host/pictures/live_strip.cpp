/*
 * Turns typed characters and clicks into calls on the owner's hooks, and paints the strip from
 * what those hooks report. Variables and events are not stored here: Draw asks for them afresh
 * each time. Key and Click paint nothing; they answer with an Action for the caller to carry out.
 * While an entry is open, characters go to EntryKey instead of the command keys. Click and Draw
 * share the row and toggle constants, so what is painted and what can be clicked stay aligned.
 */
#include "host/pictures/live_strip.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/panel_constants.h"
#include "host/pictures/text.h"

namespace live_strip {

namespace {

constexpr uint32_t kBackground = 0xFF20242Au;
constexpr uint32_t kText = 0xFFE8E8E8u;
constexpr uint32_t kDim = 0xFF9AA4AEu;
constexpr uint32_t kAccent = 0xFFFFC040u;
constexpr uint32_t kBoxOff = 0xFF404852u;
constexpr uint32_t kBoxOn = 0xFF38A048u;
constexpr double kTextHeight = 13.0;
constexpr int kEventRowHeight = 15;
// 96 + 26 * 17 + 10 = 548, below the last possible row, so the event list stays put however many
// variables there are.
constexpr int kEventHeader = kVariableTop + kMaxRows * kRowHeight + 10;

// Clips without moving the far edge: y = -5 with h = 20 paints rows 0 to 14.
void Fill(raster::Surface* s, int x, int y, int w, int h, uint32_t colour) {
  for (int row = y < 0 ? 0 : y; row < y + h && row < s->height; ++row)
    for (int col = x < 0 ? 0 : x; col < x + w && col < s->width; ++col) s->pixels[row * s->width + col] = colour;
}

void Say(Strip* strip, const char* message) { std::snprintf(strip->status, sizeof strip->status, "%s", message); }

// The letters a to f serve hex ids and the e of an exponent; without n and i, nan and inf cannot
// be typed.
bool EntryCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X' ||
         c == '.' || c == '-' || c == '+' || c == ' ';
}

// "ID VALUE": the id decimal or 0x.., the value a finite number.
bool ParseEntry(const char* entry, uint32_t* id, double* value) {
  const char* p = entry;
  while (*p == ' ') ++p;
  // strtoul would take a sign and wrap -1 round to a huge id, so a digit has to come first.
  if (*p < '0' || *p > '9') return false;
  char* end = nullptr;
  // strtoul sets errno on overflow but does not clear it on success.
  errno = 0;
  unsigned long parsed = std::strtoul(p, &end, 0);
  if (errno != 0 || end == p || *end != ' ' || parsed > 0xFFFFFFFFul) return false;
  p = end;
  while (*p == ' ') ++p;
  if (*p == '\0') return false;
  double number = std::strtod(p, &end);
  // strtod turns too large a number, such as 1e999, into infinity, which is refused here.
  if (end == p || !std::isfinite(number)) return false;
  while (*end == ' ') ++end;
  if (*end != '\0') return false;
  *id = uint32_t(parsed);
  *value = number;
  return true;
}

void OpenEntry(Strip* strip, const char* start) {
  strip->editing = true;
  // Replaces text left from an earlier entry; Click passes an id and a space, so only the value
  // remains to be typed.
  std::snprintf(strip->entry, sizeof strip->entry, "%s", start);
  Say(strip, "type ID VALUE, Enter sets it, Escape cancels");
}

Action EntryKey(Strip* strip, char c) {
  size_t length = std::strlen(strip->entry);
  if (c == 27) {
    strip->editing = false;
    Say(strip, "");
  } else if (c == 8) {
    if (length > 0) strip->entry[length - 1] = '\0';
  } else if (c == 13) {
    uint32_t id = 0;
    double value = 0;
    if (!ParseEntry(strip->entry, &id, &value)) {
      Say(strip, "not ID VALUE (e.g. 769 1): fix it, or Escape");
      return Action::Redraw;
    }
    strip->hooks->setVariable(strip->context, id, value);
    strip->editing = false;
    char message[96];
    std::snprintf(message, sizeof message, "set %u %.9g", id, value);
    Say(strip, message);
  } else if (EntryCharacter(c) && length + 1 < sizeof strip->entry) {
    // The 48 bytes hold at most 47 characters and the terminator.
    strip->entry[length] = c;
    strip->entry[length + 1] = '\0';
  } else {
    return Action::None;
  }
  return Action::Redraw;
}

}  // namespace

// The zeroed strip is running, with no overlay and no open entry. The hooks are kept by pointer
// and have to outlive it.
Strip Make(const Hooks* hooks, void* context, int left, int height) {
  Strip strip = {};
  strip.hooks = hooks;
  strip.context = context;
  strip.left = left;
  strip.height = height;
  return strip;
}

Action Key(Strip* strip, char c) {
  // Comes first because a space in an entry separates id from value and must not pause the run.
  if (strip->editing) return EntryKey(strip, c);
  switch (c) {
    case ' ':
      strip->paused = !strip->paused;
      strip->hooks->runState(strip->context, strip->paused);
      Say(strip, strip->paused ? "paused" : "running");
      return Action::Redraw;
    case 'n':
    case 'N':
      // Called only on the change to paused, so pressing N again just steps.
      if (!strip->paused) strip->hooks->runState(strip->context, true);
      strip->paused = true;
      Say(strip, "one cycle");
      return Action::Step;
    case 'o':
    case 'O':
      strip->overlay = !strip->overlay;
      return Action::Redraw;
    case 's':
    case 'S': {
      // 16 bytes shorter than status, which leaves room for "wrote ". The text is shown on failure
      // too, so the hook has to fill it either way.
      char result[sizeof strip->status - 16];
      bool ok = strip->hooks->snapshot(strip->context, result, sizeof result);
      std::snprintf(strip->status, sizeof strip->status, "%s%s", ok ? "wrote " : "", result);
      return Action::Redraw;
    }
    case 'v':
    case 'V':
      OpenEntry(strip, "");
      return Action::Redraw;
  }
  return Action::None;
}

Action Click(Strip* strip, int x, int y) {
  int row = (y - kVariableTop) / kRowHeight;
  // Division truncates towards zero, so y = 90 also gives row 0; the test on y itself turns it
  // away.
  if (y < kVariableTop || row >= kMaxRows || row >= strip->hooks->variableCount(strip->context)) return Action::None;
  uint32_t id = 0;
  double value = 0;
  strip->hooks->variableAt(strip->context, row, &id, &value);
  int column = x - strip->left;
  // Only exact 0 and 1 have a box, as in Draw; with another value the same columns open an entry.
  if ((value == 0.0 || value == 1.0) && column >= kToggleLeft && column < kToggleLeft + kToggleWidth) {
    strip->hooks->setVariable(strip->context, id, value == 0.0 ? 1.0 : 0.0);
    char message[64];
    std::snprintf(message, sizeof message, "set %u %d", id, value == 0.0 ? 1 : 0);
    Say(strip, message);
    strip->editing = false;
    return Action::Redraw;
  }
  char start[24];
  std::snprintf(start, sizeof start, "%u ", id);
  OpenEntry(strip, start);
  return Action::Redraw;
}

void Draw(Strip* strip, raster::Surface* window) {
  const int x = strip->left;
  Fill(window, x, 0, kWidth, strip->height, kBackground);
  char state[40];
  std::snprintf(state, sizeof state, "RUNNING, %d cycles a second", panel_constants::kCyclesPerSecond);
  text::Draw(window, x + 8, 6, strip->paused ? "PAUSED" : state, kAccent, 15.0);
  text::Draw(window, x + 8, 26, "space run/pause   N one cycle   O mouse areas", kDim, kTextHeight);
  text::Draw(window, x + 8, 42, "S snapshot   V set a variable", kDim, kTextHeight);
  if (strip->editing) {
    char line[80];
    std::snprintf(line, sizeof line, "set: %s_", strip->entry);
    Fill(window, x + 4, 58, kWidth - 8, 18, kBoxOff);
    text::Draw(window, x + 8, 60, line, kText, kTextHeight);
  } else {
    text::Draw(window, x + 8, 60, strip->status, kText, kTextHeight);
  }
  text::Draw(window, x + 8, kVariableTop - 18, "variables read: id, value (click to set)", kDim, kTextHeight);
  int count = strip->hooks->variableCount(strip->context);
  for (int i = 0; i < count && i < kMaxRows; ++i) {
    uint32_t id = 0;
    double value = 0;
    strip->hooks->variableAt(strip->context, i, &id, &value);
    int y = kVariableTop + i * kRowHeight;
    char cell[40];
    std::snprintf(cell, sizeof cell, "%u", id);
    text::Draw(window, x + 8, y, cell, kText, kTextHeight);
    std::snprintf(cell, sizeof cell, "%.9g", value);
    text::Draw(window, x + 70, y, cell, kText, kTextHeight);
    if (value == 0.0 || value == 1.0) {
      Fill(window, x + kToggleLeft, y + 1, kToggleWidth, kRowHeight - 2, value == 1.0 ? kBoxOn : kBoxOff);
      text::Draw(window, x + kToggleLeft + 8, y, value == 1.0 ? "on" : "off", kText, kTextHeight);
    }
  }
  if (count > kMaxRows) {
    char more[48];
    std::snprintf(more, sizeof more, "and %d more", count - kMaxRows);
    // At y = 534, between the last row at 521 and the event heading at 548.
    text::Draw(window, x + 8, kVariableTop + kMaxRows * kRowHeight - 4, more, kDim, kTextHeight);
  }
  text::Draw(window, x + 8, kEventHeader, "key events and sounds, newest first", kDim, kTextHeight);
  int events = strip->hooks->eventCount(strip->context);
  // Only whole rows are drawn: at height 720 they run from y = 566 to 701, 10 events.
  for (int i = 0, y = kEventHeader + 18; i < events && y + kEventRowHeight <= strip->height; ++i, y += kEventRowHeight) {
    char line[128];
    // Hook indexes start at the oldest: of 5 events, the first line asks for index 4.
    strip->hooks->eventAt(strip->context, events - 1 - i, line, sizeof line);
    text::Draw(window, x + 8, y, line, i == 0 ? kText : kDim, 12.0);
  }
}

}  // namespace live_strip
