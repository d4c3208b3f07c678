/*
 * Turns the raw bytes of an offset into a double, compares a found value with an expected one
 * within a tolerance, and words the mismatch. The functions keep no state.
 */
#include "host/panel_host/expectation.h"

#include <cmath>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/common/text_lines.h"

namespace expectation {

bool Near(double actual, double expected) {
  // Expected 250000 allows a difference of 0.25, expected 0 allows 0.000001. A NaN on either side
  // makes the comparison false.
  return std::fabs(actual - expected) <= 1e-6 * (std::fabs(expected) > 1.0 ? std::fabs(expected) : 1.0);
}

double OffsetValue(scenario_file::OffsetType type, const uint8_t bytes[8]) {
  switch (type) {
    case scenario_file::OffsetType::U8: return bytes[0];
    // Bytes 0x34, 0x12 give 0x1234, which is 4660.
    case scenario_file::OffsetType::U16: return bytes[0] | bytes[1] << 8;
    case scenario_file::OffsetType::U32: {
      uint32_t word;
      // Copied rather than read through a cast pointer, since the bytes need not be aligned for
      // the wider type.
      std::memcpy(&word, bytes, 4);
      return word;
    }
    case scenario_file::OffsetType::Float: {
      float f;
      std::memcpy(&f, bytes, 4);
      return f;
    }
    case scenario_file::OffsetType::Double: {
      double d;
      std::memcpy(&d, bytes, 8);
      return d;
    }
  }
  return 0;
}

void DescribeFailure(const char* file, int line, double expected, double actual, char* text, size_t size) {
  text_builder::TextBuilder(text, size).Format("%s:%d: expected %s, found %s", file, line,
                                               text_lines::Digits(expected).text, text_lines::Digits(actual).text);
}

}  // namespace expectation
