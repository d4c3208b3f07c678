// The RI gauge's supervision against the offset server double: the fuel
// search and draw, the trip limits and the link's life. Native only.
#include <vector>

#include "apu/apu_state.h"
#include "apu/tests/apu_panel.h"
#include "host/offset_server/offset_block.h"

namespace apu_test {
namespace {

// Offsets of the level words, in the order the tests expect the search to take; each tank's
// capacity is the word 4 bytes on. The last two lie apart from the first seven, so the offsets
// can't be computed from the index.
constexpr uint32_t kTanks[] = {0x0B74, 0x0B7C, 0x0B84, 0x0B8C, 0x0B94, 0x0B9C, 0x0BA4, 0x1244, 0x124C};

class ApuSupervision : public ApuPanel {
 protected:
  bool WithOffsetServer() override { return true; }

  void SetTank(int index, uint32_t level, uint32_t capacity) {
    windows_ops_twin::PokeWord(kTanks[index], level);
    windows_ops_twin::PokeWord(kTanks[index] + 4, capacity);
  }
  uint32_t Level(int index) { return windows_ops_twin::PeekWord(kTanks[index]); }

  // One RI pre-update; returns the exchanges it made.
  uint32_t Supervise() {
    // Sends the pre-update to the RI gauge alone, so the difference in the counter is that gauge's
    // own traffic. A probe counts as one exchange although it reads two words.
    uint32_t before = windows_ops_twin::SendsDelivered();
    sim_host::SendService(G(RI), PreUpdate);
    return windows_ops_twin::SendsDelivered() - before;
  }

  // The click toggles the switch, so call this once, with the switch still off. Setting the rpm
  // directly skips a start; without rotation the search runs but draws nothing and checks no trip
  // limit.
  void TurningWithMainSwitch() {
    Click(MainSwitch);
    apuState.apuRpm = 50.0f;
  }
};

// The body does nothing itself: the link must already be open from the fixture's set-up.
TEST_F(ApuSupervision, InstallOpensTheLink) { EXPECT_NE(apuState.ipcLinkOpen, 0); }

TEST_F(ApuSupervision, DrawsFromTheFirstTankHoldingFuel) {
  TurningWithMainSwitch();
  SetTank(3, 5000, 1000);
  SetTank(4, 7000, 1000);
  EXPECT_EQ(Supervise(), 4u + 1u) << "four probes, one write-back";
  EXPECT_EQ(Level(3), 5000u - 16u);
  EXPECT_EQ(Level(4), 7000u);
  EXPECT_EQ(apuState.fuelExhausted, 0);
}

// Every offset that a served block read, in order.
std::vector<uint32_t> readOffsets;
// Matches the plain function type the serve hook takes, which is why the offsets gather in a
// namespace variable. Write requests are skipped, so a write-back leaves no trace in the list, and
// a block that fails validation adds nothing.
void RecordReads(uint8_t* bytes) {
  offset_block::Block block;
  if (!offset_block::Block::Validate(bytes, kIpcMappingSize, &block)) return;
  offset_block::Request request;
  for (uint32_t cursor = 0; block.Next(&cursor, &request);)
    if (request.kind == kIpcKindRead) readOffsets.push_back(request.offset);
}

// The fuel in one tank alone, each of the nine in turn: the search probes
// the tanks before it in table order, level then capacity, and draws from
// that tank only.
TEST_F(ApuSupervision, FuelInAnyOneTankIsFoundInTableOrder) {
  TurningWithMainSwitch();
  readOffsets.clear();
  windows_ops_twin::SetServeHook(RecordReads);
  for (int tank = 0; tank < 9; ++tank) {
    SCOPED_TRACE(testing::Message() << "tank " << tank);
    // Refills on each pass, so the 16 units drawn never add up from one pass to the next. The
    // empty tanks keep a capacity of 1000, so it is the level that makes the search pass them by.
    for (int i = 0; i < 9; ++i) SetTank(i, 0, 1000);
    SetTank(tank, 50000, 1000);
    readOffsets.clear();
    // Tank 0 gives one probe and one write-back, 2 exchanges; tank 8 gives nine probes and one
    // write-back, 10.
    EXPECT_EQ(Supervise(), static_cast<uint32_t>(tank) + 2u) << "a probe per tank, one write-back";
    std::vector<uint32_t> probed;
    for (int i = 0; i <= tank; ++i) {
      probed.push_back(kTanks[i]);
      probed.push_back(kTanks[i] + 4);
    }
    EXPECT_EQ(readOffsets, probed);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Level(i), i == tank ? 50000u - 16u : 0u) << "tank " << i;
    EXPECT_EQ(apuState.fuelExhausted, 0);
  }
  windows_ops_twin::SetServeHook(nullptr);
}

TEST_F(ApuSupervision, AllTanksEmptyExhaustsTheFuel) {
  TurningWithMainSwitch();
  readOffsets.clear();
  windows_ops_twin::SetServeHook(RecordReads);
  // Nine probes and no write-back, since no tank was given fuel.
  EXPECT_EQ(Supervise(), 9u);
  windows_ops_twin::SetServeHook(nullptr);
  std::vector<uint32_t> probed;
  for (uint32_t offset : kTanks) {
    probed.push_back(offset);
    probed.push_back(offset + 4);
  }
  EXPECT_EQ(readOffsets, probed) << "every tank's level and capacity, in table order";
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Level(i), 0u) << "nothing written";
  EXPECT_EQ(apuState.fuelExhausted, 1);
  // And the APU spools down on it.
  PanelCycle();
  EXPECT_LT(Rpm(), 50.0f);
}

