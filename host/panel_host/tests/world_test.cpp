// The simulator's clocks as the bench runs them: held, nothing moves;
// running, each goes on from whatever it holds, at the panel rate.
#include <gtest/gtest.h>

#include "host/panel_host/world.h"

namespace {

using world::Clocks;
using world::Reading;

// n cycles, the variables fed back as a cycle leaves them.
Reading RunFor(Clocks* clocks, Reading now, int n) {
  for (int i = 0; i < n; ++i) now = world::Tick(clocks, now);
  return now;
}

TEST(World, HeldClocksKeepWhatTheyHold) {
  Clocks clocks = {};
  Reading now = RunFor(&clocks, {45000, 15, 7}, 1000);
  EXPECT_EQ(now.timeOfDay, 45000);
  EXPECT_EQ(now.secondOfMinute, 15);
  EXPECT_EQ(now.panelClock, 7);
}

TEST(World, RunningClocksGoOnAtThePanelRateAndWrap) {
  struct Case {
    const char* name;
    Reading start;
    int cycles;  // after the first, which takes the values as they are
    Reading after;
  };
  const Case cases[] = {
      {"one second", {45000, 15, 0}, 18, {45001, 16, 1}},
      {"a minute", {45015, 15, 100}, 18 * 60, {45075, 15, 160}},
      {"within a second", {45000, 0, 3}, 17, {45000 + 17.0 / 18, 17.0 / 18, 3}},
      {"17/18 s in double", {0, 0, 0}, 17, {17.0 / 18, 17.0 / 18, 0}},
      {"past midnight", {86399.5, 59.5, 0}, 18, {0.5, 0.5, 1}},
      {"a lamp test's 2 units", {0, 0, 2.5}, 3 * 18, {3, 3, 5.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clocks clocks = {};
    world::Run(&clocks, true);
    Reading now = RunFor(&clocks, c.start, 1 + c.cycles);
    // Exact: the clocks count in double, a cycle being 1/18 s.
    EXPECT_EQ(now.timeOfDay, c.after.timeOfDay);
    EXPECT_EQ(now.secondOfMinute, c.after.secondOfMinute);
    EXPECT_EQ(now.panelClock, c.after.panelClock);
  }
}

// A clock set back, or forward, while running goes on from the new value.
TEST(World, AClockSetBackWhileRunningGoesOnFromThere) {
  const struct {
    const char* name;
    Reading set;
  } cases[] = {{"back", {10, 1, 0}}, {"forward", {20000, 30, 400}}, {"to zero", {0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clocks clocks = {};
    world::Run(&clocks, true);
    Reading now = RunFor(&clocks, {1000, 20, 100}, 1 + 90);
    ASSERT_EQ(now.panelClock, 105);
    now = RunFor(&clocks, c.set, 1 + 36);
    EXPECT_EQ(now.timeOfDay, c.set.timeOfDay + 2);
    EXPECT_EQ(now.secondOfMinute, c.set.secondOfMinute + 2);
    EXPECT_EQ(now.panelClock, c.set.panelClock + 2);
  }
}

// "clock run" while the clocks run changes nothing: no cycle is lost to a
// new start.
TEST(World, RunWhileRunningChangesNothing) {
  Clocks clocks = {};
  world::Run(&clocks, true);
  Reading now = RunFor(&clocks, {0, 0, 0}, 1 + 9);
  world::Run(&clocks, true);
  now = RunFor(&clocks, now, 9);
  EXPECT_EQ(now.timeOfDay, 1);
  EXPECT_EQ(now.secondOfMinute, 1);
  EXPECT_EQ(now.panelClock, 1);
}

// A value set between cycles (a scenario's set, the live strip) is where
// that clock goes on from; the others go on as they were.
TEST(World, AClockSetWhileRunningGoesOnFromThere) {
  Clocks clocks = {};
  world::Run(&clocks, true);
  Reading now = RunFor(&clocks, {100, 40, 0}, 1 + 36);
  ASSERT_EQ(now.panelClock, 2);
  now.timeOfDay = 5000;
  now.panelClock = 50;
  now = RunFor(&clocks, now, 1 + 18);
  EXPECT_NEAR(now.timeOfDay, 5001, 1e-9);
  EXPECT_NEAR(now.secondOfMinute, 40 + 55.0 / 18, 1e-9);  // never set: on through both
  EXPECT_EQ(now.panelClock, 51);

  // Held, then running again: on from what they hold then, not from where
  // they would have been.
  world::Run(&clocks, false);
  now = RunFor(&clocks, now, 100);
  EXPECT_NEAR(now.timeOfDay, 5001, 1e-9);
  world::Run(&clocks, true);
  now = RunFor(&clocks, now, 1 + 9);
  EXPECT_NEAR(now.timeOfDay, 5001.5, 1e-9);
  EXPECT_EQ(now.panelClock, 51);
}

// The same cycles give the same values, however long the run: no sum of
// rounded steps drifts away from the count.
TEST(World, ALongRunIsTheCountOfItsCycles) {
  Clocks clocks = {};
  world::Run(&clocks, true);
  Reading now = RunFor(&clocks, {0, 0, 0}, 1 + 18 * 3600);
  EXPECT_EQ(now.timeOfDay, 3600);
  EXPECT_EQ(now.secondOfMinute, 0);
  EXPECT_EQ(now.panelClock, 3600);
}

}  // namespace
