// Double-to-integer conversion with a defined result for every input.
//
// A plain C++ cast of NaN, an infinity or a value out of range is undefined.
// These give what the 32-bit x86 truncating conversion gives instead: the
// integer indefinite value (the lowest integer of the width), so that the
// native and the Windows builds agree.
#pragma once

#include <cstdint>

// Toward zero to 32 bits; INT32_MIN (0x80000000) where it does not fit.
inline int32_t TruncateToInt32(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
  return INT32_MIN;
}

// Toward zero to 64 bits; INT64_MIN where it does not fit.
inline int64_t TruncateToInt64(double v) {
  if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) return static_cast<int64_t>(v);
  return INT64_MIN;
}

// Toward zero to 64 bits, then the low 32 bits read as unsigned.
inline uint32_t TruncateToLow32(double v) {
  return static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(v)));
}
