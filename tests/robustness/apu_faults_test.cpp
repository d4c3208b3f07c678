// Faults around the APU panel: the offset server going away or stopping to
// answer in mid-run, a block name taken by another process before the
// panel's open, and a sound library that fails every load or play. The
// panel keeps working, calls no trapped service and reports nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apu/tests/apu_panel.h"
#include "tests/robustness/robust_server.h"

#ifndef _WIN32
#include "apu/apu_state.h"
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
    sim_host::SetVariable(kBatteryStateVar, 1.0);  // as the panel wishes: no key events
  }

  void ExpectNothingReported() {
    EXPECT_EQ(sim_host::TrapCount(), 0);
    for (int i = 0; i < sim_host::KeyEventCount(); ++i)
      EXPECT_EQ(sim_host::KeyEventAt(i).id, kBatteryKeyEvent);
  }
};

// --- a server that is gone or hung -----------------------------------------------
//
// An exchange that no server answers holds the panel thread for nine
// attempts: about 0.9 s with the server's window gone, 18.9 s with a server
// that no longer answers. The panel makes that one exchange, then drops the
// link: the APU spools down as on empty tanks, cannot start, and makes no
// exchange until it is installed again.

struct ServerLoss {
  const char* name;
  void (*lose)();
};

class ApuServerLost : public ApuFaults, public ::testing::WithParamInterface<ServerLoss> {
 protected:
  void BeforeInstall() override {
    Serve();
    ASSERT_TRUE(robust::CountSendAttempts("ZK8_N1_APU.gau"));
  }
};

// The APU turning on tank 0's fuel with the generator on it; then the
// server is lost and one failed exchange is all it costs until a new
// install, with the server back, runs the panel on the link again.
TEST_P(ApuServerLost, OneFailedExchangeThenNoneUntilTheNextInstall) {
  PowerUpAll();
  Click(StartButton);
  for (int i = 0; i < 100; ++i) PanelCycle();
  ASSERT_GT(Rpm(), 20.0f);
  ASSERT_LT(robust::PeekWord(kTank0), kFuel) << "fuel was drawn while the server was there";
#ifdef _WIN32
  uint32_t received = robust::ServerReceived();
#endif
  GetParam().lose();
  uint32_t attempts = robust::SendAttempts();

  float last = Rpm();
  PanelCycle();
  EXPECT_EQ(robust::SendAttempts() - attempts, 9u) << "the nine attempts of the first fuel probe";
  EXPECT_LT(Rpm(), last) << "spools down as on empty tanks";
#ifdef _WIN32
  // Wine takes back a timed-out message that the stalled server had not
  // yet picked up, so it gets between one and all nine of the attempts.
  bool stalled = offset_server::Running();
  if (stalled) {
    uint32_t got = robust::ServerReceived() - received;
    EXPECT_GE(got, 1u);
    EXPECT_LE(got, 9u);
    received += got;
  }
#endif
  CyclesToStop();
  EXPECT_EQ(Rpm(), 0.0f);
  Click(StartButton);
  PanelCycle();
  EXPECT_EQ(Shown(StartButton), 0.0) << "a start is refused";
  EXPECT_EQ(Rpm(), 0.0f);
  EXPECT_EQ(robust::SendAttempts() - attempts, 9u) << "no exchange after the failed one";
#ifdef _WIN32
  if (stalled) {
    EXPECT_EQ(robust::ServerReceived(), received) << "the server got nothing after that exchange";
  }
#endif
  ExpectNothingReported();

  Serve();  // a server again, with fuel in tank 0
  attempts = robust::SendAttempts();
  for (int i = 0; i < 3; ++i) PanelCycle();
  EXPECT_EQ(robust::SendAttempts(), attempts) << "nothing reaches it before a new install";
  RemoveAll();
  InstallAll();
  PowerUpAll();
  Click(StartButton);
  for (int i = 0; i < 3; ++i) PanelCycle();
  EXPECT_GT(Rpm(), 0.0f);
  EXPECT_LT(robust::PeekWord(kTank0), kFuel) << "the new install has the link";
}

