// The switches, buttons and lamps of the APU panel through clicks and
// cycles: click zones, the shut-off rule, the button timers, the battery
// sync and every lamp's condition.
#include "apu/tests/apu_panel.h"

namespace apu_test {
namespace {

TEST_F(ApuPanel, ControlsComeUpOffAndOnlyTheBatteryLoadLampCanLight) {
  sim_host::SetVariable(kBatteryLoadVar, 5.0);
  PanelCycle();
  for (int g : {MainSwitch, FuelSwitch, BatterySwitch, RezhimSwitch, StartButton, StopButton, LampCheckButton})
    EXPECT_EQ(Shown(g), 0.0) << g;
  EXPECT_EQ(Shown(GeneratorSwitch), 2.0);
  EXPECT_EQ(Shown(BleedairSwitch), 2.0);
  for (int g = ReadyLamp; g <= OilLevelLamp; ++g) EXPECT_EQ(Shown(g), 0.0) << g;
  sim_host::SetVariable(kBatteryLoadVar, 0.0);
  PanelCycle();
  EXPECT_EQ(Shown(BatteryLoadLamp), 1.0);
}

// Whatever the last install left on: a new install brings every control up
// off and the APU at rest, before any cycle and after one.
TEST_F(ApuPanel, AReinstallBringsEverythingUpOff) {
  StartToFullSpeed();
  Click(BatterySwitch);
  Click(GeneratorSwitch, 0);
  Click(BleedairSwitch, 0);
  Click(LampCheckButton);
  PanelCycle();
  Click(RezhimSwitch);  // improper: the ThresholdTemperatureLamp
  Click(StopButton);
  Click(StartButton);
  RemoveAll();
  InstallAll();
  sim_host::SetVariable(kBatteryLoadVar, 5.0);
  for (int g : {MainSwitch, FuelSwitch, BatterySwitch, RezhimSwitch, StartButton, StopButton, LampCheckButton})
    EXPECT_EQ(ShownNow(g), 0.0) << g;
  EXPECT_EQ(ShownNow(GeneratorSwitch), 2.0);
  EXPECT_EQ(ShownNow(BleedairSwitch), 2.0);
  for (int g = ReadyLamp; g <= OilLevelLamp; ++g) EXPECT_EQ(ShownNow(g), 0.0) << g;
  // Powered with the permit but no click: nothing starts.
  Click(MainSwitch);
  Click(FuelSwitch);
  Click(RezhimSwitch);
  PanelCycle();
  EXPECT_EQ(Rpm(), 0.0f);
  EXPECT_EQ(Shown(StartButton), 0.0);
  EXPECT_EQ(Shown(ThresholdTemperatureLamp), 0.0);
  EXPECT_EQ(Shown(BleedairSwitch), 2.0);
}

TEST_F(ApuPanel, ClickZonesOfTheThreePositionSwitches) {
  struct Zone {
    int gauge;
    int y;
    double shown;
  };
  const Zone zones[] = {
      {GeneratorSwitch, 0, 1.0},  {GeneratorSwitch, 10, 1.0}, {GeneratorSwitch, 11, 2.0},
      {GeneratorSwitch, 21, 2.0}, {GeneratorSwitch, 22, 0.0}, {GeneratorSwitch, 31, 0.0},
      {BleedairSwitch, 0, 1.0},   {BleedairSwitch, 16, 1.0},  {BleedairSwitch, 17, 0.0},
      {BleedairSwitch, 31, 0.0},
  };
  for (const Zone& z : zones) {
    Click(z.gauge, z.y);
    EXPECT_EQ(ShownNow(z.gauge), z.shown) << "gauge " << z.gauge << " y " << z.y;
  }
}

TEST_F(ApuPanel, ClicksReachOnlyTheControls) {
  EXPECT_EQ(sim_host::Click(G(RI), 93, 93), -1);
  for (int g = ReadyLamp; g <= OilLevelLamp; ++g) EXPECT_EQ(sim_host::Click(G(g), 1, 1), -1);
  for (int g = MainSwitch; g <= LampCheckButton; ++g) EXPECT_EQ(sim_host::Click(G(g), 0, 0), 1);
}

TEST_F(ApuPanel, TwoPositionSwitchesToggle) {
  for (int g : {MainSwitch, FuelSwitch, BatterySwitch, RezhimSwitch}) {
    Click(g);
    EXPECT_EQ(ShownNow(g), 1.0) << g;
    Click(g);
    EXPECT_EQ(ShownNow(g), 0.0) << g;
  }
}

TEST_F(ApuPanel, GaugeCallbacksIgnoreOtherCodes) {
  PowerUp(true);
  Click(StartButton);
  for (int g = RI; g <= LampCheckButton; ++g) sim_host::SendService(G(g), 4);
  for (int g : {MainSwitch, FuelSwitch, RezhimSwitch, StartButton}) EXPECT_EQ(ShownNow(g), 1.0) << g;
}

// Switching the APU off: when it counts as improper.
TEST_F(ApuPanel, MainSwitchOffWhileRunningIsImproper) {
  StartToFullSpeed();
  Click(FuelSwitch);  // spool down without a stop command
  for (int i = 0; i < 10; ++i) PanelCycle();
  ASSERT_GT(Rpm(), 90.0f);
  ASSERT_LT(Rpm(), 96.0f);
  Click(MainSwitch);
  PanelCycle();
  EXPECT_EQ(Shown(ThresholdTemperatureLamp), 1.0);
}

TEST_F(ApuPanel, MainSwitchOffBelow90WithoutStartIsNot) {
  StartToFullSpeed();
  Click(FuelSwitch);
  for (int i = 0; i < 29; ++i) PanelCycle();
  ASSERT_LT(Rpm(), 90.0f);
  Click(MainSwitch);
  PanelCycle();
  EXPECT_EQ(Shown(ThresholdTemperatureLamp), 0.0);
}

TEST_F(ApuPanel, MainSwitchOffDuringACommandedStopIsNot) {
  StartToFullSpeed();
  Click(StopButton);
  PanelCycle();
  Click(MainSwitch);
  PanelCycle();
  EXPECT_GT(Rpm(), 90.0f);
  EXPECT_EQ(Shown(ThresholdTemperatureLamp), 0.0);
}

TEST_F(ApuPanel, MainSwitchOffDuringStartLeavesTheButtonToTheModel) {
  PowerUp(true);
  Click(StartButton);
  PanelCycle();
  Click(MainSwitch);
  EXPECT_EQ(ShownNow(StartButton), 1.0);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 0.0);
  EXPECT_EQ(Shown(ThresholdTemperatureLamp), 1.0);
}

TEST_F(ApuPanel, RezhimSwitchOffDuringStartReleasesTheButton) {
  PowerUp(true);
  Click(StartButton);
  PanelCycle();
  Click(RezhimSwitch);
  EXPECT_EQ(ShownNow(StartButton), 0.0);
  EXPECT_EQ(ShownNow(ThresholdTemperatureLamp), 1.0);
}

TEST_F(ApuPanel, ImproperShutdownBarsRunUpUntilAColdCrankHoldEnds) {
  StartToFullSpeed();
  Click(RezhimSwitch);  // improper: spools down at 0.12
  CyclesToStop();
  Click(RezhimSwitch);
  Click(StartButton);  // a start in start mode is cancelled at once
  PanelCycle();
  EXPECT_EQ(Rpm(), 0.0f);
  EXPECT_EQ(Shown(StartButton), 0.0);
  EXPECT_EQ(Shown(ThresholdTemperatureLamp), 1.0);
  // A cold crank whose hold runs out forgives it.
  Click(RezhimSwitch);
  sim_host::SetVariable(kTimerBaseVar, 500.0);
  Click(StartButton);
  PanelCycle();
  EXPECT_GT(Rpm(), 0.0f);
  sim_host::SetVariable(kTimerBaseVar, 521.0);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 0.0);
  EXPECT_EQ(Shown(ThresholdTemperatureLamp), 0.0);
  CyclesToStop();
  Click(RezhimSwitch);
  Click(StartButton);
  PanelCycle();
  EXPECT_GT(Rpm(), 0.0f) << "run-up allowed again";
}

