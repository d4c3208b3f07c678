// One panel cycle of the "Clock": its pre-update, then the value callbacks
// of its layers (the three hands, the four sub-dial hands and the state
// window), at 12:30:15 with both stopwatches running.
#include <cstdio>
#include <cstdlib>

#include "benchmarks/cycle_bench.h"
#include "host/simulator/module_under_test.h"
#include "host/simulator/sim_host.h"

namespace {

constexpr uint32_t kTimeOfDay = 557;
constexpr uint32_t kSecondsOfMinute = 5;

sim_host::AnyGaugeHeader* clock = nullptr;

__attribute__((noinline)) void ClockCycle() { sim_host::Cycle(clock); }

void StopwatchesRunning() {
  sim_host::Module module = OpenModuleUnderTest();
  sim_host::Reset(module);
  clock = sim_host::FindGauge(module, "Clock");
  if (clock == nullptr) std::exit(1);
  sim_host::Install(clock);
  sim_host::SetVariable(kTimeOfDay, 45015.0);
  sim_host::SetVariable(kSecondsOfMinute, 15.0);
  ClockCycle();
  // Fresh module: both dials at reset; one click each starts them.
  if (sim_host::Click(clock, 15, 141) != 1 || sim_host::Click(clock, 203, 141) != 1) {
    std::fprintf(stderr, "clock_bench: button clicks not taken\n");
    std::exit(1);
  }
  ClockCycle();
}

const BenchCase kCases[] = {
    {"ClockCycle", StopwatchesRunning, ClockCycle, nullptr},
};

}  // namespace

int main(int argc, char** argv) { return RunBenchCases(argc, argv, kCases, 1); }
