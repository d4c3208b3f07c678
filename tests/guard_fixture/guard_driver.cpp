// guard_driver.exe MODULE ROUTINE CYCLE: drives the faulting module through
// the test host under the module guard, with variable 951 = ROUTINE and 952
// = CYCLE: moduleInit, install, three cycles each followed by a click,
// removal, moduleDeinit. The guard's flush prints "flushed".
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host/testing/module_call.h"
#include "host/testing/module_guard.h"
#include "host/testing/module_loader.h"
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
  test_host::LoadedModule loaded;
  char error[400];
  if (!test_host::OpenModule(argv[1], &loaded, error, sizeof error)) {
    std::fprintf(stderr, "%s\n", error);
    return 2;
  }
  const test_host::Module& module = loaded.module;
  test_host::Reset(module);
  test_host::SetVariable(kFaultRoutineVariable, std::atoi(argv[2]));
  test_host::SetVariable(kFaultCycleVariable, std::atoi(argv[3]));

  test_host::StartModule(loaded);
  test_host::AnyGaugeHeader* gauge = test_host::GaugeAt(module, 0);
  test_host::Install(gauge);
  for (uint32_t cycle = 1; cycle <= 3; ++cycle) {
    module_call::SetCycle(cycle);
    test_host::Cycle(gauge);
    test_host::Click(gauge, 5, 5);
  }
  test_host::Remove(gauge);
  test_host::StopModule(loaded);
  std::printf("no fault\n");
  return 0;
}
