// One request of a block as people read it, for the live window's offsets
// pane and the server's log alike: "write 0x282C 8  10", the value as the
// integer or the double it is (8 bytes are a double); and the same rule
// for the dump of the space, as seed text that reads back to the same
// bytes.
#pragma once

#include <cstdint>

#include "host/common/text_builder.h"

namespace request_text {

// The value of size bytes at data (little-endian; 8: a double, 9
// significant digits); another size: "(bytes)".
void AppendValue(text_builder::TextBuilder* out, uint32_t size, const uint8_t* data);
// "read  0x0B7C 4  8388608" or "write 0x282C 8  10": data holds the
// request's first min(size, 8) bytes.
void AppendRequest(text_builder::TextBuilder* out, bool write, uint32_t offset, uint32_t size,
                   const uint8_t* data);
// A double as seed text takes it back: the digits that give the same
// double, with a '.'; false (nothing appended) for one that is not finite.
bool AppendSeedDouble(text_builder::TextBuilder* out, double value);

}  // namespace request_text
