#include "host/testing/module_under_test.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstdlib>

// GAUGE_MODULE_PATH: the .gau file, set by the build.
test_host::Module OpenModuleUnderTest() {
  static HMODULE module = nullptr;
  if (module == nullptr) {
    module = LoadLibraryExA(GAUGE_MODULE_PATH, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
      std::fprintf(stderr, "cannot load %s (error %lu)\n", GAUGE_MODULE_PATH, GetLastError());
      std::exit(2);
    }
  }
  auto importTable = reinterpret_cast<ImportTableRecord*>(GetProcAddress(module, MAKEINTRESOURCEA(1)));
  auto linkage = reinterpret_cast<uint32_t*>(GetProcAddress(module, MAKEINTRESOURCEA(2)));
  if (importTable == nullptr || linkage == nullptr) {
    std::fprintf(stderr, "%s lacks export ordinal 1 or 2\n", GAUGE_MODULE_PATH);
    std::exit(2);
  }
  return {importTable, linkage};
}
#else
// The module's own records, linked in.
test_host::Module OpenModuleUnderTest() {
  return {&ImportTable, reinterpret_cast<uint32_t*>(&Linkage)};
}
#endif
