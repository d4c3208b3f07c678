// The APU run-up model as the host sees it: the RI needle's value cycle by
// cycle, with the switches clicked and the sounds logged.
#include <cstring>
#include <string>

#include "apu/tests/apu_panel.h"

namespace apu_test {
namespace {

using sound_stand_in::Op;

TEST_F(ApuPanel, StartRunsUpPast90On338AndLandsOnExactly100On375) {
  PowerUp(true);
  Click(StartButton);
  int passed90 = 0;
  float previous = 0.0f;
  for (int call = 1; call <= 400; ++call) {
    PanelCycle();
    float rpm = Rpm();
    ASSERT_LE(rpm, 100.0f) << "call " << call;
    if (passed90 == 0 && rpm > 90.0f) {
      passed90 = call;
      EXPECT_NEAR(rpm, 90.25, 0.01);
      EXPECT_EQ(Shown(RezhimLamp), 1.0);
    }
    if (call < 375) {
      EXPECT_LT(rpm, 100.0f) << "call " << call;
      EXPECT_GT(rpm, previous) << "call " << call;
      EXPECT_EQ(Shown(StartButton), 1.0) << "call " << call;
    }
    if (call == 375) {
      uint32_t bits;
      std::memcpy(&bits, &rpm, sizeof bits);
      EXPECT_EQ(bits, 0x42C80000u);
      // The button's pre-update in the same cycle sees 100 and releases.
      EXPECT_EQ(Shown(StartButton), 0.0);
    }
    if (call > 375) {
      EXPECT_EQ(rpm, 100.0f);
    }
    previous = rpm;
  }
  EXPECT_EQ(passed90, 338);
  // At 100 the run no longer needs the permit.
  sim_host::SetVariable(kRunPermitVar, 0.0);
  for (int i = 0; i < 5; ++i) PanelCycle();
  EXPECT_EQ(Rpm(), 100.0f);
}

TEST_F(ApuPanel, StartSoundsRestartStartSoundThenLoopRunSound) {
  PowerUp(true);
  Click(StartButton);
  PanelCycle();
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kStartPath), 1);
  for (int i = 0; i < 9; ++i) PanelCycle();
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kStartPath), 1) << "still playing: not restarted";
  sound_stand_in::SetPlaying(kStartPath, false);  // a start sound shorter than the run-up
  PanelCycle();
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kStartPath), 2);
  while (Rpm() != 100.0f) PanelCycle();
  EXPECT_TRUE(sound_stand_in::IsPlaying(kRunPath));
  EXPECT_FALSE(sound_stand_in::IsPlaying(kStartPath));
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kRunPath), 1);
  int last = sound_stand_in::CallCount() - 1;
  // RunSound is played looped before StartSound is stopped.
  EXPECT_EQ(sound_stand_in::CallAt(last).op, Op::Stop);
  EXPECT_STREQ(sound_stand_in::CallAt(last).path, kStartPath);
  EXPECT_EQ(sound_stand_in::CallAt(last - 1).op, Op::Play);
  EXPECT_EQ(sound_stand_in::CallAt(last - 1).argument, 1);
  EXPECT_STREQ(sound_stand_in::CallAt(last - 1).path, kRunPath);
  // Held at 100 with RunSound playing: nothing more to play or stop.
  int plays = sound_stand_in::CountOf(Op::Play, nullptr);
  int stops = sound_stand_in::CountOf(Op::Stop, nullptr);
  for (int i = 0; i < 5; ++i) PanelCycle();
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, nullptr), plays);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Stop, nullptr), stops);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kColdCrankPath), 0);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kShutdownPath), 0);
}

