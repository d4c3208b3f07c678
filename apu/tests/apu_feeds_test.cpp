// The generator and bleed-air feeds through the offset server double, and
// the battery wish that the generator feeds. Native only.
#include <cstring>

#include "apu/apu_state.h"
#include "apu/tests/apu_panel.h"

namespace apu_test {
namespace {

// Offsets in the server double's memory; the tests read each as an 8-byte double.
constexpr uint32_t kGeneratorOutput = 0x282C;
constexpr uint32_t kGeneratorVoltage = 0x2870;
constexpr uint32_t kBleedAir = 0x206C;

double PeekDouble(uint32_t offset) {
  double value = 0;
  windows_ops_twin::Peek(offset, 8, &value);
  return value;
}

class ApuFeeds : public ApuPanel {
 protected:
  bool WithOffsetServer() override { return true; }

  // One pre-update of a gauge; returns the exchanges it made.
  uint32_t Update(int gauge) {
    // Counting the difference leaves out exchanges made before this call, so a test may call this
    // repeatedly.
    uint32_t before = windows_ops_twin::SendsDelivered();
    // Only this gauge gets its pre-update. A whole PanelCycle would also run the speed model and
    // move the apuRpm that the tests set by hand.
    sim_host::SendService(G(gauge), PreUpdate);
    return windows_ops_twin::SendsDelivered() - before;
  }
};

struct GeneratorCase {
  const char* name;
  // y 0 selects the APU (position 1), 15 is off (position 2) and 30 selects the other source
  // (position 0).
  int clickY;          // GeneratorSwitch position by its click zone
  float rpm;
  double varA;         // 60
  double varB;         // 323
  // Decides the flag, the exchange count and both offsets; when false, output is ignored and both
  // offsets must still read 0.
  bool feeds;
  double output;       // at 0x282C when it feeds
};

class ApuGenerator : public ApuFeeds, public ::testing::WithParamInterface<GeneratorCase> {};

TEST_P(ApuGenerator, Feed) {
  const GeneratorCase& c = GetParam();
  Click(GeneratorSwitch, c.clickY);
  apuState.apuRpm = c.rpm;
  sim_host::SetVariable(60, c.varA);
  sim_host::SetVariable(323, c.varB);
  EXPECT_EQ(Update(GeneratorSwitch), c.feeds ? 1u : 0u) << "both writes in one exchange";
  EXPECT_EQ(apuState.generatorFeed, c.feeds ? 1 : 0);
  EXPECT_EQ(PeekDouble(kGeneratorOutput), c.feeds ? c.output : 0.0);
  EXPECT_EQ(PeekDouble(kGeneratorVoltage), c.feeds ? 28.0 : 0.0);
}

// On the APU the output is rpm * 10 / 100, so 50 gives 5.0, and any speed above 0 feeds. The other
// source gives a fixed 10.0 even at rpm 0, but needs A nonzero and B above 32000 after truncation:
// 32000.9 becomes 32000 and -0.9 becomes 0, so neither feeds, while -1 does.
INSTANTIATE_TEST_SUITE_P(
    Apu, ApuGenerator,
    ::testing::Values(GeneratorCase{"ApuAtRest", 0, 0.0f, 0, 0, false, 0},
                      GeneratorCase{"ApuJustTurning", 0, 0.01f, 0, 0, true, static_cast<double>(0.01f) * 10.0 / 100.0},
                      GeneratorCase{"ApuAt50", 0, 50.0f, 0, 0, true, 5.0},
                      GeneratorCase{"ApuAt100", 0, 100.0f, 0, 0, true, 10.0},
                      GeneratorCase{"Off", 15, 100.0f, 1, 40000, false, 0},
                      GeneratorCase{"OtherSource", 30, 0.0f, 1, 32001, true, 10.0},
                      GeneratorCase{"OtherSourceAt32000", 30, 100.0f, 1, 32000, false, 0},
                      GeneratorCase{"OtherSourceWithoutA", 30, 100.0f, 0.5, 40000, false, 0},
                      // Both variables are compared once truncated toward zero.
                      GeneratorCase{"OtherSourceJustAbove32000", 30, 100.0f, 1, 32000.9, false, 0},
                      GeneratorCase{"OtherSourceWithANegativeA", 30, 0.0f, -1, 32001, true, 10.0},
                      GeneratorCase{"OtherSourceWithASmallNegativeA", 30, 100.0f, -0.9, 40000, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApuFeeds, GeneratorFeedMakesTheBatteryWish) {
  Click(GeneratorSwitch, 0);
  apuState.apuRpm = 100.0f;
  sim_host::SetVariable(kBatteryStateVar, 0.0);
  // Must come before the battery's pre-update, which reads the flag set here. BatterySwitch stays
  // off, so the feed alone makes the wish differ from state 0 and fires the one key event.
  Update(GeneratorSwitch);
  Update(BatterySwitch);
  EXPECT_EQ(sim_host::KeyEventCount(), 1);
}

TEST_F(ApuFeeds, BleedFeedWhileTheLimitVariableIsBelow60) {
  // Open the valve: more than 8 units after the first reading.
  Click(BleedairSwitch, 0);
  sim_host::SetVariable(kTimerBaseVar, 50.0);
  // Takes 50 as the delay's first reading; at 59 the difference is 9, past the length of 8.
  Update(BleedairSwitch);
  sim_host::SetVariable(kTimerBaseVar, 59.0);
  apuState.apuRpm = 100.0f;
  sim_host::SetVariable(634, 59.9);
  // This single pre-update both opens the valve and feeds, so the valve's arrival is handled
  // before the feed.
  EXPECT_EQ(Update(BleedairSwitch), 1u);
  EXPECT_EQ(apuState.bleedValve, 1);
  EXPECT_EQ(PeekDouble(kBleedAir), 60.0);
  EXPECT_EQ(sim_host::Evaluate(G(ReadyLamp), 2), 0.0) << "dark while bleed air feeds";
  sim_host::SetVariable(634, 60.0);
  windows_ops_twin::Poke(kBleedAir, 8, "\0\0\0\0\0\0\0\0");
  // At 60 the write stops but the flag stays 1: the flag follows the valve and the speed, not the
  // limit.
  EXPECT_EQ(Update(BleedairSwitch), 0u);
  EXPECT_EQ(apuState.bleedFeed, 1);
  apuState.apuRpm = 0.01f;
  Update(BleedairSwitch);
  EXPECT_EQ(apuState.bleedFeed, 1) << "feeds while the APU turns at all";
  apuState.apuRpm = 0.0f;
  Update(BleedairSwitch);
  EXPECT_EQ(apuState.bleedFeed, 0);
}

// The feed written is the stored float times 60, divided by 100, in double:
// the exact double, for speeds where float arithmetic or the other order
// would give another.
TEST_F(ApuFeeds, BleedFeedIsTheExactDouble) {
  Click(BleedairSwitch, 0);
  sim_host::SetVariable(kTimerBaseVar, 50.0);
  Update(BleedairSwitch);
  sim_host::SetVariable(kTimerBaseVar, 59.0);
  sim_host::SetVariable(634, 0.0);
  const float speeds[] = {0.01f, 33.3f, 99.7f, 12.345f, 100.0f - 0.534f, 7.0f / 3.0f};
  int floatDiffers = 0, orderDiffers = 0;
  for (float rpm : speeds) {
    SCOPED_TRACE(rpm);
    apuState.apuRpm = rpm;
    ASSERT_EQ(Update(BleedairSwitch), 1u);
    double want = static_cast<double>(rpm) * 60.0 / 100.0;
    double written = PeekDouble(kBleedAir);
    EXPECT_EQ(std::memcmp(&written, &want, 8), 0) << written << " for " << want;
    floatDiffers += static_cast<double>(rpm * 60.0f / 100.0f) != want;
    orderDiffers += static_cast<double>(rpm) / 100.0 * 60.0 != want;
  }
  // The table tells the three apart.
  EXPECT_GT(floatDiffers, 0);
  EXPECT_GT(orderDiffers, 0);
}

// The feed flags of one install do not outlive it: after a reinstall with
// no server, whose link never recomputes them, the ReadyLamp is lit again.
TEST_F(ApuFeeds, AReinstallClearsTheFeeds) {
  Click(GeneratorSwitch, 0);
  Click(BleedairSwitch, 0);
  sim_host::SetVariable(kTimerBaseVar, 50.0);
  Update(BleedairSwitch);
  sim_host::SetVariable(kTimerBaseVar, 59.0);
  apuState.apuRpm = 100.0f;
  Update(BleedairSwitch);
  Update(GeneratorSwitch);
  ASSERT_EQ(apuState.bleedFeed, 1);
  ASSERT_EQ(apuState.generatorFeed, 1);
  RemoveAll();
  // Has to sit between removal and install, so that the new install finds no server to link to.
  windows_ops_twin::SetWindows(false, false);
  InstallAll();
  Click(MainSwitch);
  Click(FuelSwitch);
  // With both switches on, a bleedFeed left at 1 would be what keeps this lamp dark.
  EXPECT_EQ(ShownNow(ReadyLamp), 1.0);
  EXPECT_EQ(apuState.generatorFeed, 0);
}

class ApuFeedsWithoutServer : public ApuFeeds {
  bool WithOffsetServer() override { return false; }
};

TEST_F(ApuFeedsWithoutServer, NothingIsWrittenButTheFlagsFollow) {
  EXPECT_EQ(apuState.ipcLinkOpen, 0);
  Click(GeneratorSwitch, 0);
  apuState.apuRpm = 100.0f;
  Update(GeneratorSwitch);
  EXPECT_EQ(apuState.generatorFeed, 1) << "recomputed with the link closed too";
  // Set by hand with the valve never opened, so the 1 survives only if the pre-update leaves the
  // flag untouched.
  apuState.bleedFeed = 1;
  Update(BleedairSwitch);
  EXPECT_EQ(apuState.bleedFeed, 1) << "kept with the link closed";
  EXPECT_EQ(windows_ops_twin::CallCount(windows_ops_twin::Op::SendMessageTimeout), 0u);
}

}  // namespace
}  // namespace apu_test
