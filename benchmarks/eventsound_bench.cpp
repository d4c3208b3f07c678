// One pre-update of "Vel-Sound", where it reads its eight variables and
// fires the armed ones that are set.
//   VelSoundPreUpdateIdle: all eight variables 0, nothing fires.
//   VelSoundPreUpdateHeld: all eight set and held since they fired.
#include <cstdio>
#include <cstdlib>

#include "benchmarks/cycle_bench.h"
#include "host/simulator/module_under_test.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/sim_host.h"

namespace {

constexpr uint32_t kPreUpdate = 6;
constexpr uint32_t kVariableIds[8] = {400, 399, 439, 438, 478, 477, 517, 516};

sim_host::AnyGaugeHeader* gauge = nullptr;

__attribute__((noinline)) void VelSoundPreUpdate() { sim_host::SendService(gauge, kPreUpdate); }

// Both cases start from the installed gauge at rest, whichever runs first.
bool installed = false;

void Idle() {
  if (installed) return;
  installed = true;
  sim_host::Module module = OpenModuleUnderTest();
  sim_host::Reset(module);
  sound_stand_in::Reset();
  gauge = sim_host::FindGauge(module, "Vel-Sound");
  if (gauge == nullptr) std::exit(1);
  sim_host::Install(gauge);
  for (uint32_t id : kVariableIds) sim_host::SetVariable(id, 0.0);
  VelSoundPreUpdate();
  VelSoundPreUpdate();
}

void Held() {
  Idle();
  int before = sim_host::KeyEventCount();
  for (uint32_t id : kVariableIds) sim_host::SetVariable(id, 1.0);
  VelSoundPreUpdate();
  VelSoundPreUpdate();
  if (sim_host::KeyEventCount() == before) {
    std::fprintf(stderr, "eventsound_bench: no trigger fired\n");
    std::exit(1);
  }
}

const BenchCase kCases[] = {
    {"VelSoundPreUpdateIdle", Idle, VelSoundPreUpdate, nullptr},
    {"VelSoundPreUpdateHeld", Held, VelSoundPreUpdate, nullptr},
};

}  // namespace

int main(int argc, char** argv) {
  return RunBenchCases(argc, argv, kCases, 2);
}
