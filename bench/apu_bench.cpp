// One whole panel cycle of ZK8_N1_APU as the host runs it: the twenty gauges
// in the Linkage's order, each its pre-update then its value callbacks (the
// RI needle, the switch and button icons, the ten lamps), against the
// in-process offset server double.
//   ApuPanelCycleAtRest: installed, nothing switched on (no offset traffic).
//   ApuPanelCycleRunning: started to 100 %, generator and bleed air on:
//     each cycle probes the fuel tanks, draws fuel and writes the feeds.
#include <cstdio>
#include <cstdlib>

#include "apu/apu_state.h"
#include "host/offset_server/offset_ipc_double.h"
#include "bench/cycle_bench.h"
#include "host/testing/module_under_test.h"
#include "host/testing/sound_double.h"
#include "host/testing/test_host.h"

namespace {

enum { MainSwitch = 1, FuelSwitch = 2, GeneratorSwitch = 4, BleedairSwitch = 5, RezhimSwitch = 6, StartButton = 7 };
constexpr int kGaugeTotal = 20;
constexpr uint32_t kRunPermitVar = 769;
constexpr uint32_t kFirstTank = 0x0B74;

test_host::Module module;

test_host::AnyGaugeHeader* G(int index) { return test_host::GaugeAt(module, index); }

void Click(int gauge, int y) {
  if (test_host::Click(G(gauge), 0, y) != 1) {
    std::fprintf(stderr, "apu_bench: click on gauge %d not taken\n", gauge);
    std::exit(1);
  }
}

__attribute__((noinline)) void ApuPanelCycle() {
  for (int i = 0; i < kGaugeTotal; ++i) test_host::Cycle(G(i));
}

// Both cases start from the installed panel at rest, whichever runs first.
bool installed = false;

void AtRest() {
  if (installed) return;
  installed = true;
  module = OpenModuleUnderTest();
  test_host::Reset(module);
  sound_double::Reset();
  ipc_double::Reset();
  if (test_host::GaugeCount(module) != kGaugeTotal) std::exit(1);
  for (int i = 0; i < kGaugeTotal; ++i) test_host::Install(G(i));
  // A second install would find the link open and leave it unusable.
  if (apuState.ipcLinkOpen == 0) {
    std::fprintf(stderr, "apu_bench: the offset link did not open\n");
    std::exit(1);
  }
  ApuPanelCycle();
}

void Running() {
  AtRest();
  // Enough fuel in the first tank for far more cycles than a run takes.
  ipc_double::PokeWord(kFirstTank, 0x7FFFFFFF);
  ipc_double::PokeWord(kFirstTank + 4, 1000);
  Click(MainSwitch, 0);
  Click(FuelSwitch, 0);
  Click(RezhimSwitch, 0);
  Click(GeneratorSwitch, 0);
  Click(BleedairSwitch, 0);
  test_host::SetVariable(kRunPermitVar, 1.0);
  Click(StartButton, 0);
  int cycles = 0;
  do {
    ApuPanelCycle();
  } while (test_host::LastValue(G(0), 2) != 100.0 && ++cycles < 1000);
  ApuPanelCycle();
  uint32_t before = ipc_double::SendsDelivered();
  ApuPanelCycle();
  if (test_host::LastValue(G(0), 2) != 100.0 || ipc_double::SendsDelivered() == before) {
    std::fprintf(stderr, "apu_bench: the APU does not run at 100 %% with offset traffic\n");
    std::exit(1);
  }
}

const BenchCase kCases[] = {
    {"ApuPanelCycleAtRest", AtRest, ApuPanelCycle},
    {"ApuPanelCycleRunning", Running, ApuPanelCycle},
};

}  // namespace

int main(int argc, char** argv) {
  return RunBenchCases(argc, argv, kCases, 2);
}