TEST_F(ApuPanel, StopButtonAnswersOnlyInStartMode) {
  Click(StopButton);
  EXPECT_EQ(ShownNow(StopButton), 0.0);
  Click(RezhimSwitch);
  Click(StopButton);
  EXPECT_EQ(ShownNow(StopButton), 1.0);
}

// In cold-crank mode the StopButton neither lights nor stops anything: the
// crank goes on, its button held.
TEST_F(ApuPanel, StopButtonOutOfStartModeLeavesACrankAlone) {
  PowerUp(false);
  Click(StartButton);
  for (int i = 0; i < 200; ++i) PanelCycle();
  float top = Rpm();
  ASSERT_GT(top, 20.0f);
  Click(StopButton);
  EXPECT_EQ(ShownNow(StopButton), 0.0);
  for (int i = 0; i < 5; ++i) PanelCycle();
  EXPECT_EQ(Rpm(), top);
  EXPECT_EQ(Shown(StartButton), 1.0);
  EXPECT_EQ(Shown(StopButton), 0.0);
}

// RezhimSwitch on while a cold crank holds its button: with the fuel switch
// on the crank becomes a run-up; without it the APU spools down in start
// mode's rate and the button releases. Switching on is never improper.
TEST_F(ApuPanel, RezhimSwitchOnDuringAColdCrank) {
  const struct {
    bool fuelSwitch;
    double step;
    double button;
  } cases[] = {{true, 0.267, 1.0}, {false, -0.534, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fuelSwitch ? "fuel switch on" : "fuel switch off");
    RemoveAll();
    InstallAll();
    Click(MainSwitch);
    if (c.fuelSwitch) Click(FuelSwitch);
    sim_host::SetVariable(kRunPermitVar, 1.0);
    sim_host::SetVariable(kTimerBaseVar, 0.0);
    Click(StartButton);
    for (int i = 0; i < 200; ++i) PanelCycle();
    float top = Rpm();
    ASSERT_GT(top, 20.0f);
    ASSERT_EQ(Shown(StartButton), 1.0);
    Click(RezhimSwitch);
    PanelCycle();
    EXPECT_EQ(Rpm(), static_cast<float>(static_cast<double>(top) + c.step));
    EXPECT_EQ(Shown(StartButton), c.button);
    EXPECT_EQ(Shown(ThresholdTemperatureLamp), 0.0);
  }
}

