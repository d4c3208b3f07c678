// What the scenario's expect steps compare: within a millionth, offsets
// read as their type says, and a failure that says expected, then found.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/panel_host/expectation.h"

namespace {

using scenario_file::OffsetType;

TEST(Expectation, HoldsWithinAMillionthNotMore) {
  const struct {
    double actual, expected;
    bool held;
  } cases[] = {
      {100, 100, true},
      {100.00009, 100, true},      // 0.9 millionths
      {100.00011, 100, false},     // 1.1 millionths: a thousandth would hold it
      {99.99989, 100, false},
      {0.0000009, 0, true},        // below 1: a millionth of 1
      {0.0000011, 0, false},
      {0.5000011, 0.5, false},
      {-1000.0009, -1000, true},
      {-1000.0011, -1000, false},
      {1.001, 1, false},
      {1.005 + 1.004e-6, 1.005, true},  // above 1: a millionth of the value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.actual << " for " << c.expected);
    EXPECT_EQ(expectation::Near(c.actual, c.expected), c.held);
  }
}

TEST(Expectation, ReadsAnOffsetAsItsType) {
  // Each byte its own: a value read from the wrong byte differs.
  const uint8_t high[8] = {0xFE, 0xFF, 0x7F, 0x80, 0x01, 0x02, 0x03, 0x04};
  uint8_t onePointFive[8] = {};
  float f = 1.5f;
  std::memcpy(onePointFive, &f, 4);
  uint8_t pi[8];
  double d = 3.141592653589793;
  std::memcpy(pi, &d, 8);
  const struct {
    const char* name;
    OffsetType type;
    const uint8_t* bytes;
    double value;
  } cases[] = {
      {"u8", OffsetType::U8, high, 254},
      {"u16", OffsetType::U16, high, 65534},
      {"u32, unsigned", OffsetType::U32, high, 2155872254.0},
      {"float", OffsetType::Float, onePointFive, 1.5},
      {"double", OffsetType::Double, pi, 3.141592653589793},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expectation::OffsetValue(c.type, c.bytes), c.value);
  }
}

TEST(Expectation, AFailureSaysExpectedThenFound) {
  char text[512];
  expectation::DescribeFailure("Z:\\s\\flight.txt", 12, 100, 99.5, text, sizeof text);
  EXPECT_EQ(std::string(text), "Z:\\s\\flight.txt:12: expected 100, found 99.5");
  std::string longPath(250, 'p');
  expectation::DescribeFailure(longPath.c_str(), 7, 0.000123456789, 4.2949673e9, text, sizeof text);
  EXPECT_EQ(std::string(text), longPath + ":7: expected 0.000123456789, found 4294967300");
  // The digits that read back as the same value, no fewer (the found value
  // replays exactly in a scenario) and no more.
  expectation::DescribeFailure("s.txt", 4, 100, 100.000101, text, sizeof text);
  EXPECT_EQ(std::string(text), "s.txt:4: expected 100, found 100.000101");
  expectation::DescribeFailure("s.txt", 5, 79205.994, 0.1 + 0.2, text, sizeof text);
  EXPECT_EQ(std::string(text), "s.txt:5: expected 79205.994, found 0.30000000000000004");
}

}  // namespace
