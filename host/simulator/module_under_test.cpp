#include "host/simulator/module_under_test.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <cstring>

#include "host/common/path_parts.h"
#include "host/simulator/module_loader.h"

namespace {

sim_host::LoadedModule loaded = {};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s: %s (error %lu)\n", GAUGE_MODULE_PATH, what, GetLastError());
  std::exit(2);
}

}  // namespace

// GAUGE_MODULE_PATH: the .gau file, set by the build.
sim_host::Module OpenModuleUnderTest() {
  if (loaded.library == nullptr) {
    char error[400];
    if (!sim_host::OpenModule(GAUGE_MODULE_PATH, &loaded, error, sizeof error)) {
      std::fprintf(stderr, "%s\n", error);
      std::exit(2);
    }
  }
  return loaded.module;
}

sim_host::Module FreshModuleUnderTest() {
  // The sound library stays loaded across module reloads: the sound
  // double's client holds on to its handle.
  static HMODULE soundLibrary = LoadLibraryA("FSSound.dll");
  if (soundLibrary == nullptr) Fail("cannot load FSSound.dll");
  if (loaded.library != nullptr) {
    sim_host::CloseModule(&loaded);
    const char* name = path_parts::FileName(GAUGE_MODULE_PATH);
    if (GetModuleHandleA(name) != nullptr) Fail("still loaded after FreeLibrary");
  }
  return OpenModuleUnderTest();
}
#else
// The module's own records, linked in.
sim_host::Module OpenModuleUnderTest() {
  return {&ImportTable, reinterpret_cast<uint32_t*>(&Linkage)};
}

// Weak, so that programs that never ask for a fresh module need not define it.
extern void RestoreModuleState() __attribute__((weak));

sim_host::Module FreshModuleUnderTest() {
  if (RestoreModuleState == nullptr) {
    std::fprintf(stderr, "FreshModuleUnderTest: this test program defines no RestoreModuleState\n");
    std::exit(2);
  }
  RestoreModuleState();
  return OpenModuleUnderTest();
}
#endif
