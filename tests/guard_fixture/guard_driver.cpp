// guard_driver.exe MODULE ROUTINE CYCLE: drives the faulting module through
// the host stand-in under the module guard, with variable 951 = ROUTINE and 952
// = CYCLE: moduleInit, install, three cycles each followed by a click,
// removal, moduleDeinit. The guard's flush prints "flushed".
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host/simulator/module_call.h"
#include "host/simulator/module_guard.h"
#include "host/simulator/module_loader.h"
#include "tests/guard_fixture/faulty_ids.h"

namespace {

void Flush() { std::printf("flushed\n"); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: guard_driver MODULE ROUTINE CYCLE\n");
    return 2;
  }
  module_guard::Install(&Flush);
  sim_host::LoadedModule loaded;
  char error[400];
  if (!sim_host::OpenModule(argv[1], &loaded, error, sizeof error)) {
    std::fprintf(stderr, "%s\n", error);
    return 2;
  }
  const sim_host::Module& module = loaded.module;
  sim_host::Reset(module);
  sim_host::SetVariable(kFaultRoutineVariable, std::atoi(argv[2]));
  sim_host::SetVariable(kFaultCycleVariable, std::atoi(argv[3]));

  sim_host::StartModule(loaded);
  sim_host::AnyGaugeHeader* gauge = sim_host::GaugeAt(module, 0);
  sim_host::Install(gauge);
  for (uint32_t cycle = 1; cycle <= 3; ++cycle) {
    module_call::SetCycle(cycle);
    sim_host::Cycle(gauge);
    sim_host::Click(gauge, 5, 5);
  }
  sim_host::Remove(gauge);
  sim_host::StopModule(loaded);
  std::printf("no fault\n");
  return 0;
}
