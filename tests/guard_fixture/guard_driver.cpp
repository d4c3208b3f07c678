// guard_driver.exe MODULE ROUTINE CYCLE: drives the faulting module through
// the test host under the module guard, with variable 951 = ROUTINE and 952
// = CYCLE: moduleInit, install, three cycles each followed by a click,
// removal, moduleDeinit. The guard's flush prints "flushed".
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host/testing/module_call.h"
#include "host/testing/module_guard.h"
#include "host/testing/test_host.h"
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
  HMODULE library = LoadLibraryExA(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s (error %lu)\n", argv[1], GetLastError());
    return 2;
  }
  test_host::Module module = {
      reinterpret_cast<ImportTableRecord*>(GetProcAddress(library, MAKEINTRESOURCEA(1))),
      reinterpret_cast<uint32_t*>(GetProcAddress(library, MAKEINTRESOURCEA(2)))};
  test_host::Reset(module);
  test_host::SetVariable(kFaultRoutineVariable, std::atoi(argv[2]));
  test_host::SetVariable(kFaultCycleVariable, std::atoi(argv[3]));

  test_host::InitModule(module);
  test_host::AnyGaugeHeader* gauge = test_host::GaugeAt(module, 0);
  test_host::Install(gauge);
  for (uint32_t cycle = 1; cycle <= 3; ++cycle) {
    module_call::SetCycle(cycle);
    test_host::Cycle(gauge);
    test_host::Click(gauge, 5, 5);
  }
  test_host::Remove(gauge);
  test_host::DeinitModule(module);
  std::printf("no fault\n");
  return 0;
}
