// Values that a simulator may hand over for any variable, and what the
// double-to-integer helpers make of each: a bad value must act exactly as
// its clean equivalent does.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace robust {

struct BadValue {
  const char* name;
  double value;
};

inline constexpr double kDenormal = std::numeric_limits<double>::denorm_min();

inline constexpr BadValue kBadValues[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"-NaN", -std::numeric_limits<double>::quiet_NaN()},
    {"+inf", std::numeric_limits<double>::infinity()},
    {"-inf", -std::numeric_limits<double>::infinity()},
    {"+1e300", 1e300},
    {"-1e300", -1e300},
    {"+denormal", kDenormal},
    {"-denormal", -kDenormal},
    {"largest denormal", std::numeric_limits<double>::min() - kDenormal},
    {"-0.0", -0.0},
};

// What a bad value is worth once converted, as a clean value.
enum class Conversion {
  Int32,  // TruncateToInt32: out of range and NaN give INT32_MIN
  Low32,  // TruncateToLow32: out of range and NaN give 0
};

inline bool Tiny(double v) { return v > -1.0 && v < 1.0; }  // false for NaN

inline double CleanEquivalent(Conversion conversion, double v) {
  if (Tiny(v)) return 0.0;
  return conversion == Conversion::Int32 ? -2147483648.0 : 0.0;
}

// FNV-1a over the bytes of what a cycle showed.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void Add(double v) { Add(&v, sizeof v); }
  void Add(uint32_t v) { Add(&v, sizeof v); }
};

}  // namespace robust
