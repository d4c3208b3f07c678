// Faults around the APU panel: the offset server going away in mid-run, a
// block name taken by another process before the panel's open, and a sound
// library that fails every load or play. The panel keeps working, calls no
// trapped service and reports nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apu/tests/apu_panel.h"
#include "tests/robustness/robust_server.h"

#ifdef _WIN32
#include <chrono>
#endif

namespace {

using namespace apu_test;

constexpr uint32_t kTank0 = 0x0B74;
constexpr uint32_t kGeneratorOutput = 0x282C;
constexpr uint32_t kFuel = 0x400000;

class ApuFaults : public ApuPanel {
 protected:
  bool WithOffsetServer() override { return true; }
  void BeforeInstall() override { Serve(); }

  void Serve() {
    ASSERT_TRUE(robust::StartServer());
    robust::PokeWord(kTank0, kFuel);
    robust::PokeWord(kTank0 + 4, 1000);
  }

  // Everything on for a start; the generator on the APU.
  void PowerUpAll() {
    PowerUp(true);
    Click(BatterySwitch);
    Click(GeneratorSwitch, 5);
    test_host::SetVariable(kBatteryStateVar, 1.0);  // as the panel wishes: no key events
  }

  void ExpectNothingReported() {
    EXPECT_EQ(test_host::TrapCount(), 0);
    for (int i = 0; i < test_host::KeyEventCount(); ++i)
      EXPECT_EQ(test_host::KeyEventAt(i).id, kBatteryKeyEvent);
  }
};

// With the server gone every exchange fails: the fuel search finds nothing,
// so the APU spools down as on empty tanks; the rest of the panel goes on.
TEST_F(ApuFaults, ServerVanishesInMidRun) {
  PowerUpAll();
  Click(StartButton);
  for (int i = 0; i < 100; ++i) PanelCycle();
  float before = Rpm();
  ASSERT_GT(before, 20.0f);
  ASSERT_LT(robust::PeekWord(kTank0), kFuel) << "fuel was drawn while the server was there";
  robust::StopServer();
#ifndef _WIN32
  uint32_t sends = ipc_double::CallCount(ipc_double::Op::SendMessageTimeout);
  uint32_t slept = ipc_double::SleptMs();
  uint32_t delivered = ipc_double::SendsDelivered();
#else
  auto start = std::chrono::steady_clock::now();
#endif
  constexpr int kCycles = 2;
  for (int i = 0; i < kCycles; ++i) {
    float last = Rpm();
    PanelCycle();
    EXPECT_LT(Rpm(), last) << "spools down as on empty tanks";
  }
  EXPECT_EQ(Shown(FuelLamp), 1.0) << "the fuel lamp shows what the APU sees";
#ifndef _WIN32
  // Each failed exchange: nine attempts, nine waits of 100 ms, and nothing
  // else. Per cycle nine fuel probes and the generator's write.
  uint32_t attempts = ipc_double::CallCount(ipc_double::Op::SendMessageTimeout) - sends;
  EXPECT_EQ(ipc_double::SendsDelivered(), delivered);
  EXPECT_EQ(attempts % 9, 0u);
  EXPECT_EQ(ipc_double::SleptMs() - slept, attempts * 100);
  EXPECT_EQ(attempts / 9, uint32_t(kCycles * 10));
#else
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("server gone: %d cycles took %.1f s\n", kCycles, seconds);
  RecordProperty("vanished_cycle_seconds", std::to_string(seconds / kCycles));
#endif
  ExpectNothingReported();
}

// The name of this process's next block, with the open counter that the
// panel's link used last (read while it is open).
uint32_t CurrentOpenCount() {
#ifdef _WIN32
  for (uint32_t n = 1; n < 0x10000; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "FsasmLib:IPC:%lX:%X", GetCurrentProcessId(), n);
    if (GlobalFindAtomA(name) != 0) return n;
  }
  return 0;
#else
  uint32_t pid = 0, n = 0;
  return std::sscanf(ipc_double::LastMappingName(), "FsasmLib:IPC:%X:%X", &pid, &n) == 2 ? n : 0;
#endif
}

