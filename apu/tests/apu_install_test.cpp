// The shared state at load, and what an install leaves in it: every
// variable that a gauge's post-install sets, after a run that set them all
// otherwise. Native only.
#include <cstring>

#include "apu/apu_state.h"
#include "apu/tests/apu_panel.h"

namespace apu_test {
namespace {

// At load, before any install, everything is zero, the sound slots too: a
// handle is 0 until its first load writes one, so a library that writes
// nothing on a failed load is handed 0, never loaded, at stop and free.
TEST(ApuAtLoad, EverythingIsZero) {
  FreshModuleUnderTest();
  const ApuState zero = {};
  EXPECT_EQ(std::memcmp(&apuState, &zero, sizeof zero), 0);
  for (const SoundSlot& slot : apuSounds) {
    EXPECT_EQ(slot.loaded, 0) << slot.path;
    EXPECT_EQ(slot.handle, 0u) << slot.path;
  }
  for (const ModuleVariable* v : {&timerBaseVar, &tripVarA, &tripVarB, &batteryStateVar, &genSourceVarA,
                                  &genSourceVarB, &bleedLimitVar})
    EXPECT_EQ(v->value, 0.0) << v->variableId;
}

TEST_F(ApuPanel, AnInstallSetsEveryInstallValue) {
  apuState.apuRpm = 55.5f;
  int32_t* words[] = {&apuState.mainSwitch,     &apuState.fuelSwitch,   &apuState.batterySwitch,
                      &apuState.rezhimSwitch,   &apuState.generatorSwitch, &apuState.bleedSwitch,
                      &apuState.bleedValve,     &apuState.startActive,  &apuState.stopLit,
                      &apuState.stopCommand,    &apuState.lampTest,     &apuState.improperShutdown,
                      &apuState.apuTripped,     &apuState.fuelExhausted, &apuState.generatorFeed,
                      &apuState.bleedFeed,      &apuState.tripInputA,   &apuState.tripInputB};
  for (int32_t* word : words) *word = 7;
  RemoveAll();
  InstallAll();
  const struct {
    const char* name;
    int32_t value;
    int32_t installed;
  } values[] = {
      {"mainSwitch", apuState.mainSwitch, 0},       {"fuelSwitch", apuState.fuelSwitch, 0},
      {"batterySwitch", apuState.batterySwitch, 0}, {"rezhimSwitch", apuState.rezhimSwitch, 0},
      {"generatorSwitch", apuState.generatorSwitch, 2}, {"bleedSwitch", apuState.bleedSwitch, 2},
      {"bleedValve", apuState.bleedValve, 2},       {"startActive", apuState.startActive, 0},
      {"stopLit", apuState.stopLit, 0},             {"stopCommand", apuState.stopCommand, 0},
      {"lampTest", apuState.lampTest, 0},           {"improperShutdown", apuState.improperShutdown, 0},
      {"apuTripped", apuState.apuTripped, 0},       {"fuelExhausted", apuState.fuelExhausted, 0},
      {"generatorFeed", apuState.generatorFeed, 0}, {"bleedFeed", apuState.bleedFeed, 0},
      {"tripInputA", apuState.tripInputA, 0},       {"tripInputB", apuState.tripInputB, 0},
  };
  for (const auto& v : values) EXPECT_EQ(v.value, v.installed) << v.name;
  EXPECT_EQ(apuState.apuRpm, 0.0f);
  EXPECT_EQ(apuState.ipcLinkOpen, 0) << "no server";
}

}  // namespace
}  // namespace apu_test
