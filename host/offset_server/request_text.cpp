#include "host/offset_server/request_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace request_text {

void AppendValue(text_builder::TextBuilder* out, uint32_t size, const uint8_t* data) {
  if (size == 8) {
    double d;
    std::memcpy(&d, data, 8);
    out->Format("%.9g", d);
  } else if (size == 4) {
    uint32_t u;
    std::memcpy(&u, data, 4);
    out->Format("%u", u);
  } else if (size == 2) {
    out->Format("%u", unsigned(data[0] | data[1] << 8));
  } else if (size == 1) {
    out->Format("%u", unsigned(data[0]));
  } else {
    out->Append("(bytes)");
  }
}

void AppendRequest(text_builder::TextBuilder* out, bool write, uint32_t offset, uint32_t size,
                   const uint8_t* data) {
  out->Format("%s 0x%04X %u  ", write ? "write" : "read ", offset, size);
  AppendValue(out, size, data);
}

bool AppendSeedDouble(text_builder::TextBuilder* out, double value) {
  if (!std::isfinite(value)) return false;
  // The fewest digits that read back to the same double.
  char digits[40];
  int precision = 1;
  for (; precision < 17; ++precision) {
    std::snprintf(digits, sizeof digits, "%.*g", precision, value);
    if (std::strtod(digits, nullptr) == value) break;
  }
  std::snprintf(digits, sizeof digits, "%.*g", precision, value);
  // Plain digits where %g would take an exponent for few of them: 10, not 1e+01.
  if (const char* e = std::strchr(digits, 'e')) {
    int exponent = std::atoi(e + 1);
    if (exponent >= -4 && exponent < 16) {
      int decimals = precision - 1 - exponent;
      std::snprintf(digits, sizeof digits, "%.*f", decimals > 0 ? decimals : 0, value);
    }
  }
  // Seed text tells a double by its '.': "10" is "10.0", "1e+20" "1.0e+20".
  if (std::strchr(digits, '.') == nullptr) {
    char* exponent = std::strchr(digits, 'e');
    if (exponent == nullptr) return out->Format("%s.0", digits);
    *exponent = '\0';
    return out->Format("%s.0e%s", digits, exponent + 1);
  }
  return out->Append(digits);
}

}  // namespace request_text