// The expected draws equal 16777 / capacity in whole numbers: 1000 gives 16, 3 gives 5592, and
// 16778 or more gives 0. Capacity 0 must draw 0 and not divide. 65536 + 1000 would draw 16 if just
// its low 16 bits were used, and 0xFFFFFFFF would count as -1 if taken as signed.
TEST_F(ApuSupervision, DrawDependsOnCapacity) {
  const struct {
    uint32_t capacity;
    uint32_t draw;
  } cases[] = {{1000, 16},  {16777, 1},          {16778, 0},          {0, 0},    {1, 16777},
               {3, 5592},   {65536 + 1000, 0},   {0x80000000u, 0},    {0xFFFFFFFF, 0}};
  TurningWithMainSwitch();
  for (const auto& c : cases) {
    SetTank(0, 100000, c.capacity);
    Supervise();
    EXPECT_EQ(Level(0), 100000u - c.draw) << "capacity " << c.capacity;
    EXPECT_EQ(apuState.fuelExhausted, 0) << "capacity " << c.capacity;
  }
}

// A tank whose capacity reads 0 holds its fuel for ever: the APU keeps
// drawing nothing from it, and the tanks after it are never reached.
TEST_F(ApuSupervision, ATankOfCapacityZeroIsNeverEmptied) {
  TurningWithMainSwitch();
  SetTank(1, 7, 0);
  SetTank(2, 5000, 1000);
  // Probes of tanks 0 and 1, then a write-back of the unchanged level: a draw of 0 still costs the
  // third exchange.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Supervise(), 3u);
  EXPECT_EQ(Level(1), 7u);
  EXPECT_EQ(Level(2), 5000u);
  EXPECT_EQ(apuState.fuelExhausted, 0);
}

TEST_F(ApuSupervision, ALevelBelowTheDrawEmptiesTheTankThenTheNextIsUsed) {
  TurningWithMainSwitch();
  SetTank(0, 10, 1000);
  SetTank(1, 500, 1000);
  // The draw would be 16 but the tank holds 10, so the level stops at 0 instead of wrapping. The
  // missing 6 are not taken from the next tank in the same pass.
  Supervise();
  EXPECT_EQ(Level(0), 0u);
  EXPECT_EQ(Level(1), 500u);
  EXPECT_EQ(Supervise(), 3u);
  EXPECT_EQ(Level(1), 484u);
}

TEST_F(ApuSupervision, MainSwitchOffMakesNoTrafficAndFreezesFuelExhausted) {
  Click(MainSwitch);
  // The tanks are empty and the APU is at rest, yet the flag is set: the search needs just the
  // main switch.
  Supervise();
  ASSERT_EQ(apuState.fuelExhausted, 1);
  Click(MainSwitch);
  SetTank(0, 100, 1000);
  EXPECT_EQ(Supervise(), 0u);
  EXPECT_EQ(apuState.fuelExhausted, 1);
}

TEST_F(ApuSupervision, AtRestTheSearchRunsButNothingIsDrawnOrLimited) {
  Click(MainSwitch);
  SetTank(2, 100, 1000);
  sim_host::SetVariable(614, 9999.0);
  // Three probes reach tank 2 and no write-back follows. Variable 614 is far above either limit,
  // but its lookup count stays 0, so at rest it isn't even read.
  EXPECT_EQ(Supervise(), 3u);
  EXPECT_EQ(Level(2), 100u);
  EXPECT_EQ(apuState.fuelExhausted, 0);
  EXPECT_EQ(apuState.apuTripped, 0);
  EXPECT_EQ(sim_host::LookupCount(614), 0);
}

// One row of inputs for the limits. 614 is cut to a whole number and must exceed 3300 while
// starting or 4400 otherwise, so 4400.9 counts as 4400 and does not trip. 61 keeps its fraction:
// 291.0 passes and 291.02 trips.
struct TripCase {
  double varA;   // 614
  double varB;   // 61
  bool starting;
  bool trips;
};

class ApuTrip : public ApuSupervision, public ::testing::WithParamInterface<TripCase> {};

