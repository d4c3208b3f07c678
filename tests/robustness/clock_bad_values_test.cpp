// The Clock's two variables fed each bad value in turn while both
// stopwatches step through run, hold and reset. The minute hand goes
// through the truncating helper, so every bad time shows 12 (0 seconds);
// the other hands are plain double arithmetic and carry NaN and the
// infinities through without undefined behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/simulator/module_under_test.h"
#include "host/simulator/sim_host.h"
#include "tests/robustness/bad_values.h"

namespace {

constexpr uint32_t kTimeOfDay = 557;
constexpr uint32_t kSecondsOfMinute = 5;
constexpr int kMinuteLayer = 9;
constexpr int kSecondLayer = 10;

TEST(ClockBadValues, EveryHandStaysDefined) {
  sim_host::Module module = OpenModuleUnderTest();
  for (uint32_t id : {kTimeOfDay, kSecondsOfMinute}) {
    for (const robust::BadValue& bad : robust::kBadValues) {
      SCOPED_TRACE("variable " + std::to_string(id) + " = " + bad.name);
      sim_host::Reset(module);
      sim_host::AnyGaugeHeader* clock = sim_host::FindGauge(module, "Clock");
      ASSERT_NE(clock, nullptr);
      sim_host::Install(clock);
      sim_host::SetVariable(kTimeOfDay, 45015.0);
      sim_host::SetVariable(kSecondsOfMinute, 15.0);
      sim_host::SetVariable(id, bad.value);
      for (int step = 0; step < 4; ++step) {
        sim_host::Cycle(clock);
        if (id == kTimeOfDay) {
          EXPECT_EQ(sim_host::LastValue(clock, kMinuteLayer), -90.0);
        } else {
          double second = sim_host::LastValue(clock, kSecondLayer);
          EXPECT_EQ(std::isnan(second), std::isnan(bad.value));
          if (!std::isnan(bad.value)) {
            EXPECT_EQ(second, bad.value * 6 - 90);
          }
        }
        sim_host::Click(clock, 15, 141);   // upper stopwatch
        sim_host::Click(clock, 203, 141);  // lower stopwatch
      }
      sim_host::Remove(clock);
      EXPECT_EQ(sim_host::TrapCount(), 0);
    }
  }
}

}  // namespace
