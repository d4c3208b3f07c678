#include "host/testing/module_under_test.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host/testing/module_loader.h"

// GAUGE_MODULE_PATH: the .gau file, set by the build.
test_host::Module OpenModuleUnderTest() {
  static test_host::LoadedModule loaded = {};
  if (loaded.library == nullptr) {
    char error[400];
    if (!test_host::OpenModule(GAUGE_MODULE_PATH, &loaded, error, sizeof error)) {
      std::fprintf(stderr, "%s\n", error);
      std::exit(2);
    }
  }
  return loaded.module;
}
#else
// The module's own records, linked in.
test_host::Module OpenModuleUnderTest() {
  return {&ImportTable, reinterpret_cast<uint32_t*>(&Linkage)};
}
#endif