TEST_P(ApuTrip, Limits) {
  const TripCase& c = GetParam();
  TurningWithMainSwitch();
  SetTank(0, 100000, 1000);
  // Set directly to choose between the two limits for 614 without running a start.
  apuState.startActive = c.starting ? 1 : 0;
  sim_host::SetVariable(614, c.varA);
  sim_host::SetVariable(61, c.varB);
  Supervise();
  EXPECT_EQ(apuState.apuTripped, c.trips ? 1 : 0);
  EXPECT_EQ(apuState.tripInputA, static_cast<int32_t>(c.varA));
}

INSTANTIATE_TEST_SUITE_P(Apu, ApuTrip,
                         ::testing::Values(TripCase{3301, 0, true, true}, TripCase{3301, 0, false, false},
                                           TripCase{3300, 0, true, false}, TripCase{4400, 0, false, false},
                                           TripCase{4400.9, 0, false, false}, TripCase{4401, 0, false, true},
                                           TripCase{0, 291.0, false, false}, TripCase{0, 291.02, false, true},
                                           TripCase{-5000, -1000, true, false}));

TEST_F(ApuSupervision, ATripLatchesUntilTheNextInstall) {
  Click(FuelSwitch);
  TurningWithMainSwitch();
  SetTank(0, 100000, 1000);
  EXPECT_EQ(sim_host::Evaluate(G(ReadyLamp), 2), 1.0);
  sim_host::SetVariable(614, 5000.0);
  PanelCycle();
  EXPECT_EQ(Shown(TCA6FailLamp), 1.0);
  EXPECT_EQ(Shown(ReadyLamp), 0.0);
  // The cause is gone, yet the fail lamp must stay lit over the next cycles.
  sim_host::SetVariable(614, 0.0);
  for (int i = 0; i < 3; ++i) PanelCycle();
  EXPECT_EQ(Shown(TCA6FailLamp), 1.0);
  // Tripped: not even a cold crank.
  sim_host::SetVariable(kRunPermitVar, 1.0);
  // Lets the APU run down first, so that an rpm of 0 after the start button shows the start was
  // refused.
  CyclesToStop();
  Click(StartButton);
  PanelCycle();
  EXPECT_EQ(Rpm(), 0.0f);
  // Remove before installing again: a second install on an open link would leave it unusable.
  RemoveAll();
  InstallAll();
  PanelCycle();
  EXPECT_EQ(Shown(TCA6FailLamp), 0.0);
}

TEST_F(ApuSupervision, ASecondInstallWithoutKillLeavesTheLinkUnusable) {
  // The fixture has already installed this gauge, so this is the second install on the same open
  // link. From then on even the main switch brings no traffic.
  sim_host::Install(G(RI));
  EXPECT_EQ(apuState.ipcLinkOpen, 0);
  Click(MainSwitch);
  EXPECT_EQ(Supervise(), 0u);
}

TEST_F(ApuSupervision, KillClosesTheLink) {
  sim_host::Remove(G(RI));
  // Removing the RI gauge alone must give back the view, the handles and the atom; the install
  // that follows then opens the link afresh.
  EXPECT_EQ(windows_ops_twin::LiveViews(), 0u);
  EXPECT_EQ(windows_ops_twin::LiveHandles(), 0u);
  EXPECT_EQ(windows_ops_twin::LiveAtoms(), 0u);
  sim_host::Install(G(RI));
  EXPECT_NE(apuState.ipcLinkOpen, 0);
}

// A server that answers but refuses: every probe looks like an empty tank,
// and the link stays for the next cycle.
TEST_F(ApuSupervision, RefusedExchangesLookLikeEmptyTanks) {
  TurningWithMainSwitch();
  SetTank(0, 100, 1000);
  // A nonzero message result stands for refusal. Tank 0 holds 100 but its probe yields nothing, so
  // the search goes on through the nine tanks and reports the fuel exhausted.
  windows_ops_twin::SetMessageResult(2);
  EXPECT_EQ(Supervise(), 9u);
  EXPECT_EQ(apuState.fuelExhausted, 1);
  windows_ops_twin::SetMessageResult(0);
  EXPECT_EQ(Supervise(), 2u);
  EXPECT_EQ(apuState.fuelExhausted, 0);
  // A single draw of 16 from 100: the refused pass took nothing.
  EXPECT_EQ(Level(0), 100u - 16u);
}

// A whole start against the server: fuel is drawn while the APU turns.
TEST_F(ApuSupervision, AStartDrawsFuel) {
  SetTank(0, 1000000, 1000);
  int calls = StartToFullSpeed();
  // 375 calls but 374 draws of 16, 5984 in total, because one pre-update still finds the APU at
  // rest. A change in the spool-up rate moves both numbers together.
  EXPECT_EQ(calls, 375);
  EXPECT_EQ(Level(0), 1000000u - 16u * 374u) << "nothing drawn before the first step";
}

}  // namespace
}  // namespace apu_test