// A start with a short start sound, a stop and a cold crank play all four
// sounds; only the run sound loops.
TEST_F(ApuPanel, EverySoundPlaysWithItsLoopFlag) {
  PowerUp(true);
  Click(StartButton);
  for (int i = 0; i < 375; ++i) {
    PanelCycle();
    if (i == 10) sound_stand_in::SetPlaying(kStartPath, false);
  }
  ASSERT_EQ(Rpm(), 100.0f);
  Click(StopButton);
  CyclesToStop();
  Click(RezhimSwitch);
  Click(StartButton);
  for (int i = 0; i < 20; ++i) PanelCycle();
  const struct {
    const char* path;
    int loop;
    int plays;
  } sounds[] = {{kColdCrankPath, 0, 1}, {kRunPath, 1, 1}, {kShutdownPath, 0, 1}, {kStartPath, 0, 2}};
  for (const auto& sound : sounds) {
    EXPECT_EQ(sound_stand_in::CountOf(Op::Play, sound.path), sound.plays) << sound.path;
    for (int i = 0; i < sound_stand_in::CallCount(); ++i) {
      sound_stand_in::Call call = sound_stand_in::CallAt(i);
      if (call.op == Op::Play && std::strcmp(call.path, sound.path) == 0) {
        EXPECT_EQ(call.argument, sound.loop) << sound.path;
      }
    }
  }
}

TEST_F(ApuPanel, InstallLoadsSoundsThenSetsVolumeOfLoadedOnes) {
  // SetUp installed with every load succeeding.
  ASSERT_GE(sound_stand_in::CallCount(), 8);
  const char* order[] = {kColdCrankPath, kRunPath, kShutdownPath, kStartPath};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sound_stand_in::CallAt(i).op, Op::Load);
    EXPECT_STREQ(sound_stand_in::CallAt(i).path, order[i]);
    EXPECT_EQ(sound_stand_in::CallAt(4 + i).op, Op::SetVolume);
    EXPECT_EQ(sound_stand_in::CallAt(4 + i).argument, -1000);
    EXPECT_STREQ(sound_stand_in::CallAt(4 + i).path, order[i]);
  }
  // Pre-kill frees every slot in order.
  int before = sound_stand_in::CallCount();
  sim_host::Remove(G(RI));
  ASSERT_EQ(sound_stand_in::CallCount(), before + 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sound_stand_in::CallAt(before + i).op, Op::Free);
    EXPECT_STREQ(sound_stand_in::CallAt(before + i).path, order[i]);
  }
  sim_host::Install(G(RI));
}

class ApuPanelWithoutRunSound : public ApuPanel {
  void BeforeInstall() override { sound_stand_in::SetLoadResult(kRunPath, 0); }
};

TEST_F(ApuPanelWithoutRunSound, EveryCallAt100StopsStartSound) {
  EXPECT_EQ(sound_stand_in::CountOf(Op::SetVolume, kRunPath), 0) << "no volume for a failed load";
  StartToFullSpeed();
  int stops = sound_stand_in::CountOf(Op::Stop, kStartPath);
  for (int i = 0; i < 4; ++i) PanelCycle();
  EXPECT_EQ(sound_stand_in::CountOf(Op::Stop, kStartPath), stops + 4);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kRunPath), 0);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Load, kRunPath), 1) << "a failed load is never retried";
}

// A slot whose load failed, each of the four in turn, through a start with a
// short start sound, a stop, a cold crank and its spool-down: it is never
// asked whether it plays and never played, and the kill frees it all the same.
// The others play, except the shut-down sound, which follows only a playing
// run sound.
struct MissingSound {
  const char* name;
  const char* path;
  bool shutdownPlays;
};

class ApuPanelWithoutOneSound : public ApuPanel, public ::testing::WithParamInterface<MissingSound> {
  void BeforeInstall() override { sound_stand_in::SetLoadResult(GetParam().path, 0); }
};

