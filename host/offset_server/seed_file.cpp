/*
 * Turns seed text into values in an offset space, one line at a time. The file entry point reads
 * the whole file into a buffer and passes it to the text entry point, which splits it into lines.
 * Each line is checked in full before its value is poked. The first failure ends the work and goes
 * back to the caller with a line number and a message.
 */
#include "host/offset_server/seed_file.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/common/whole_file.h"

namespace seed_file {
namespace {

using text_lines::Fail;
using text_lines::ParseError;

// Cuts the next field off *cursor at a space or a tab; null when none is left.
char* NextWord(char** cursor) {
  char* p = *cursor;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return nullptr;
  char* start = p;
  while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  // Steps past the separator but stays on a final NUL, so the next call returns null.
  if (*p != '\0') *p++ = '\0';
  *cursor = p;
  return start;
}

bool SeedLine(offset_space::OffsetSpace* space, char* line, int number, ParseError* error) {
  if (char* hash = std::strchr(line, '#')) *hash = '\0';
  char* cursor = line;
  // The fourth slot is there to catch an extra field; splitting stops once it is filled.
  char* words[4];
  int count = 0;
  while (count < 4 && (words[count] = NextWord(&cursor)) != nullptr) ++count;
  if (count == 0) return true;
  if (count != 3) return Fail(error, number, "needs OFFSET SIZE VALUE and nothing more");
  long long size = 0;
  // Size is parsed before offset because it sets the offset's upper limit: size 8 allows at most
  // 0x10000 - 8 = 0xFFF8.
  if (!text_lines::ParseInt(words[1], 1, 8, &size) || (size != 1 && size != 2 && size != 4 && size != 8))
    return Fail(error, number, "size is not 1, 2, 4 or 8", words[1]);
  long long offset = 0;
  if (!text_lines::ParseInt(words[0], 0, offset_space::kSpaceSize - size, &offset, 0))
    return Fail(error, number, "offset outside the offset space", words[0]);
  text_lines::SeedValue value;
  if (!text_lines::ParseSeedValue(words[2], uint32_t(size), &value))
    return Fail(error, number, "value does not fit the size", words[2]);
  offset_space::Poke(space, uint32_t(offset), uint32_t(size), &value.bits);
  return true;
}

}  // namespace


bool SeedFromText(offset_space::OffsetSpace* space, const char* text, size_t length, ParseError* error) {
  // A NUL would end the text for the line reader: name its line instead.
  if (const void* nul = std::memchr(text, '\0', length)) {
    int line = 1;
    for (const char* p = text; p != nul; ++p) line += *p == '\n';
    return Fail(error, line, "a NUL byte in the text");
  }
  text_lines::LineReader reader = text_lines::ReadLines(text);
  char line[128];
  bool tooLong = false;
  while (text_lines::NextLine(&reader, line, sizeof line, &tooLong)) {
    if (tooLong) return Fail(error, reader.number, "line too long");
    // Lines before a bad one are already poked, so false can leave space partly seeded.
    if (!SeedLine(space, line, reader.number, error)) return false;
  }
  return true;
}

bool SeedFromFile(offset_space::OffsetSpace* space, const char* path, char* message, size_t size) {
  text_builder::TextBuilder out(message, size);
  // Static because a megabyte is large for a stack; the extra byte leaves room for the NUL that
  // SeedFromText needs at text[length].
  static char text[kMaxSeedBytes + 1];
  size_t n = 0;
  whole_file::Status read = whole_file::ReadInto(path, text, sizeof text, &n);
  if (read == whole_file::Status::TooLarge) {
    out.Format("%s: larger than %u bytes", path, unsigned(kMaxSeedBytes));
    return false;
  }
  if (read != whole_file::Status::Read) {
    out.Format("%s: cannot be read", path);
    return false;
  }
  ParseError error;
  if (SeedFromText(space, text, n, &error)) return true;
  out.Format("%s:%d: %s", path, error.line, error.message);
  return false;
}

}  // namespace seed_file