// Right after an install the valve is neither open nor closed: a command
// either way travels for the whole delay, and a start is a run-up.
TEST_F(ApuPanel, AfterInstallTheValveIsNeitherOpenNorClosed) {
  const struct {
    int y;
    double lever;
  } commands[] = {{31, 0.0}, {0, 1.0}};
  for (const auto& command : commands) {
    SCOPED_TRACE(testing::Message() << "lever at y " << command.y);
    RemoveAll();
    InstallAll();
    sim_host::SetVariable(kTimerBaseVar, 300.0);
    PanelCycle();
    Click(BleedairSwitch, command.y);
    PanelCycle();
    EXPECT_EQ(Shown(BleedairSwitch), command.lever) << "travelling";
    sim_host::SetVariable(kTimerBaseVar, 308.0);
    PanelCycle();
    EXPECT_EQ(Shown(BleedairSwitch), command.lever) << "travelling";
    sim_host::SetVariable(kTimerBaseVar, 309.0);
    PanelCycle();
    EXPECT_EQ(Shown(BleedairSwitch), 2.0) << "arrived";
  }
  RemoveAll();
  InstallAll();
  PowerUp(true);
  Click(StartButton);
  PanelCycle();
  EXPECT_EQ(Rpm(), static_cast<float>(0.267));
}

TEST_F(ApuPanel, StartButtonPressedAgainKeepsItsTimer) {
  PowerUp(false);
  sim_host::SetVariable(kTimerBaseVar, 10.0);
  Click(StartButton);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 25.0);
  Click(StartButton);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 30.0);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 1.0);
  sim_host::SetVariable(kTimerBaseVar, 31.0);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 0.0);
}

// A hold that the run-up model cancels goes idle: the next start's hold
// counts from its own first reading.
TEST_F(ApuPanel, ACancelledStartForgetsItsHold) {
  PowerUp(false);
  sim_host::SetVariable(kTimerBaseVar, 10.0);
  Click(StartButton);
  PanelCycle();
  Click(MainSwitch);  // off: the model cancels the start
  PanelCycle();
  ASSERT_EQ(Shown(StartButton), 0.0);
  Click(MainSwitch);
  sim_host::SetVariable(kTimerBaseVar, 25.0);
  Click(StartButton);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 31.0);  // past the cancelled hold's end only
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 1.0);
  sim_host::SetVariable(kTimerBaseVar, 46.0);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 0.0);
}

// Each timer expires in the first pre-update whose reading exceeds its first
// reading by more than its length; a reading that stands still holds it.
struct TimerCase {
  const char* name;
  int gauge;       // clicked to start the timer
  int y;
  uint32_t length;
  int shownGauge;  // what shows the timer running
  double running;
  double expired;
};

class ApuTimer : public ApuPanel, public ::testing::WithParamInterface<TimerCase> {};

