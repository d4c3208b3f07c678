// Orvane's eight variables fed each bad value in turn: every key event and
// sound call must be those of the value's clean equivalent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/simulator/module_under_test.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/sim_host.h"
#include "tests/robustness/bad_values.h"

namespace {

constexpr uint32_t kVariableIds[] = {400, 399, 439, 438, 478, 477, 517, 516};

std::vector<uint64_t> RunWith(uint32_t id, double value) {
  sim_host::Module module = OpenModuleUnderTest();
  sim_host::Reset(module);
  sound_stand_in::Reset();
  sim_host::AnyGaugeHeader* gauge = sim_host::FindGauge(module, "Vel-Sound");
  EXPECT_NE(gauge, nullptr);
  if (gauge == nullptr) return {};
  sim_host::Install(gauge);
  std::vector<uint64_t> trace;
  for (int cycle = 0; cycle < 6; ++cycle) {
    // Held, then cleared and set again: arming, firing and re-arming.
    sim_host::SetVariable(id, cycle == 3 ? 0.0 : value);
    sim_host::Cycle(gauge);
    robust::Hash h;
    for (int i = 0; i < sim_host::KeyEventCount(); ++i) {
      h.Add(sim_host::KeyEventAt(i).id);
      h.Add(sim_host::KeyEventAt(i).value);
    }
    for (int i = 0; i < sound_stand_in::CallCount(); ++i) {
      sound_stand_in::Call call = sound_stand_in::CallAt(i);
      h.Add(uint32_t(call.op));
      h.Add(uint32_t(call.result));
      h.Add(call.path, std::strlen(call.path));
    }
    trace.push_back(h.h);
  }
  sim_host::Remove(gauge);
  EXPECT_EQ(sim_host::TrapCount(), 0);
  return trace;
}

TEST(EventSoundBadValues, EachVariableActsAsItsCleanEquivalent) {
  // Arming and the first update's key event last as long as the module is
  // loaded: have them behind us so that every run starts alike.
  for (uint32_t id : kVariableIds) RunWith(id, 1.0);
  for (uint32_t id : kVariableIds) {
    for (const robust::BadValue& bad : robust::kBadValues) {
      SCOPED_TRACE("variable " + std::to_string(id) + " = " + bad.name);
      double equivalent = robust::CleanEquivalent(robust::Conversion::Int32, bad.value);
      EXPECT_EQ(RunWith(id, bad.value), RunWith(id, equivalent));
    }
  }
}

}  // namespace
