// Line-by-line reading of the panel, scenario and seed files: lines, trimming,
// fields and numbers, with no platform call so that the parsers run natively.
#pragma once

#include <cstddef>
#include <cstdint>

namespace text_lines {

// The first fault of a file: its line (0: the file as a whole) and what is wrong.
struct ParseError {
  int line;
  char message[160];
};

// Records the fault, "message: detail" when a detail is given; returns false.
bool Fail(ParseError* error, int line, const char* message, const char* detail = nullptr);

// Walks a NUL-terminated text line by line; the line excludes '\n' and a
// trailing '\r'. Lines longer than the buffer are reported as too long.
struct LineReader {
  const char* next;
  int number;  // 1-based number of the line last read
};
inline LineReader ReadLines(const char* text) { return {text, 0}; }
// False at the end of the text; *tooLong when the line did not fit.
bool NextLine(LineReader* reader, char* buffer, size_t size, bool* tooLong);

// Trims spaces and tabs in place; returns the first kept character.
char* Trim(char* text);

// Cuts text at the first separator outside nothing (no quoting), trims the
// piece, and moves *cursor past it; null once the text is used up.
char* NextField(char** cursor, char separator);

// A whole number filling the text, within range: base 10, or 0 for decimal
// or 0x.. hexadecimal (a leading 0 is still decimal: "08" is eight).
bool ParseInt(const char* text, long long low, long long high, long long* out, int base = 10);
// A finite number (strtod), the whole text.
bool ParseDouble(const char* text, double* out);

// A double as the bench prints and records it: the fewest digits (%g, 15 to
// 17 of them) that ParseDouble reads back as the very same value, so that a
// number copied from the console into a scenario replays exactly
// (79205.994, not 79205.994000000006 or 79206).
struct DoubleText {
  char text[32];
};
DoubleText Digits(double value);

// Copies text when it fits (with its NUL); false otherwise.
bool CopyName(char* destination, size_t size, const char* text);

// A plain file name (letters, digits, '-', '_', '.'), not "." or "..":
// snapshots and dumps stay inside the output folder.
bool IsPlainFileName(const char* text);

// A value to store in size bytes (1, 2, 4 or 8) of the offset space, as a
// seed file or a scenario's seed step gives it: with a '.', a finite decimal
// number stored as a float (size 4, within the float's range) or a double
// (size 8); without, a whole number (decimal or 0x..) that fits the size as
// signed or unsigned (size 8: as signed), little-endian.
struct SeedValue {
  uint64_t bits;   // the low size bytes
  double value;    // the number it stands for
};
bool ParseSeedValue(const char* text, uint32_t size, SeedValue* out);

}  // namespace text_lines
