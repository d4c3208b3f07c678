// The "Clock" gauge straight after the module is loaded: no click and no
// main-hand call has happened yet, so both dials are in reset and every
// sub-dial hand's source is still 0. A program of its own, so that no other
// test has touched the module first.
#include <gtest/gtest.h>

#include "host/testing/module_under_test.h"

using namespace test_host;

TEST(ClockFreshLoad, SubDialHandsPointTo12AndWindowShowsReset) {
  Module module = OpenModuleUnderTest();
  Reset(module);
  AnyGaugeHeader* clock = FindGauge(module, "Clock");
  ASSERT_NE(clock, nullptr);
  Install(clock);
  SetVariable(557, 45000);
  SetVariable(5, 15);
  // One cycle: the sub-dials (layers 4 to 7) come before the main hands.
  Cycle(clock);
  EXPECT_EQ(LastValue(clock, 3), 0);  // bitmap 4112
  for (int layer = 4; layer <= 7; ++layer) EXPECT_EQ(LastValue(clock, layer), -90) << "layer " << layer;
  EXPECT_DOUBLE_EQ(LastValue(clock, 8), -75);
  EXPECT_DOUBLE_EQ(LastValue(clock, 9), 90);
  EXPECT_DOUBLE_EQ(LastValue(clock, 10), 0);
}