// The readings are unsigned: one above 2^31 counts on like any other.
TEST_P(ApuTimer, ExpiresOnlyPastItsLength) {
  const TimerCase& c = GetParam();
  PowerUp(false);  // a cold crank keeps the start button held
  for (double r : {4000.0, 3000000000.0}) {
    SCOPED_TRACE(testing::Message() << "first reading " << r);
    sim_host::SetVariable(kTimerBaseVar, r);
    Click(c.gauge, c.y);
    PanelCycle();
    EXPECT_EQ(Shown(c.shownGauge), c.running);
    for (int i = 0; i < 5; ++i) PanelCycle();
    EXPECT_EQ(Shown(c.shownGauge), c.running) << "a reading that stands still";
    sim_host::SetVariable(kTimerBaseVar, r + c.length + 0.9);  // truncates to r + length
    PanelCycle();
    EXPECT_EQ(Shown(c.shownGauge), c.running);
    sim_host::SetVariable(kTimerBaseVar, r + c.length + 1);
    PanelCycle();
    EXPECT_EQ(Shown(c.shownGauge), c.expired);
    if (c.gauge == BleedairSwitch) Click(c.gauge, 31);  // back to closed for the next round
    PanelCycle();
    sim_host::SetVariable(kTimerBaseVar, r + 100);
    PanelCycle();
    PanelCycle();
  }
}

// Pressed again while it runs: the timer keeps the end of its first press.
TEST_P(ApuTimer, APressWhileItRunsKeepsItsEnd) {
  const TimerCase& c = GetParam();
  PowerUp(false);
  constexpr double r = 700.0;
  sim_host::SetVariable(kTimerBaseVar, r);
  Click(c.gauge, c.y);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, r + c.length);
  Click(c.gauge, c.y);
  PanelCycle();
  EXPECT_EQ(Shown(c.shownGauge), c.running);
  sim_host::SetVariable(kTimerBaseVar, r + c.length + 1);
  PanelCycle();
  EXPECT_EQ(Shown(c.shownGauge), c.expired);
}

// A panel removed while a timer runs: the next install's timer counts from
// its own first reading, also when the click comes before the first cycle.
TEST_P(ApuTimer, AReinstallForgetsATimerInProgress) {
  const TimerCase& c = GetParam();
  PowerUp(false);
  sim_host::SetVariable(kTimerBaseVar, 1000.0);
  Click(c.gauge, c.y);
  PanelCycle();
  RemoveAll();
  InstallAll();
  PowerUp(false);
  sim_host::SetVariable(kTimerBaseVar, 1005.0);
  Click(c.gauge, c.y);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 1000.0 + c.length + 1);  // past the old end only
  PanelCycle();
  EXPECT_EQ(Shown(c.shownGauge), c.running);
  sim_host::SetVariable(kTimerBaseVar, 1005.0 + c.length + 1);
  PanelCycle();
  EXPECT_EQ(Shown(c.shownGauge), c.expired);
}

INSTANTIATE_TEST_SUITE_P(
    Apu, ApuTimer,
    ::testing::Values(TimerCase{"BleedValve", BleedairSwitch, 0, 8, BleedairSwitch, 1.0, 2.0},
                      TimerCase{"StartHold", StartButton, 0, 20, StartButton, 1.0, 0.0},
                      TimerCase{"LampTest", LampCheckButton, 0, 2, OilLevelLamp, 1.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A hold that ended goes idle at once: a press in the same panel cycle, before
// the next pre-update, gets a whole hold of its own, not the old end.
TEST_F(ApuPanel, AStartPressedRightAfterAHoldEndedGetsAWholeHold) {
  PowerUp(false);  // a cold crank keeps the start button held
  sim_host::SetVariable(kTimerBaseVar, 4000.0);
  Click(StartButton, 0);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 4021.0);
  PanelCycle();
  ASSERT_EQ(Shown(StartButton), 0.0) << "the first hold ended";
  Click(StartButton, 0);
  sim_host::SetVariable(kTimerBaseVar, 4022.0);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 1.0);
  sim_host::SetVariable(kTimerBaseVar, 4042.0);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 1.0);
  sim_host::SetVariable(kTimerBaseVar, 4043.0);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 0.0);
}

// A command taken back (the lever set to the valve's state) stops the
// delay; the next command's delay counts from its own first reading.
TEST_F(ApuPanel, BleedCommandTakenBackStartsTheNextDelayAfresh) {
  Click(BleedairSwitch, 0);  // open
  sim_host::SetVariable(kTimerBaseVar, 100.0);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 109.0);
  PanelCycle();
  ASSERT_EQ(Shown(BleedairSwitch), 2.0) << "open";
  Click(BleedairSwitch, 31);  // close
  sim_host::SetVariable(kTimerBaseVar, 200.0);
  PanelCycle();
  Click(BleedairSwitch, 0);  // open again: taken back
  PanelCycle();
  ASSERT_EQ(Shown(BleedairSwitch), 2.0);
  Click(BleedairSwitch, 31);
  sim_host::SetVariable(kTimerBaseVar, 205.0);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 209.0);
  PanelCycle();
  EXPECT_EQ(Shown(BleedairSwitch), 0.0) << "still travelling";
  sim_host::SetVariable(kTimerBaseVar, 214.0);
  PanelCycle();
  EXPECT_EQ(Shown(BleedairSwitch), 2.0);
}

