/*
 * Turns a NUL-terminated text into lines, fields and checked values, working in the caller's
 * buffers. A parser steps a LineReader through the text, cuts each copied line in place into
 * fields, and passes those to the number and name checks. The line is a copy, so cutting it leaves
 * the source text intact. The number parsers and CopyName write their result only on success, so a
 * refused value leaves the caller's old one standing.
 */
#include "host/common/text_lines.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/text_builder.h"

namespace text_lines {

bool Fail(ParseError* error, int line, const char* message, const char* detail) {
  error->line = line;
  // A detail too long for the message is cut: the message itself comes first.
  text_builder::TextBuilder out(error->message, sizeof error->message);
  out.Append(message);
  if (detail != nullptr && out.Append(": ") && !out.Append(detail)) {
    size_t room = sizeof error->message - 1 - out.Length();
    out.Format("%.*s", int(room), detail);
  }
  return false;
}

bool NextLine(LineReader* reader, char* buffer, size_t size, bool* tooLong) {
  // A text that ends in '\n' gives no extra empty line after it.
  if (reader->next == nullptr || *reader->next == '\0') return false;
  const char* end = std::strchr(reader->next, '\n');
  size_t length = end != nullptr ? size_t(end - reader->next) : std::strlen(reader->next);
  size_t kept = length;
  // The '\r' goes before the size test: "abc\r\n" needs 4 bytes, not 5.
  if (kept > 0 && reader->next[kept - 1] == '\r') --kept;
  *tooLong = kept >= size;
  if (!*tooLong) {
    std::memcpy(buffer, reader->next, kept);
    buffer[kept] = '\0';
  } else {
    // A line that is too long still returns true and is counted, with an empty buffer, so callers
    // must look at *tooLong before using it.
    buffer[0] = '\0';
  }
  reader->next = end != nullptr ? end + 1 : reader->next + length;
  reader->number += 1;
  return true;
}

char* Trim(char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  size_t length = std::strlen(text);
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) text[--length] = '\0';
  return text;
}

// Empty fields are kept: "a,,b" gives "a", "", "b", then null, and a separator at the end gives
// one last empty field.
char* NextField(char** cursor, char separator) {
  if (*cursor == nullptr) return nullptr;
  char* start = *cursor;
  char* found = std::strchr(start, separator);
  if (found != nullptr) {
    *found = '\0';
    *cursor = found + 1;
  } else {
    *cursor = nullptr;
  }
  return Trim(start);
}

bool ParseInt(const char* text, long long low, long long high, long long* out, int base) {
  if (base == 0) {
    bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    base = hex ? 16 : 10;
    if (hex) text += 2;
  }
  // strtoll takes a sign, spaces and a 0x of its own: none of them here.
  if (*text == '\0' || *text == ' ' || *text == '+' || (base == 16 && *text == '-')) return false;
  // The prefix is already skipped, so this refuses "0x0x1F", which strtoll would otherwise read as
  // 0x1F.
  if (base == 16 && (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))) return false;
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text, &end, base);
  // On overflow strtoll returns the nearest limit, which could pass a full-width range test; only
  // errno shows it.
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool ParseDouble(const char* text, double* out) {
  if (*text == '\0') return false;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  // Refuses "inf", "nan" and overflow such as "1e999"; errno is not consulted, so tiny subnormal
  // values still pass.
  if (*end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

DoubleText Digits(double value) {
  DoubleText out = {};
  // Below 15 digits nothing reads back that 15 (trailing zeros dropped) do not.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(out.text, sizeof out.text, "%.*g", digits, value);
    double back = 0;
    // 0.1 + 0.2 reads back as 0.3 at 15 and 16 digits, so it goes on to 17, which is enough for
    // any finite double.
    if (ParseDouble(out.text, &back) && back == value) break;
  }
  return out;
}

bool CopyName(char* destination, size_t size, const char* text) {
  size_t length = std::strlen(text);
  if (length >= size) return false;
  std::memcpy(destination, text, length + 1);
  return true;
}

bool IsPlainFileName(const char* text) {
  if (*text == '\0' || std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0) return false;
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool ParseSeedValue(const char* text, uint32_t size, SeedValue* out) {
  if (size != 1 && size != 2 && size != 4 && size != 8) return false;
  // The '.' picks the encoding: in 4 bytes "1" stores 0x00000001, but "1.0" stores 0x3F800000.
  if (std::strchr(text, '.') != nullptr) {
    double value = 0;
    if (!text_lines::ParseDouble(text, &value)) return false;
    if (size == 4) {
      float single = static_cast<float>(value);
      if (!std::isfinite(single)) return false;  // past the float's range
      uint32_t bits;
      std::memcpy(&bits, &single, 4);
      *out = {bits, value};
      return true;
    }
    if (size != 8) return false;
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    *out = {bits, value};
    return true;
  }
  // For size 1 the range is -128 to 255. Size 8 is set apart because its shifts would overflow.
  long long low = size == 8 ? LLONG_MIN : -(1ll << (8 * size - 1));
  long long high = size == 8 ? LLONG_MAX : (1ll << (8 * size)) - 1;
  long long value = 0;
  if (!text_lines::ParseInt(text, low, high, &value, 0)) return false;
  uint64_t bits = uint64_t(value);
  // Clears the sign extension, so "-1" and "255" both give 0xFF in one byte; a shift by 64 would
  // be undefined, hence the test.
  if (size < 8) bits &= (uint64_t{1} << (8 * size)) - 1;
  *out = {bits, double(value)};
  return true;
}

}  // namespace text_lines
