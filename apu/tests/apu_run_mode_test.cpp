// The run-up model's choice in one call of the RI needle's value, on the
// shared state: each condition of each run mode flipped on its own, and the
// speed on both sides of 90, 20 and 0. Native only.
#include <string>

#include "apu/apu_state.h"
#include "apu/tests/apu_panel.h"

namespace apu_test {
namespace {

constexpr double kRunUp = 0.267;
constexpr double kColdCrank = 0.118;
constexpr double kSpooldown = -0.534;      // RezhimSwitch on
constexpr double kSpooldownCold = -0.12;   // RezhimSwitch off

struct ModeCase {
  const char* name;
  float rpm;
  void (*change)(ApuState& s);  // from the start conditions
  double permit;                // variable 769
  double step;                  // what one call adds to apuRpm
  int32_t startActive;          // after the call
};

// Powered in start mode, the start button held, the valve not open.
void StartConditions(ApuState& s) {
  s.mainSwitch = 1;
  s.fuelSwitch = 1;
  s.rezhimSwitch = 1;
  s.startActive = 1;
  s.bleedValve = 2;
}

class ApuRunMode : public ApuPanel, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ApuRunMode, OneCall) {
  const ModeCase& c = GetParam();
  StartConditions(apuState);
  c.change(apuState);
  apuState.apuRpm = c.rpm;
  sim_host::SetVariable(kRunPermitVar, c.permit);
  ShownNow(RI);
  float want = static_cast<float>(static_cast<double>(c.rpm) + c.step);
  if (want > 100.0f) want = 100.0f;
  if (want < 0.0f) want = 0.0f;
  EXPECT_EQ(apuState.apuRpm, want);
  EXPECT_EQ(apuState.startActive, c.startActive);
}

using S = ApuState&;
INSTANTIATE_TEST_SUITE_P(
    Apu, ApuRunMode,
    ::testing::Values(
        // A start: every condition of the run-up and of the powered permission.
        ModeCase{"RunUp", 10.0f, [](S) {}, 1.0, kRunUp, 1},
        ModeCase{"RunUpWithoutPermit", 10.0f, [](S) {}, 0.9, kSpooldown, 0},
        ModeCase{"RunUpWithoutFuelSwitch", 10.0f, [](S s) { s.fuelSwitch = 0; }, 1.0, kSpooldown, 0},
        ModeCase{"RunUpWithoutMainSwitch", 10.0f, [](S s) { s.mainSwitch = 0; }, 1.0, kSpooldown, 0},
        ModeCase{"RunUpFuelExhausted", 10.0f, [](S s) { s.fuelExhausted = 1; }, 1.0, kSpooldown, 0},
        ModeCase{"RunUpTripped", 10.0f, [](S s) { s.apuTripped = 1; }, 1.0, kSpooldown, 0},
        ModeCase{"RunUpAfterImproperShutdown", 10.0f, [](S s) { s.improperShutdown = 1; }, 1.0, kSpooldown, 0},
        ModeCase{"RunUpWithStopCommand", 10.0f, [](S s) { s.stopCommand = 1; }, 1.0, kSpooldown, 0},
        ModeCase{"RunUpWithValveOpenCranksCold", 10.0f, [](S s) { s.bleedValve = 1; }, 1.0, kColdCrank, 1},
        ModeCase{"RunUpWithoutButton", 10.0f, [](S s) { s.startActive = 0; }, 1.0, kSpooldown, 0},
        // Without the button: self-sustaining only above 90.
        ModeCase{"At90Holds", 90.0f, [](S s) { s.startActive = 0; }, 1.0, 0.0, 0},
        ModeCase{"Above90RunsUp", 90.25f, [](S s) { s.startActive = 0; }, 1.0, kRunUp, 0},
        ModeCase{"Below90SpoolsDown", 89.75f, [](S s) { s.startActive = 0; }, 1.0, kSpooldown, 0},
        ModeCase{"Above90ImproperHolds", 95.0f, [](S s) { s.improperShutdown = 1; }, 1.0, 0.0, 0},
        ModeCase{"Above90ValveOpenHolds", 95.0f, [](S s) { s.startActive = 0; s.bleedValve = 1; }, 1.0, 0.0, 0},
        ModeCase{"At100WithoutPermitRuns", 100.0f, [](S s) { s.startActive = 0; }, 0.0, 0.0, 0},
        ModeCase{"At100WithoutFuelSwitch", 100.0f, [](S s) { s.startActive = 0; s.fuelSwitch = 0; }, 0.0, kSpooldown, 0},
        ModeCase{"Below100WithoutPermit", 99.75f, [](S s) { s.startActive = 0; }, 0.0, kSpooldown, 0},
        // A cold crank: RezhimSwitch off; no fuel switch or fuel needed.
        ModeCase{"ColdCrank", 10.0f, [](S s) { s.rezhimSwitch = 0; }, 1.0, kColdCrank, 1},
        ModeCase{"ColdCrankWithoutFuel", 10.0f, [](S s) { s.rezhimSwitch = 0; s.fuelSwitch = 0; s.fuelExhausted = 1; },
                 1.0, kColdCrank, 1},
        ModeCase{"ColdCrankAfterImproperShutdown", 10.0f, [](S s) { s.rezhimSwitch = 0; s.improperShutdown = 1; }, 1.0,
                 kColdCrank, 1},
        ModeCase{"ColdCrankWithoutPermit", 10.0f, [](S s) { s.rezhimSwitch = 0; }, 0.0, kSpooldownCold, 0},
        ModeCase{"ColdCrankWithoutMainSwitch", 10.0f, [](S s) { s.rezhimSwitch = 0; s.mainSwitch = 0; }, 1.0,
                 kSpooldownCold, 0},
        ModeCase{"ColdCrankTripped", 10.0f, [](S s) { s.rezhimSwitch = 0; s.apuTripped = 1; }, 1.0, kSpooldownCold, 0},
        ModeCase{"ColdCrankWithoutButton", 10.0f, [](S s) { s.rezhimSwitch = 0; s.startActive = 0; }, 1.0,
                 kSpooldownCold, 0},
        ModeCase{"ColdCrankWithStopCommand", 10.0f, [](S s) { s.rezhimSwitch = 0; s.stopCommand = 1; }, 1.0,
                 kSpooldownCold, 0},
        ModeCase{"ColdCrankAt20Holds", 20.0f, [](S s) { s.rezhimSwitch = 0; }, 1.0, 0.0, 1},
        ModeCase{"ColdCrankBelow20", 19.75f, [](S s) { s.rezhimSwitch = 0; }, 1.0, kColdCrank, 1},
        // Spool-down ends on exactly 0.
        ModeCase{"SpooldownToZero", 0.25f, [](S s) { s.mainSwitch = 0; }, 1.0, kSpooldown, 0},
        ModeCase{"SpooldownAtZero", 0.0f, [](S s) { s.mainSwitch = 0; }, 1.0, 0.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step is taken in double from the stored float and rounded to a float
// once; phases of every rate, each starting where the last one left off,
// are compared bit for bit with that rule in every call.
TEST_F(ApuPanel, EveryStepIsRoundedOnceFromTheStoredFloat) {
  const struct {
    const char* name;
    void (*state)(ApuState& s);
    double rate;
    int calls;
  } phases[] = {
      {"RunUp", [](S s) { StartConditions(s); }, kRunUp, 150},
      {"Stop", [](S s) { s.stopCommand = 1; }, kSpooldown, 40},
      {"RunUpAgain", [](S s) { s.stopCommand = 0; s.startActive = 1; }, kRunUp, 100},
      {"SpooldownCold", [](S s) { s.mainSwitch = 0; s.rezhimSwitch = 0; }, kSpooldownCold, 300},
      {"ColdCrank", [](S s) { s.mainSwitch = 1; s.startActive = 1; }, kColdCrank, 50},
      {"SpooldownToZero", [](S s) { s.rezhimSwitch = 1; s.fuelSwitch = 0; }, kSpooldown, 40},
  };
  sim_host::SetVariable(kRunPermitVar, 1.0);
  float want = 0.0f;
  for (const auto& phase : phases) {
    phase.state(apuState);
    for (int call = 1; call <= phase.calls; ++call) {
      want = static_cast<float>(static_cast<double>(want) + phase.rate);
      if (want < 0.0f) want = 0.0f;
      ShownNow(RI);
      ASSERT_EQ(apuState.apuRpm, want) << phase.name << " call " << call;
    }
  }
  EXPECT_EQ(want, 0.0f);
}

}  // namespace
}  // namespace apu_test
