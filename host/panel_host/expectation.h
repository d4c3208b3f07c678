// What a scenario's expect steps compare and how a failed one reads.
// Platform-neutral.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/panel_files/scenario_file.h"

namespace expectation {

// Within a millionth of the expected value (of 1 for values below 1).
bool Near(double actual, double expected);

// The value of an offset's bytes (little-endian, as many as the type takes)
// read as TYPE: u32 as the unsigned word.
double OffsetValue(scenario_file::OffsetType type, const uint8_t bytes[8]);

// "FILE:LINE: expected E, found A": expected first, then what was found,
// each to nine digits (two that fail differ by more than a millionth).
void DescribeFailure(const char* file, int line, double expected, double actual, char* text, size_t size);

}  // namespace expectation
