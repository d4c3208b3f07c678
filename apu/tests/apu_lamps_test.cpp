// Lamp and control thresholds on the shared state that clicks cannot reach
// exactly. Native only.
#include "apu/apu_state.h"
#include "apu/tests/apu_panel.h"

namespace apu_test {
namespace {

TEST_F(ApuPanel, RezhimLampAbove90UnlessTheStopButtonIsLit) {
  const struct {
    float rpm;
    int32_t stopLit;
    double shown;
  } cases[] = {{90.0f, 0, 0.0}, {90.25f, 0, 1.0}, {100.0f, 0, 1.0}, {100.0f, 1, 0.0}, {89.9f, 0, 0.0}};
  for (const auto& c : cases) {
    apuState.apuRpm = c.rpm;
    apuState.stopLit = c.stopLit;
    EXPECT_EQ(ShownNow(RezhimLamp), c.shown) << c.rpm << " stopLit " << c.stopLit;
  }
}

// The StopButton stays lit down to 90, and switching off above 90 is
// improper; at exactly 90 neither.
TEST_F(ApuPanel, ControlsOnBothSidesOf90) {
  const struct {
    float rpm;
    double stopLit;   // after a pre-update of the lit StopButton
    int32_t improper;  // after MainSwitch off
  } cases[] = {{90.25f, 1.0, 1}, {90.0f, 1.0, 0}, {89.75f, 0.0, 0}};
  for (const auto& c : cases) {
    apuState.apuRpm = c.rpm;
    apuState.stopLit = 1;
    sim_host::SendService(G(StopButton), PreUpdate);
    EXPECT_EQ(ShownNow(StopButton), c.stopLit) << c.rpm;
    apuState.mainSwitch = 1;
    apuState.improperShutdown = 0;
    Click(MainSwitch);
    EXPECT_EQ(apuState.improperShutdown, c.improper) << c.rpm;
  }
}

// Each lamp's own rule, outside the lamp test: on a row of the shared
// state, which of the ten are lit. The oil and RI-limit lamps never light
// by themselves; the TCA6 lamp shows a trip also with the panel unpowered.
TEST_F(ApuPanel, EachLampsOwnRule) {
  const struct {
    const char* name;
    void (*state)(ApuState& s);
    // Ready, BatteryLoad (751 at 1.0), Fuel, Rezhim, Zabornik, OilPressure,
    // ThresholdRI, ThresholdTemperature, TCA6Fail, OilLevel
    double lit[10];
  } rows[] = {
      {"AllOff", [](ApuState&) {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"MainSwitch", [](ApuState& s) { s.mainSwitch = 1; }, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"FuelSwitch", [](ApuState& s) { s.fuelSwitch = 1; }, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"MainAndFuel", [](ApuState& s) { s.mainSwitch = s.fuelSwitch = 1; }, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"RezhimWithFuelSwitchOff", [](ApuState& s) { s.rezhimSwitch = 1; }, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"RunningAt100", [](ApuState& s) { s.mainSwitch = s.fuelSwitch = s.rezhimSwitch = 1; s.apuRpm = 100.0f; },
       {1, 0, 1, 1, 1, 0, 0, 0, 0, 0}},
      {"StopLitAt100", [](ApuState& s) { s.rezhimSwitch = s.stopLit = s.stopCommand = 1; s.apuRpm = 100.0f; },
       {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"Improper", [](ApuState& s) { s.improperShutdown = 1; s.apuRpm = 95.0f; }, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0}},
      {"TrippedUnpowered", [](ApuState& s) { s.apuTripped = 1; }, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"TrippedPowered", [](ApuState& s) { s.mainSwitch = s.fuelSwitch = s.apuTripped = 1; },
       {0, 0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"BleedFeeding", [](ApuState& s) { s.mainSwitch = s.fuelSwitch = s.bleedFeed = s.bleedValve = 1; },
       {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"FlagsOfTwo", [](ApuState& s) { s.mainSwitch = s.fuelSwitch = s.rezhimSwitch = s.improperShutdown = 2; },
       {1, 0, 1, 0, 1, 0, 0, 1, 0, 0}},
      {"Everything",
       [](ApuState& s) {
         s = {};
         s.apuRpm = 100.0f;
         s.mainSwitch = s.fuelSwitch = s.batterySwitch = s.rezhimSwitch = s.startActive = 1;
         s.improperShutdown = s.apuTripped = s.fuelExhausted = s.ipcLinkOpen = s.generatorFeed = 1;
         s.generatorSwitch = s.bleedSwitch = s.bleedValve = 1;
         s.tripInputA = 9999;
         s.tripInputB = 9999;
       },
       {0, 0, 1, 1, 1, 0, 0, 1, 1, 0}},
  };
  const ApuState installed = apuState;
  sim_host::SetVariable(kBatteryLoadVar, 1.0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    apuState = installed;
    row.state(apuState);
    for (int lamp = 0; lamp < 10; ++lamp) EXPECT_EQ(ShownNow(ReadyLamp + lamp), row.lit[lamp]) << "lamp " << lamp;
  }
}

TEST_F(ApuPanel, ReadyLampDarkWhileBleedAirFeeds) {
  Click(MainSwitch);
  Click(FuelSwitch);
  EXPECT_EQ(ShownNow(ReadyLamp), 1.0);
  apuState.bleedFeed = 1;
  EXPECT_EQ(ShownNow(ReadyLamp), 0.0);
  apuState.lampTest = 1;
  EXPECT_EQ(ShownNow(ReadyLamp), 1.0);
}

TEST_F(ApuPanel, ExactlyOneHundredIsTheOnlyFullSpeed) {
  // Just below 100 the start button keeps holding and RunSound stays off.
  PowerUp(true);
  Click(StartButton);
  apuState.apuRpm = 99.99999f;
  sim_host::SendService(G(StartButton), PreUpdate);
  EXPECT_EQ(apuState.startActive, 1);
  PanelCycle();
  EXPECT_EQ(apuState.apuRpm, 100.0f) << "clamped";
  EXPECT_EQ(apuState.startActive, 0);
}

}  // namespace
}  // namespace apu_test