TEST_P(ApuPanelWithoutOneSound, IsNeverAskedNorPlayedAndIsFreedAtKill) {
  const MissingSound& c = GetParam();
  StartToFullSpeed();
  sound_stand_in::SetPlaying(kStartPath, false);
  for (int i = 0; i < 3; ++i) PanelCycle();
  Click(StopButton);
  CyclesToStop();
  Click(RezhimSwitch);
  sim_host::SetVariable(kTimerBaseVar, 0.0);
  Click(StartButton);
  for (int i = 0; i < 30; ++i) PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 100.0);
  CyclesToStop();
  EXPECT_EQ(sound_stand_in::CountOf(Op::IsPlaying, c.path), 0);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, c.path), 0);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Load, c.path), 1);
  const char* paths[] = {kColdCrankPath, kRunPath, kShutdownPath, kStartPath};
  for (const char* other : paths) {
    if (std::strcmp(other, c.path) == 0) continue;
    bool plays = std::strcmp(other, kShutdownPath) != 0 || c.shutdownPlays;
    EXPECT_EQ(sound_stand_in::CountOf(Op::Play, other) >= 1, plays) << other;
  }
  sim_host::Remove(G(RI));
  for (const char* path : paths) EXPECT_EQ(sound_stand_in::CountOf(Op::Free, path), 1) << path;
  sim_host::Install(G(RI));
}

INSTANTIATE_TEST_SUITE_P(Apu, ApuPanelWithoutOneSound,
                         ::testing::Values(MissingSound{"ColdCrank", kColdCrankPath, true},
                                           MissingSound{"Run", kRunPath, false},
                                           MissingSound{"Shutdown", kShutdownPath, true},
                                           MissingSound{"Start", kStartPath, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cold-crank and shut-down sounds play to their end: neither is stopped
// when the phase that started it is over.
TEST_F(ApuPanel, CrankAndShutdownSoundsAreLeftToFinish) {
  StartToFullSpeed();
  Click(StopButton);
  CyclesToStop();
  EXPECT_TRUE(sound_stand_in::IsPlaying(kShutdownPath));
  Click(RezhimSwitch);
  sim_host::SetVariable(kTimerBaseVar, 0.0);
  Click(StartButton);
  for (int i = 0; i < 10; ++i) PanelCycle();
  ASSERT_TRUE(sound_stand_in::IsPlaying(kColdCrankPath));
  sim_host::SetVariable(kTimerBaseVar, 100.0);  // the hold ends: spool-down
  CyclesToStop();
  EXPECT_TRUE(sound_stand_in::IsPlaying(kColdCrankPath));
  EXPECT_EQ(sound_stand_in::CountOf(Op::Stop, kColdCrankPath), 0);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Stop, kShutdownPath), 0);
}

// The stop command holds until the speed is exactly 0: a start pressed in
// any of the last cycles of the spool-down is cancelled in that cycle and
// the speed goes on down; pressed once 0 is reached, it starts.
TEST_F(ApuPanel, AStartInTheLastCyclesOfASpooldownIsLost) {
  StartToFullSpeed();
  Click(StopButton);
  for (int i = 0; i < 185; ++i) PanelCycle();
  for (int i = 0; i < 3; ++i) {
    float before = Rpm();
    ASSERT_GT(before, 0.0f);
    Click(StartButton);
    PanelCycle();
    EXPECT_EQ(Shown(StartButton), 0.0) << "call " << 186 + i;
    EXPECT_LT(Rpm(), before);
  }
  ASSERT_EQ(Rpm(), 0.0f);
  Click(StartButton);
  PanelCycle();
  EXPECT_EQ(Rpm(), static_cast<float>(0.267));
  EXPECT_EQ(Shown(StartButton), 1.0);
}

class ApuPanelFailingPlay : public ApuPanel {
  void BeforeInstall() override { sound_stand_in::SetPlayResult(kStartPath, 0); }
};

TEST_F(ApuPanelFailingPlay, FailedPlayReloadsOnceAndRetriesOnce) {
  PowerUp(true);
  Click(StartButton);
  PanelCycle();
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kStartPath), 2);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Load, kStartPath), 2);
  EXPECT_EQ(sound_stand_in::CountOf(Op::SetVolume, kStartPath), 1) << "no volume after a reload";
}

