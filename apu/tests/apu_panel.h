// The APU panel as a host drives it: the module freshly loaded, every gauge
// installed, then panel cycles
// of all twenty gauges in the Linkage's order (pre-update, then the value
// callbacks), clicks in between. Natively the offset server double is told
// that no server exists, as under Wine, unless a test sets one up itself.
#pragma once

#include <gtest/gtest.h>

#include "host/simulator/module_under_test.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/sim_host.h"

#ifndef _WIN32
#include "host/offset_server/windows_ops_twin.h"
#endif

namespace apu_test {

using sim_host::AnyGaugeHeader;

enum GaugeIndex {
  RI, MainSwitch, FuelSwitch, BatterySwitch, GeneratorSwitch, BleedairSwitch, RezhimSwitch,
  StartButton, StopButton, LampCheckButton, ReadyLamp, BatteryLoadLamp, FuelLamp, RezhimLamp,
  ZabornikLamp, OilPressureLamp, ThresholdRILamp, ThresholdTemperatureLamp, TCA6FailLamp,
  OilLevelLamp, GaugeTotal
};

inline constexpr const char* kColdCrankPath = "SOUND\\ZK8_N1\\Hol_VSU.wav";
inline constexpr const char* kRunPath = "SOUND\\ZK8_N1\\VSU_Act.wav";
inline constexpr const char* kShutdownPath = "SOUND\\ZK8_N1\\VSU_Shut.wav";
inline constexpr const char* kStartPath = "SOUND\\ZK8_N1\\VSU_Strt.wav";

inline constexpr uint32_t kRunPermitVar = 769;
inline constexpr uint32_t kTimerBaseVar = 604;
inline constexpr uint32_t kBatteryStateVar = 364;
inline constexpr uint32_t kBatteryLoadVar = 751;
inline constexpr uint32_t kBatteryKeyEvent = 66241;

class ApuPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = FreshModuleUnderTest();
    sim_host::Reset(module_);
    sound_stand_in::Reset();
#ifndef _WIN32
    windows_ops_twin::Reset();
    if (!WithOffsetServer()) windows_ops_twin::SetWindows(false, false);
#endif
    BeforeInstall();
    InstallAll();
  }

  void TearDown() override { RemoveAll(); }

  // Hooks for fixtures: a server natively, sound results before the install.
  virtual bool WithOffsetServer() { return false; }
  virtual void BeforeInstall() {}

  void InstallAll() {
    for (int i = 0; i < GaugeTotal; ++i) sim_host::Install(G(i));
  }
  void RemoveAll() {
    for (int i = 0; i < GaugeTotal; ++i) sim_host::Remove(G(i));
  }

  AnyGaugeHeader* G(int index) const { return sim_host::GaugeAt(module_, index); }

  void PanelCycle() {
    sim_host::PanelCycle(module_);
  }
  // The top layer's value in the last cycle: needle, icon index or lamp.
  double Shown(int gauge) const { return sim_host::LastValue(G(gauge), 2); }
  // The top layer's value now, outside a cycle.
  double ShownNow(int gauge) const { return sim_host::Evaluate(G(gauge), 2); }
  float Rpm() const { return static_cast<float>(Shown(RI)); }

  void Click(int gauge, int y = 0) { ASSERT_EQ(sim_host::Click(G(gauge), 0, y), 1); }

  // MainSwitch, FuelSwitch and (for a start) RezhimSwitch on, run permitted.
  void PowerUp(bool startMode) {
    Click(MainSwitch);
    Click(FuelSwitch);
    if (startMode) Click(RezhimSwitch);
    sim_host::SetVariable(kRunPermitVar, 1.0);
  }

  // A start from cold to exactly 100; returns the number of cycles.
  int StartToFullSpeed() {
    PowerUp(true);
    Click(StartButton);
    int calls = 0;
    do {
      PanelCycle();
      ++calls;
    } while (Rpm() != 100.0f && calls < 1000);
    return calls;
  }

  // Cycles until apuRpm reads exactly 0; returns their number.
  int CyclesToStop(int limit = 2000) {
    int calls = 0;
    do {
      PanelCycle();
      ++calls;
    } while (Rpm() != 0.0f && calls < limit);
    return calls;
  }

  sim_host::Module module_{};
};

}  // namespace apu_test
