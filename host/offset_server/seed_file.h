// Seed text: what the offset server holds when it starts. One
// "OFFSET SIZE VALUE" a line, fields apart by spaces or tabs; '#' starts a
// comment; blank lines are skipped.
//   OFFSET  0x.. hexadecimal or decimal, the whole value inside the 64 KiB
//           offset space (offset + size at most 0x10000)
//   SIZE    1, 2, 4 or 8
//   VALUE   with a '.': a finite decimal number, stored as a float (size 4)
//           or a double (size 8), within the float's range at size 4;
//           without: a whole number (decimal, or 0x.. hexadecimal) that fits
//           the size as signed or unsigned (size 8: as signed), stored
//           little-endian
// Nothing is guessed: a line that breaks any of this fails the whole text,
// with its line, and the server does not start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/offset_server/offset_space.h"
#include "host/common/text_lines.h"

namespace seed_file {

// A seed file is read whole, up to this size.
inline constexpr size_t kMaxSeedBytes = 1 << 20;

// VALUE of the rule above: text_lines::ParseSeedValue, which the
// scenario's seed step reads by too.

// Seeds space from text[0, length) (text[length] is a NUL); false and *error (line and what is
// wrong) at the first bad line. A NUL byte in the text is a fault.
bool SeedFromText(offset_space::OffsetSpace* space, const char* text, size_t length,
                  text_lines::ParseError* error);

// Reads the file at path and seeds space from it; false and message
// ("PATH:LINE: what", or "PATH: what" for the file as a whole) when the
// file cannot be read, is larger than kMaxSeedBytes or has a bad line.
bool SeedFromFile(offset_space::OffsetSpace* space, const char* path, char* message, size_t size);

}  // namespace seed_file