TEST_F(ApuPanel, BleedCommandEqualToTheValveSpringsBackAtOnce) {
  Click(BleedairSwitch, 0);
  sim_host::SetVariable(kTimerBaseVar, 100.0);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 109.0);
  PanelCycle();
  ASSERT_EQ(Shown(BleedairSwitch), 2.0);
  Click(BleedairSwitch, 0);  // open again: the valve is open already
  PanelCycle();
  EXPECT_EQ(Shown(BleedairSwitch), 2.0);
}

// --- battery sync ---------------------------------------------------------------

void ToggleBattery(uint32_t id, uint32_t) {
  if (id == kBatteryKeyEvent) sim_host::SetVariable(kBatteryStateVar, sim_host::Variable(kBatteryStateVar) == 0 ? 1 : 0);
}

TEST_F(ApuPanel, BatterySyncFiresWhileStateAndWishDiffer) {
  sim_host::SetVariable(kBatteryStateVar, 1.0);
  PanelCycle();
  ASSERT_EQ(sim_host::KeyEventCount(), 1);
  EXPECT_EQ(sim_host::KeyEventAt(0).id, kBatteryKeyEvent);
  EXPECT_EQ(sim_host::KeyEventAt(0).value, 0u);
  PanelCycle();
  EXPECT_EQ(sim_host::KeyEventCount(), 2) << "a simulator that does not follow hears it again";

  sim_host::SetKeyEventHook(ToggleBattery);
  PanelCycle();
  EXPECT_EQ(sim_host::Variable(kBatteryStateVar), 0.0);
  PanelCycle();
  EXPECT_EQ(sim_host::KeyEventCount(), 3);
  Click(BatterySwitch);
  PanelCycle();
  PanelCycle();
  EXPECT_EQ(sim_host::KeyEventCount(), 4);
  EXPECT_EQ(sim_host::Variable(kBatteryStateVar), 1.0);
  sim_host::SetVariable(kBatteryStateVar, 1.9);  // truncated
  PanelCycle();
  EXPECT_EQ(sim_host::KeyEventCount(), 4);
}

// --- lamps --------------------------------------------------------------------------

TEST_F(ApuPanel, LampTestLightsAllTen) {
  sim_host::SetVariable(kBatteryLoadVar, 1.0);
  Click(LampCheckButton);
  PanelCycle();
  for (int g = ReadyLamp; g <= OilLevelLamp; ++g) EXPECT_EQ(Shown(g), 1.0) << g;
  EXPECT_EQ(Shown(LampCheckButton), 1.0);
}

TEST_F(ApuPanel, LampConditions) {
  struct Step {
    int click;  // -1: none
    int lamp;
    double shown;
  };
  const Step steps[] = {
      {MainSwitch, ZabornikLamp, 1.0}, {-1, ReadyLamp, 0.0},      {FuelSwitch, ReadyLamp, 1.0},
      {-1, FuelLamp, 0.0},             {RezhimSwitch, FuelLamp, 1.0}, {MainSwitch, ReadyLamp, 0.0},
      {-1, ZabornikLamp, 0.0},
  };
  for (const Step& s : steps) {
    if (s.click >= 0) Click(s.click);
    PanelCycle();
    EXPECT_EQ(Shown(s.lamp), s.shown) << "lamp " << s.lamp << " after " << s.click;
  }
  for (int g : {OilPressureLamp, ThresholdRILamp, OilLevelLamp, TCA6FailLamp}) EXPECT_EQ(Shown(g), 0.0) << g;
}

TEST_F(ApuPanel, BatteryLoadLampBelowOneTenth) {
  const struct {
    double value;
    double shown;
  } cases[] = {{0.09, 1.0}, {0.0999, 1.0}, {0.1, 0.0}, {0.5, 0.0}, {-1.0, 1.0}};
  for (const auto& c : cases) {
    sim_host::SetVariable(kBatteryLoadVar, c.value);
    EXPECT_EQ(ShownNow(BatteryLoadLamp), c.shown) << c.value;
  }
}

}  // namespace
}  // namespace apu_test