INSTANTIATE_TEST_SUITE_P(Apu, ApuServerLost,
                         ::testing::Values(ServerLoss{"Gone", robust::StopServer},
                                           ServerLoss{"Stalled", robust::StallServer}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// The same drop wherever the panel's first unanswered exchange falls: in
// the middle of the fuel search, at the write-back, in either feed; with
// either code of a send that no server answered.
struct ExchangeFault {
  const char* name;
  bool fuelInTank2;    // tanks 0 and 1 empty: three probes
  uint32_t failing;    // the cycle's exchange that fails, from 1
  uint32_t lastError;  // 0: code 11, else 12
};

class ApuExchangeFails : public ApuFaults, public ::testing::WithParamInterface<ExchangeFault> {};

TEST_P(ApuExchangeFails, DropsTheLinkUntilTheNextInstall) {
  const ExchangeFault& c = GetParam();
  PowerUpAll();
  Click(StartButton);
  for (int i = 0; i < 100; ++i) PanelCycle();
  // Open the bleed valve: a cycle's exchanges are then the fuel search, the
  // write-back, the generator feed and the bleed feed.
  Click(BleedairSwitch, 0);
  sim_host::SetVariable(kTimerBaseVar, 100.0);
  PanelCycle();
  sim_host::SetVariable(kTimerBaseVar, 109.0);
  uint32_t delivered = windows_ops_twin::SendsDelivered();
  PanelCycle();
  ASSERT_EQ(windows_ops_twin::SendsDelivered() - delivered, 4u) << "the four exchanges of a cycle";
  if (c.fuelInTank2) {
    robust::PokeWord(kTank0, 0);
    robust::PokeWord(kTank0 + 16, kFuel);
    robust::PokeWord(kTank0 + 20, 1000);
  }

  uint32_t attempts = robust::SendAttempts();
  delivered = windows_ops_twin::SendsDelivered();
  windows_ops_twin::FailSends(false, c.lastError);
  windows_ops_twin::FailCall(windows_ops_twin::Op::SendMessageTimeout, c.failing, true);
  PanelCycle();
  EXPECT_EQ(windows_ops_twin::SendsDelivered() - delivered, c.failing - 1);
  EXPECT_EQ(robust::SendAttempts() - attempts, c.failing - 1 + 9) << "one exchange failed, none after it";
  EXPECT_EQ(windows_ops_twin::LiveViews() + windows_ops_twin::LiveHandles() + windows_ops_twin::LiveAtoms(), 0u) << "closed";
  EXPECT_EQ(apuState.ipcLinkOpen, 0);
  EXPECT_EQ(apuState.fuelExhausted, 1);
  uint32_t level = robust::PeekWord(kTank0);
  for (int i = 0; i < 5; ++i) PanelCycle();
  EXPECT_EQ(robust::SendAttempts() - attempts, c.failing - 1 + 9);
  EXPECT_EQ(robust::PeekWord(kTank0), level);
  ExpectNothingReported();

  RemoveAll();
  Serve();
  InstallAll();
  EXPECT_NE(apuState.ipcLinkOpen, 0);
  EXPECT_EQ(apuState.fuelExhausted, 0);
}

INSTANTIATE_TEST_SUITE_P(Apu, ApuExchangeFails,
                         ::testing::Values(ExchangeFault{"FuelSearch", true, 3, 0},
                                           ExchangeFault{"WriteBack", false, 2, 1460},
                                           ExchangeFault{"GeneratorFeed", false, 3, 0},
                                           ExchangeFault{"BleedFeed", false, 4, 1460}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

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
  return std::sscanf(windows_ops_twin::LastMappingName(), "FsasmLib:IPC:%X:%X", &pid, &n) == 2 ? n : 0;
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
  std::snprintf(name, sizeof name, "FsasmLib:IPC:%X:%X", windows_ops_twin::kDefaultProcessId, n + 1);
  windows_ops_twin::CreateForeignMapping(name);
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
    module_ = FreshModuleUnderTest();
    sim_host::Reset(module_);
    sound_stand_in::Reset();
    const char* paths[] = {kColdCrankPath, kRunPath, kShutdownPath, kStartPath};
    for (const char* path : paths) {
      if (fault.failLoads) sound_stand_in::SetLoadResult(path, 0);
      if (fault.failPlays) sound_stand_in::SetPlayResult(path, 0);
    }
    InstallAll();
    std::vector<double> shown;
    auto cycles = [&](int n) {
      for (int i = 0; i < n; ++i) {
        PanelCycle();
        for (int g = 0; g < GaugeTotal; ++g)
          for (int layer = 1; layer <= sim_host::LayerCount(G(g)); ++layer)
            shown.push_back(sim_host::LastValue(G(g), layer));
        shown.push_back(sim_host::KeyEventCount());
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
