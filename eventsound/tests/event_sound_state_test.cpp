// The module's state at load, before any install: every flag, value and
// handle is 0. A handle stays 0 until its first load writes one, so a
// library that writes nothing on a failed load is handed 0, never loaded,
// at kill. Native only.
#include <gtest/gtest.h>

#include "eventsound/event_sound_gauge.h"
#include "host/simulator/module_under_test.h"

namespace {

TEST(VelSoundAtLoad, EverythingIsZero) {
  FreshModuleUnderTest();
  const EventSoundState& s = eventSoundState;
  for (int i = 0; i < kEventTriggerCount; ++i) {
    SCOPED_TRACE(testing::Message() << "trigger " << i + 1);
    EXPECT_EQ(s.sounds[i].loaded, 0);
    EXPECT_EQ(s.sounds[i].handle, 0u);
    EXPECT_EQ(s.variables[i].value, 0.0);
    EXPECT_EQ(s.triggers[i].triggerValue, 0);
    EXPECT_EQ(s.triggers[i].armed, 0);
  }
  EXPECT_EQ(s.firstUpdateDone, 0);
}

}  // namespace
