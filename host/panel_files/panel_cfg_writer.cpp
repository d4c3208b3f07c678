/*
 * Copies a panel.cfg text into a caller's buffer while replacing the placement numbers of chosen
 * lines. Rewrite walks the text line by line, copies a line without a change as raw bytes and
 * hands a line with one to RewriteGaugeLine, which checks that the line still names the expected
 * gauge and then lays the new numbers over its comma fields. The first failure ends the walk with
 * *outLength still 0, though the output buffer may hold part of the text by then. WindowTitle
 * stands apart and only reads, scanning a terminated text for one key of the titles section.
 */
#include "host/panel_files/panel_cfg_writer.h"

#include <cstring>
#include <strings.h>

#include "host/common/text_builder.h"

namespace panel_cfg_writer {

namespace {

using text_builder::TextBuilder;

bool Blank(char c) { return c == ' ' || c == '\t'; }

// [begin, end) without its blanks at either side.
void TrimRange(const char* text, size_t* begin, size_t* end) {
  while (*begin < *end && Blank(text[*begin])) ++*begin;
  while (*end > *begin && Blank(text[*end - 1])) --*end;
}

// The range in text has no terminator, so the lengths must agree before the bytes are compared; a
// mere prefix does not match.
bool SameName(const char* text, size_t begin, size_t end, const char* name, bool anyCase) {
  size_t n = std::strlen(name);
  if (end - begin != n) return false;
  return anyCase ? strncasecmp(text + begin, name, n) == 0 : std::strncmp(text + begin, name, n) == 0;
}

// One number field of a line: the blanks before it, its text, the blanks after.
struct Field {
  // All four are offsets from the start of the line. In "A!B, 10 , 20" the first field has comma
  // 3, begin 5, end 7 and next 8.
  size_t comma;  // the ',' that starts it
  size_t begin, end;
  size_t next;   // the next ',' or the end of the values
};

constexpr int kMostFields = 4;  // x, y, width, height

}  // namespace

// The line needs no terminator, since every search is bounded by length. On false, out may hold a
// partial line and must not be used.
bool RewriteGaugeLine(const char* line, size_t length, const Change& change, char* out, size_t size,
                      const char** why) {
  const char* equals = static_cast<const char*>(std::memchr(line, '=', length));
  if (equals == nullptr) {
    *why = "not a gaugeNN= line";
    return false;
  }
  size_t valueStart = size_t(equals - line) + 1;
  size_t valuesEnd = length;  // a "//" comment is kept as it is
  // The search starts after '=' and its result bounds all later ones, so a comma or '!' inside a
  // comment is not taken for part of the placement.
  for (size_t i = valueStart; i + 1 < length; ++i)
    if (line[i] == '/' && line[i + 1] == '/') {
      valuesEnd = i;
      break;
    }
  const char* firstComma = static_cast<const char*>(std::memchr(line + valueStart, ',', valuesEnd - valueStart));
  if (firstComma == nullptr) {
    *why = "no x and y on the line";
    return false;
  }
  size_t nameEnd = size_t(firstComma - line);
  const char* bang = static_cast<const char*>(std::memchr(line + valueStart, '!', nameEnd - valueStart));
  if (bang == nullptr) {
    *why = "not Module!Gauge";
    return false;
  }
  size_t moduleBegin = valueStart, moduleEnd = size_t(bang - line);
  size_t gaugeBegin = moduleEnd + 1, gaugeEnd = nameEnd;
  TrimRange(line, &moduleBegin, &moduleEnd);
  TrimRange(line, &gaugeBegin, &gaugeEnd);
  // The module is compared without regard to case, the gauge exactly. This runs before anything is
  // written, so a line that moved or was edited is refused untouched.
  if (!SameName(line, moduleBegin, moduleEnd, change.module, true) ||
      !SameName(line, gaugeBegin, gaugeEnd, change.gauge, false)) {
    *why = "the line names another gauge now";
    return false;
  }

  Field fields[kMostFields];
  int fieldCount = 0;
  // The first turn starts on the comma found above, so at least one field is stored and
  // fields[fieldCount - 1] below is valid. A trailing comma gives an empty field with begin equal
  // to end.
  for (size_t comma = nameEnd; comma < valuesEnd;) {
    if (fieldCount == kMostFields) {
      *why = "more than x, y, width and height on the line";
      return false;
    }
    const char* next = static_cast<const char*>(std::memchr(line + comma + 1, ',', valuesEnd - comma - 1));
    Field& f = fields[fieldCount++];
    f.comma = comma;
    f.next = next != nullptr ? size_t(next - line) : valuesEnd;
    f.begin = comma + 1;
    f.end = f.next;
    while (f.begin < f.end && Blank(line[f.begin])) ++f.begin;
    while (f.end > f.begin && Blank(line[f.end - 1])) --f.end;
    comma = f.next;
  }

  const Geometry& to = change.to;
  // Numbers are told apart by position alone, so a height cannot be written without the width
  // ahead of it.
  if (to.height > 0 && to.width <= 0) {
    *why = "a height needs a width";
    return false;
  }
  int numbers[kMostFields] = {to.x, to.y, to.width, to.height};
  // With width and height 0, "A!B, 1, 2, 30, 40 // n" moved to 5, 6 needs two numbers and becomes
  // "A!B, 5, 6 // n".
  int wanted = to.height > 0 ? 4 : to.width > 0 ? 3 : 2;

  TextBuilder text(out, size);
  text.Format("%.*s", int(nameEnd), line);
  for (int k = 0; k < wanted; ++k) {
    if (k < fieldCount) {
      const Field& f = fields[k];
      // Copies the comma and the blanks after it from the line, then puts the new number in place
      // of the old digits.
      text.Format("%.*s%d", int(f.begin - f.comma), line + f.comma, numbers[k]);
      // Blanks after a number that another follows stay where they are.
      if (k + 1 < wanted && k + 1 < fieldCount) text.Format("%.*s", int(f.next - f.end), line + f.end);
    } else {
      // A number the line lacks goes in before the trailing blanks and the comment: "A!B, 1, 2 //
      // n" given width 40 becomes "A!B, 1, 2, 40 // n".
      text.Format(", %d", numbers[k]);
    }
  }
  // The blanks after the line's last number, and a comment, as they were;
  // numbers no longer wanted are left out.
  size_t tail = fields[fieldCount - 1].end;
  if (!text.Format("%.*s", int(length - tail), line + tail)) {
    *why = "the line would be too long";
    return false;
  }
  return true;
}

// Changes must name distinct lines, because found counts lines and is compared with count at the
// end. The output gets no terminator; *outLength alone tells where it ends.
bool Rewrite(const char* text, size_t length, const Change* changes, int count, char* out, size_t size,
             size_t* outLength, Report* report, void (*onLine)(void*, int, const char*, const char*),
             void* context) {
  *report = {0, 0, nullptr};
  *outLength = 0;
  size_t used = 0;
  auto put = [&](const char* bytes, size_t n) {
    // used never exceeds size, so the subtraction cannot wrap, as a sum of used and n could.
    if (n > size - used) return false;
    std::memcpy(out + used, bytes, n);
    used += n;
    return true;
  };
  int found = 0;
  int number = 0;
  for (size_t at = 0; at < length;) {
    const char* newline = static_cast<const char*>(std::memchr(text + at, '\n', length - at));
    size_t end = newline != nullptr ? size_t(newline - text) : length;
    size_t content = end;  // the line without its '\r'
    // The '\r' is kept away from RewriteGaugeLine and put back after the new text, so a CRLF line
    // stays one and the comparison below sees only the content.
    if (content > at && text[content - 1] == '\r') --content;
    ++number;
    const Change* change = nullptr;
    for (int c = 0; c < count; ++c)
      if (changes[c].line == number) change = &changes[c];
    if (change == nullptr) {
      if (!put(text + at, end - at)) return report->why = "no room for the file", false;
    } else {
      ++found;
      char rewritten[kLineSize];
      const char* why = nullptr;
      if (!RewriteGaugeLine(text + at, content - at, *change, rewritten, sizeof rewritten, &why)) {
        report->faultLine = number;
        report->why = why;
        return false;
      }
      size_t n = std::strlen(rewritten);
      bool same = n == content - at && std::memcmp(rewritten, text + at, n) == 0;
      if (!same) {
        report->changed += 1;
        if (onLine != nullptr) {
          char before[kLineSize];
          // The callback gets terminated strings, so the old line is cut at 511 characters here.
          // Both strings live on this stack and are gone once the turn ends.
          size_t b = content - at < sizeof before ? content - at : sizeof before - 1;
          std::memcpy(before, text + at, b);
          before[b] = '\0';
          onLine(context, number, before, rewritten);
        }
      }
      if (!put(rewritten, n) || !put(text + content, end - content)) return report->why = "no room for the file", false;
    }
    // A last line without a newline gets none added. A text that ends in a newline leaves through
    // the loop condition instead, without counting an empty line after it.
    if (newline == nullptr) break;
    if (!put("\n", 1)) return report->why = "no room for the file", false;
    at = end + 1;
  }
  if (found < count) {
    // With several line numbers out of range, the last one in the array is reported.
    for (int c = 0; c < count; ++c)
      if (changes[c].line > number || changes[c].line < 1) report->faultLine = changes[c].line;
    report->why = "the file has fewer lines than the panel read";
    return false;
  }
  *outLength = used;
  return true;
}

bool WindowTitle(const char* text, const char* window, char* title, size_t size) {
  bool inTitles = false;
  size_t name = std::strlen(window);
  for (const char* line = text; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    size_t n = end != nullptr ? size_t(end - line) : std::strlen(line);
    size_t begin = 0, stop = n;
    if (n >= 3 && std::memcmp(line, "\xEF\xBB\xBF", 3) == 0) begin = 3;  // a byte-order mark
    TrimRange(line, &begin, &stop);
    // TrimRange removes only spaces and tabs, so the '\r' is taken off between two trims; blanks
    // in front of it are reached by the second.
    if (stop > begin && line[stop - 1] == '\r') --stop;
    TrimRange(line, &begin, &stop);
    if (stop > begin && line[begin] == '[') {
      // Any other header switches the flag off again, so a matching key in a later section is not
      // taken for a title.
      inTitles = stop - begin == 15 && strncasecmp(line + begin, "[Window Titles]", 15) == 0;
    } else if (inTitles && stop - begin > name && strncasecmp(line + begin, window, name) == 0) {
      // Only blanks may stand between the name and '=', which keeps "Window0" from matching the
      // line "Window00=Main".
      size_t at = begin + name;
      while (at < stop && Blank(line[at])) ++at;
      if (at < stop && line[at] == '=') {
        size_t valueBegin = at + 1, valueEnd = stop;
        // Moving valueEnd down to i also ends the loop, so the first "//" counts.
        for (size_t i = valueBegin; i + 1 < valueEnd; ++i)
          if (line[i] == '/' && line[i + 1] == '/') valueEnd = i;
        TrimRange(line, &valueBegin, &valueEnd);
        TextBuilder out(title, size);
        // An empty title counts as none, and the search stops at this first matching key either
        // way.
        return out.Format("%.*s", int(valueEnd - valueBegin), line + valueBegin) && valueEnd > valueBegin;
      }
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  return false;
}

}  // namespace panel_cfg_writer
