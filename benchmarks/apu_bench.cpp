// One whole panel cycle of ZK8_N1_APU as the host runs it: the twenty gauges
// in the Linkage's order, each its pre-update then its value callbacks (the
// RI needle, the switch and button icons, the ten lamps), against the
// in-process offset server double.
//   ApuPanelCycleAtRest: installed, nothing switched on (no offset traffic).
//   ApuPanelCycleRunning: started to 100 %, generator on, then bleed air
//     opened as a flight opens it (the panel clock, variable 604, moving
//     on while the valve travels): each cycle probes the fuel tanks, draws
//     fuel and writes both feeds. With --count it prints the exchanges a
//     measured cycle made.
#include <cstdio>
#include <cstdlib>

#include "apu/apu_state.h"
#include "host/offset_server/windows_ops_twin.h"
#include "benchmarks/cycle_bench.h"
#include "host/simulator/module_under_test.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/sim_host.h"

namespace {

enum { MainSwitch = 1, FuelSwitch = 2, GeneratorSwitch = 4, BleedairSwitch = 5, RezhimSwitch = 6, StartButton = 7 };
constexpr int kGaugeTotal = 20;
constexpr uint32_t kRunPermitVar = 769;
constexpr uint32_t kTimerBaseVar = 604;
constexpr uint32_t kFirstTank = 0x0B74;

sim_host::Module module;

sim_host::AnyGaugeHeader* G(int index) { return sim_host::GaugeAt(module, index); }

void Click(int gauge, int y) {
  if (sim_host::Click(G(gauge), 0, y) != 1) {
    std::fprintf(stderr, "apu_bench: click on gauge %d not taken\n", gauge);
    std::exit(1);
  }
}

__attribute__((noinline)) void ApuPanelCycle() { sim_host::PanelCycle(module); }

uint32_t sendsAfterSetUp = 0;

// Both cases start from the installed panel at rest, whichever runs first.
bool installed = false;

void AtRest() {
  if (installed) return;
  installed = true;
  module = OpenModuleUnderTest();
  sim_host::Reset(module);
  sound_stand_in::Reset();
  windows_ops_twin::Reset();
  if (sim_host::GaugeCount(module) != kGaugeTotal) std::exit(1);
  for (int i = 0; i < kGaugeTotal; ++i) sim_host::Install(G(i));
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
  windows_ops_twin::PokeWord(kFirstTank, 0x7FFFFFFF);
  windows_ops_twin::PokeWord(kFirstTank + 4, 1000);
  Click(MainSwitch, 0);
  Click(FuelSwitch, 0);
  Click(RezhimSwitch, 0);
  Click(GeneratorSwitch, 0);
  sim_host::SetVariable(kRunPermitVar, 1.0);
  Click(StartButton, 0);
  int cycles = 0;
  do {
    ApuPanelCycle();
  } while (sim_host::LastValue(G(0), 2) != 100.0 && ++cycles < 1000);
  // Up opens the valve once the clock has moved past its travel time.
  Click(BleedairSwitch, 0);
  for (int tick = 1; tick <= 12; ++tick) {
    sim_host::SetVariable(kTimerBaseVar, tick);
    ApuPanelCycle();
  }
  uint32_t before = windows_ops_twin::SendsDelivered();
  ApuPanelCycle();
  if (sim_host::LastValue(G(0), 2) != 100.0 || windows_ops_twin::SendsDelivered() == before ||
      apuState.bleedFeed != 1) {
    std::fprintf(stderr, "apu_bench: the APU does not run at 100 %% with offset traffic and bleed air\n");
    std::exit(1);
  }
  sendsAfterSetUp = windows_ops_twin::SendsDelivered();
}

void ReportExchanges(long steps) {
  if (steps > 0)
    std::printf("exchanges a step: %.3f\n", double(windows_ops_twin::SendsDelivered() - sendsAfterSetUp) / steps);
}



const BenchCase kCases[] = {
    {"ApuPanelCycleAtRest", AtRest, ApuPanelCycle, nullptr},
    {"ApuPanelCycleRunning", Running, ApuPanelCycle, ReportExchanges},
};

}  // namespace

int main(int argc, char** argv) {
  return RunBenchCases(argc, argv, kCases, 2);
}
