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