TEST_F(ApuPanel, ColdCrankReaches20_06On170AndStaysThere) {
  PowerUp(false);
  Click(StartButton);
  for (int call = 1; call <= 170; ++call) {
    PanelCycle();
    if (call < 170) {
      ASSERT_LT(Rpm(), 20.0f) << "call " << call;
    }
  }
  EXPECT_NEAR(Rpm(), 20.06, 1e-3);
  float top = Rpm();
  for (int i = 0; i < 30; ++i) PanelCycle();
  EXPECT_EQ(Rpm(), top);
  EXPECT_EQ(Shown(StartButton), 1.0);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kColdCrankPath), 1);
  EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kStartPath), 0);
}

// From exactly 100 down to exactly 0, with what brought the speed down.
struct SpooldownCase {
  const char* name;
  int gauge;         // the control clicked at 100
  int callsTo0;
  bool improper;     // the ThresholdTemperatureLamp lights
  double rate;       // taken off per call, in double
};

class ApuSpooldown : public ApuPanel, public ::testing::WithParamInterface<SpooldownCase> {};

TEST_P(ApuSpooldown, FromFullSpeedToExactlyZero) {
  const SpooldownCase& c = GetParam();
  StartToFullSpeed();
  Click(c.gauge);
  float previous = 100.0f;
  int calls = 0;
  int below90 = 0;
  while (calls < 2000) {
    PanelCycle();
    ++calls;
    ASSERT_GE(Rpm(), 0.0f);
    ASSERT_LT(Rpm(), previous);
    // Each stored float exactly: the step in double from the stored float,
    // rounded once (a float rate ends on 0 in the same number of calls).
    float want = static_cast<float>(static_cast<double>(previous) - c.rate);
    ASSERT_EQ(Rpm(), want > 0.0f ? want : 0.0f) << "call " << calls;
    if (below90 == 0 && Rpm() < 90.0f) below90 = calls;
    if (calls == 1) {
      EXPECT_TRUE(sound_stand_in::IsPlaying(kShutdownPath));
      EXPECT_FALSE(sound_stand_in::IsPlaying(kRunPath));
    }
    previous = Rpm();
    if (Rpm() == 0.0f) break;
  }
  EXPECT_EQ(calls, c.callsTo0);
  if (c.callsTo0 == 188) {
    EXPECT_EQ(below90, 19);
  }
  EXPECT_EQ(Shown(ThresholdTemperatureLamp), c.improper ? 1.0 : 0.0);
  EXPECT_EQ(sound_stand_in::CountOf(sound_stand_in::Op::Play, kShutdownPath), 1);
  for (int i = 0; i < 5; ++i) PanelCycle();
  EXPECT_EQ(Rpm(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Apu, ApuSpooldown,
    ::testing::Values(SpooldownCase{"StopButton", StopButton, 188, false, 0.534},
                      SpooldownCase{"RezhimSwitchOff", RezhimSwitch, 834, true, 0.12},
                      SpooldownCase{"MainSwitchOff", MainSwitch, 188, true, 0.534},
                      SpooldownCase{"FuelSwitchOff", FuelSwitch, 188, false, 0.534}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApuPanel, StopEndsOnZeroThenStartWorksAgain) {
  StartToFullSpeed();
  Click(StopButton);
  EXPECT_EQ(ShownNow(StopButton), 1.0);
  PanelCycle();
  EXPECT_EQ(Shown(RezhimLamp), 0.0) << "dark the moment the stop button lights";
  EXPECT_GT(Rpm(), 90.0f);
  // A start while the stop is commanded does nothing.
  Click(StartButton);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 0.0);
  CyclesToStop();
  EXPECT_EQ(Shown(StopButton), 0.0);
  Click(StartButton);
  PanelCycle();
  EXPECT_GT(Rpm(), 0.0f) << "the stop command cleared at 0";
}

TEST_F(ApuPanel, PermitLostDuringRunUpSpoolsDown) {
  PowerUp(true);
  Click(StartButton);
  for (int i = 0; i < 374; ++i) PanelCycle();
  float before = Rpm();
  ASSERT_GT(before, 99.0f);
  sim_host::SetVariable(kRunPermitVar, 0.0);
  PanelCycle();
  EXPECT_LT(Rpm(), before);
  EXPECT_EQ(Shown(StartButton), 0.0);
}

TEST_F(ApuPanel, StartWithoutMainSwitchIsCancelledOnTheFirstCall) {
  Click(FuelSwitch);
  Click(RezhimSwitch);
  sim_host::SetVariable(kRunPermitVar, 1.0);
  Click(StartButton);
  EXPECT_EQ(ShownNow(StartButton), 1.0);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 0.0);
  EXPECT_EQ(Rpm(), 0.0f);
}

TEST_F(ApuPanel, NoPermitNoStart) {
  PowerUp(true);
  sim_host::SetVariable(kRunPermitVar, 0.9);  // truncates to 0
  Click(StartButton);
  PanelCycle();
  EXPECT_EQ(Rpm(), 0.0f);
  EXPECT_EQ(Shown(StartButton), 0.0);
}

class ApuBleed : public ApuPanel {
 protected:
  void OpenValve() {
    Click(BleedairSwitch, 0);
    sim_host::SetVariable(kTimerBaseVar, 1000.0);
    PanelCycle();
    ASSERT_EQ(Shown(BleedairSwitch), 1.0);
    sim_host::SetVariable(kTimerBaseVar, 1009.0);
    PanelCycle();
    ASSERT_EQ(Shown(BleedairSwitch), 2.0);
  }
};

// The valve stays open while its lever rests in the centre, also as the
// timer reading moves on past the valve's delay (within the button's hold).
TEST_F(ApuBleed, StartWithValveOpenIsAColdCrank) {
  OpenValve();
  PowerUp(true);
  Click(StartButton);
  for (int i = 0; i < 200; ++i) {
    sim_host::SetVariable(kTimerBaseVar, 1009.0 + (i < 11 ? i : 11));
    PanelCycle();
  }
  EXPECT_NEAR(Rpm(), 20.06, 1e-3);
  EXPECT_EQ(sound_stand_in::CountOf(sound_stand_in::Op::Play, kColdCrankPath), 1);
}

TEST_F(ApuBleed, ValveOpenedAtFullSpeedHoldsIt) {
  StartToFullSpeed();
  OpenValve();
  for (int i = 0; i < 20; ++i) PanelCycle();
  EXPECT_EQ(Rpm(), 100.0f);
  EXPECT_TRUE(sound_stand_in::IsPlaying(kRunPath));
}

TEST_F(ApuBleed, ValveOpenedDuringRunUpHoldsThenSpoolsDownOnRelease) {
  sim_host::SetVariable(kTimerBaseVar, 1000.0);
  PowerUp(true);
  Click(StartButton);
  for (int i = 0; i < 100; ++i) PanelCycle();
  Click(BleedairSwitch, 0);
  sim_host::SetVariable(kTimerBaseVar, 1000.0);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 1009.0);
  PanelCycle();  // the valve opens in this cycle's pre-update: a cold crank above 20
  float held = Rpm();
  for (int i = 0; i < 10; ++i) PanelCycle();
  EXPECT_EQ(Rpm(), held);
  EXPECT_EQ(Shown(StartButton), 1.0);
  sim_host::SetVariable(kTimerBaseVar, 1100.0);  // the button's hold ends
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 0.0);
  PanelCycle();
  EXPECT_LT(Rpm(), held);
}

}  // namespace
}  // namespace apu_test
