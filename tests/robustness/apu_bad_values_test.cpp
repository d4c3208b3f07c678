// Every simulator variable that the APU panel reads, fed each bad value in
// turn through a whole run (start, generator from both sources, bleed air,
// stop) with the offset server up: the panel must show, fire, play and
// write exactly what it does for the value's clean equivalent, and call no
// trapped service. Natively under UBSan, under Wine on the real .gau.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "apu/tests/apu_panel.h"
#include "tests/robustness/bad_values.h"
#include "tests/robustness/robust_server.h"

namespace {

using namespace apu_test;
using robust::Conversion;

constexpr uint32_t kTank0 = 0x0B74;
constexpr uint32_t kWatchedOffsets[] = {kTank0, 0x282C, 0x2830, 0x2870, 0x2874, 0x206C, 0x2070};

struct Variable {
  uint32_t id;
  double normal;  // its value while another is under test
  Conversion conversion;
};

// 751 is compared as a double by the battery load lamp: its equivalents are
// chosen by hand below.
constexpr Variable kVariables[] = {
    {604, 1000.0, Conversion::Low32},   // timer base, advanced every cycle
    {614, 1000.0, Conversion::Int32},   // trip input A
    {61, 100.0, Conversion::Int32},     // trip input B (times 1.859)
    {364, 0.0, Conversion::Int32},      // simulator battery state
    {60, 1.0, Conversion::Int32},       // other generator source A
    {323, 40000.0, Conversion::Int32},  // other generator source B
    {634, 0.0, Conversion::Int32},      // bleed limit
    {769, 1.0, Conversion::Int32},      // run permit (RI needle's sourceVariable)
    {751, 25.0, Conversion::Int32},     // battery load (its lamp's sourceVariable)
};

double Equivalent(const Variable& v, double value) {
  if (v.id != 751) return robust::CleanEquivalent(v.conversion, value);
  if (value != value) return 1e9;  // every comparison false: as a large value
  if (robust::Tiny(value)) return 0.0;
  return value > 0 ? 1e9 : -1e9;
}

class ApuBadValues : public ApuPanel {
 protected:
  bool WithOffsetServer() override { return true; }
  void BeforeInstall() override { Serve(); }

  void Serve() {
    ASSERT_TRUE(robust::StartServer());
    robust::PokeWord(kTank0, 0x400000);
    robust::PokeWord(kTank0 + 4, 1000);
  }

  // Each run from the module as freshly loaded.
  void Reinstall() {
    RemoveAll();
    module_ = FreshModuleUnderTest();
    sim_host::Reset(module_);
    sound_stand_in::Reset();
    Serve();
    InstallAll();
  }

  uint64_t Snapshot() {
    robust::Hash h;
    for (int g = 0; g < GaugeTotal; ++g)
      for (int layer = 1; layer <= sim_host::LayerCount(G(g)); ++layer)
        h.Add(sim_host::LastValue(G(g), layer));
    h.Add(uint32_t(sim_host::KeyEventCount()));
    h.Add(uint32_t(sound_stand_in::CallCount()));
    for (uint32_t offset : kWatchedOffsets) h.Add(robust::PeekWord(offset));
    return h.h;
  }

  // One run with variable id held at value (604 held, not advanced).
  std::vector<uint64_t> Run(uint32_t id, double value) {
    Reinstall();
    for (const Variable& v : kVariables) sim_host::SetVariable(v.id, v.normal);
    sim_host::SetVariable(id, value);
    std::vector<uint64_t> trace;
    auto cycles = [&](int n) {
      for (int i = 0; i < n; ++i) {
        if (id != 604) sim_host::SetVariable(604, sim_host::Variable(604) + 1);
        PanelCycle();
        trace.push_back(Snapshot());
      }
    };
    Click(MainSwitch);
    Click(FuelSwitch);
    Click(RezhimSwitch);
    Click(BatterySwitch);
    Click(GeneratorSwitch, 30);  // the other source
    Click(BleedairSwitch, 5);    // open
    Click(StartButton);
    cycles(200);
    Click(GeneratorSwitch, 5);   // the APU's generator
    cycles(250);
    Click(StopButton);
    cycles(100);
    EXPECT_EQ(sim_host::TrapCount(), 0);
    return trace;
  }
};

TEST_F(ApuBadValues, EachVariableActsAsItsCleanEquivalent) {
  std::map<std::pair<uint32_t, double>, std::vector<uint64_t>> clean;
  for (const Variable& v : kVariables) {
    for (const robust::BadValue& bad : robust::kBadValues) {
      SCOPED_TRACE("variable " + std::to_string(v.id) + " = " + bad.name);
      double equivalent = Equivalent(v, bad.value);
      auto key = std::make_pair(v.id, equivalent);
      if (clean.find(key) == clean.end()) clean[key] = Run(v.id, equivalent);
      std::vector<uint64_t> got = Run(v.id, bad.value);
      const std::vector<uint64_t>& want = clean[key];
      ASSERT_EQ(got.size(), want.size());
      for (size_t cycle = 0; cycle < got.size(); ++cycle)
        ASSERT_EQ(got[cycle], want[cycle]) << "first difference in cycle " << cycle;
    }
  }
}

// The run really exercises what the values feed: the APU reaches full
// speed, draws fuel and writes both generator feeds and the bleed air.
TEST_F(ApuBadValues, TheRunReachesEveryFeed) {
  Run(0, 0.0);
  EXPECT_LT(robust::PeekWord(kTank0), 0x400000u) << "fuel drawn";
  EXPECT_NE(robust::PeekWord(0x282C) | robust::PeekWord(0x2830), 0u) << "generator output";
  EXPECT_NE(robust::PeekWord(0x2870) | robust::PeekWord(0x2874), 0u) << "generator voltage";
  EXPECT_NE(robust::PeekWord(0x206C) | robust::PeekWord(0x2070), 0u) << "bleed air";
}

// Tank words as the server hands them over, any bit pattern: the draw is
// 16777.216 / capacity truncated to 32 bits unsigned, a capacity of 0 (an
// infinite quotient) draws nothing, and the level never wraps below 0.
TEST_F(ApuBadValues, TankWordsOfAnyBitPattern) {
  struct Case {
    uint32_t level, capacity, after;
  };
  const Case cases[] = {
      {1000, 0, 1000},                       // 16777.216 / 0 = inf: draw 0
      {0xFFFFFFFF, 1000, 0xFFFFFFFF - 16},   // the level is unsigned
      {0x80000000, 1000, 0x80000000 - 16},
      {0x7FC00000, 1, 0x7FC00000 - 16777},   // a float NaN's bits, as a level
      {16776, 1, 0},                         // less than the draw: empty, no wrap
      {16777, 1, 0},
      {1000, 0xFFFFFFFF, 1000},              // huge capacities draw nothing
      {1000, 0x7FF80000, 1000},
      {1000, 16777, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " capacity " + std::to_string(c.capacity));
    Reinstall();
    PowerUp(true);
    Click(StartButton);
    PanelCycle();  // the APU starts turning at the end of this cycle
    ASSERT_GT(Rpm(), 0.0f);
    robust::PokeWord(kTank0, c.level);
    robust::PokeWord(kTank0 + 4, c.capacity);
    PanelCycle();
    EXPECT_EQ(robust::PeekWord(kTank0), c.after);
    EXPECT_EQ(robust::PeekWord(kTank0 + 4), c.capacity) << "only the level is written back";
    EXPECT_EQ(sim_host::TrapCount(), 0);
  }
}

}  // namespace