// A mapping of the block's name that exists already is refused, never
// shared: that install's panel runs without the link (no fuel drawn, no
// generator written), and the next install, under the next name, has it.
TEST_F(ApuFaults, BlockNameTakenBeforehand) {
  uint32_t n = CurrentOpenCount();
  ASSERT_NE(n, 0u) << "the install opened the link";
  RemoveAll();
  char name[64];
#ifdef _WIN32
  std::snprintf(name, sizeof name, "FsasmLib:IPC:%lX:%X", GetCurrentProcessId(), n + 1);
  HANDLE foreign = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x8000, name);
  ASSERT_NE(foreign, nullptr);
#else
  std::snprintf(name, sizeof name, "FsasmLib:IPC:%X:%X", ipc_double::kDefaultProcessId, n + 1);
  ipc_double::CreateForeignMapping(name);
#endif
  InstallAll();
  ASSERT_EQ(StartToFullSpeed(), 375) << "the APU runs without the link";
  EXPECT_EQ(robust::PeekWord(kTank0), kFuel) << "no fuel drawn";
  EXPECT_EQ(robust::PeekWord(kGeneratorOutput), 0u) << "no generator written";
#ifdef _WIN32
  auto* view = static_cast<const uint8_t*>(MapViewOfFile(foreign, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(view[i], 0) << "the other process's block was left alone";
  UnmapViewOfFile(view);
#endif
  ExpectNothingReported();

  RemoveAll();
  InstallAll();
  EXPECT_EQ(CurrentOpenCount(), n + 2) << "the next install, the next name";
  PowerUpAll();
  Click(StartButton);
  for (int i = 0; i < 3; ++i) PanelCycle();
  EXPECT_LT(robust::PeekWord(kTank0), kFuel) << "the link works again";
#ifdef _WIN32
  CloseHandle(foreign);
#endif
}

struct SoundFault {
  const char* name;
  bool failLoads;
  bool failPlays;
};

class ApuSoundFaults : public ApuFaults, public ::testing::WithParamInterface<SoundFault> {
 protected:
  bool WithOffsetServer() override { return false; }
  void BeforeInstall() override {}

  // The run as the panel shows it: every layer of every gauge and the key
  // event count, cycle by cycle.
  std::vector<double> Run(const SoundFault& fault) {
    RemoveAll();
    test_host::Reset(module_);
    sound_double::Reset();
    const char* paths[] = {kColdCrankPath, kRunPath, kShutdownPath, kStartPath};
    for (const char* path : paths) {
      if (fault.failLoads) sound_double::SetLoadResult(path, 0);
      if (fault.failPlays) sound_double::SetPlayResult(path, 0);
    }
    InstallAll();
    std::vector<double> shown;
    auto cycles = [&](int n) {
      for (int i = 0; i < n; ++i) {
        PanelCycle();
        for (int g = 0; g < GaugeTotal; ++g)
          for (int layer = 1; layer <= test_host::LayerCount(G(g)); ++layer)
            shown.push_back(test_host::LastValue(G(g), layer));
        shown.push_back(test_host::KeyEventCount());
      }
    };
    PowerUpAll();
    Click(StartButton);
    cycles(400);
    Click(StopButton);
    cycles(300);
    // A cold crank: RezhimSwitch off, start again.
    Click(RezhimSwitch);
    Click(StartButton);
    cycles(100);
    ExpectNothingReported();
    return shown;
  }
};

TEST_P(ApuSoundFaults, PanelRunsAsWithSound) {
  std::vector<double> normal = Run({"none", false, false});
  std::vector<double> faulty = Run(GetParam());
  ASSERT_EQ(faulty.size(), normal.size());
  for (size_t i = 0; i < normal.size(); ++i) ASSERT_EQ(faulty[i], normal[i]) << "value " << i;
}

INSTANTIATE_TEST_SUITE_P(Every, ApuSoundFaults,
                         ::testing::Values(SoundFault{"loads", true, false},
                                           SoundFault{"plays", false, true},
                                           SoundFault{"both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
