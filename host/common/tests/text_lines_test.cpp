// A double as the bench prints it: the fewest digits that read back as the
// same value, for the values a scenario, the strip or a module gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/common/text_lines.h"

namespace {

TEST(Digits, TheFewestThatReadBackTheSame) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {79205.994, "79205.994"},  // %.17g: 79205.994000000006
      {100, "100"},
      {0.1 + 0.2, "0.30000000000000004"},  // %.9g: 0.3, another value
      {4294967295.0, "4294967295"},        // %.9g: 4.2949673e+09
      {-2.5, "-2.5"},
      {1e23, "1e+23"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "4.94065645841247e-324"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
  };
  for (const Case& c : cases) {
    text_lines::DoubleText shown = text_lines::Digits(c.value);
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(shown.text, c.text);
    double back = 0;
    ASSERT_TRUE(text_lines::ParseDouble(shown.text, &back));
    EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0);
  }
}

}  // namespace
