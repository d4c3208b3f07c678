#include "host/panel_host/expectation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/common/text_builder.h"

namespace expectation {

bool Near(double actual, double expected) {
  return std::fabs(actual - expected) <= 1e-6 * (std::fabs(expected) > 1.0 ? std::fabs(expected) : 1.0);
}

double OffsetValue(scenario_file::OffsetType type, const uint8_t bytes[8]) {
  switch (type) {
    case scenario_file::OffsetType::U8: return bytes[0];
    case scenario_file::OffsetType::U16: return bytes[0] | bytes[1] << 8;
    case scenario_file::OffsetType::U32: {
      uint32_t word;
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

// Nine digits, or as many more as it takes to tell the two apart (a u32
// word of ten digits), so that a failure never reads "expected X, found X".
void DescribeFailure(const char* file, int line, double expected, double actual, char* text, size_t size) {
  int digits = 9;
  for (; digits < 17; ++digits) {
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%.*g", digits, expected);
    std::snprintf(b, sizeof b, "%.*g", digits, actual);
    if (std::strcmp(a, b) != 0) break;
  }
  text_builder::TextBuilder(text, size).Format("%s:%d: expected %.*g, found %.*g", file, line, digits, expected, digits,
                                               actual);
}

}  // namespace expectation
