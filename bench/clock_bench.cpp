// One panel cycle of the "Clock": its pre-update, then the value callbacks
// of its layers (the three hands, the four sub-dial hands and the state
// window), at 12:30:15 with both stopwatches running.
#include <cstdio>
#include <cstdlib>

#include "bench/cycle_bench.h"
#include "host/testing/module_under_test.h"
#include "host/testing/test_host.h"

namespace {

constexpr uint32_t kTimeOfDay = 557;
constexpr uint32_t kSecondsOfMinute = 5;

test_host::AnyGaugeHeader* clock = nullptr;

__attribute__((noinline)) void ClockCycle() { test_host::Cycle(clock); }

void StopwatchesRunning() {
  test_host::Module module = OpenModuleUnderTest();
  test_host::Reset(module);
  clock = test_host::FindGauge(module, "Clock");
  if (clock == nullptr) std::exit(1);
  test_host::Install(clock);
  test_host::SetVariable(kTimeOfDay, 45015.0);
  test_host::SetVariable(kSecondsOfMinute, 15.0);
  ClockCycle();
  // Fresh module: both dials at reset; one click each starts them.
  if (test_host::Click(clock, 15, 141) != 1 || test_host::Click(clock, 203, 141) != 1) {
    std::fprintf(stderr, "clock_bench: button clicks not taken\n");
    std::exit(1);
  }
  ClockCycle();
}

const BenchCase kCases[] = {
    {"ClockCycle", StopwatchesRunning, ClockCycle},
};

}  // namespace

int main(int argc, char** argv) { return RunBenchCases(argc, argv, kCases, 1); }
