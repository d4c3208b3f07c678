#include "host/testing/module_under_test.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <cstring>

namespace {

HMODULE loadedModule = nullptr;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s: %s (error %lu)\n", GAUGE_MODULE_PATH, what, GetLastError());
  std::exit(2);
}

}  // namespace

// GAUGE_MODULE_PATH: the .gau file, set by the build.
test_host::Module OpenModuleUnderTest() {
  if (loadedModule == nullptr) {
    loadedModule = LoadLibraryExA(GAUGE_MODULE_PATH, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (loadedModule == nullptr) Fail("cannot load");
  }
  auto importTable = reinterpret_cast<ImportTableRecord*>(GetProcAddress(loadedModule, MAKEINTRESOURCEA(1)));
  auto linkage = reinterpret_cast<uint32_t*>(GetProcAddress(loadedModule, MAKEINTRESOURCEA(2)));
  if (importTable == nullptr || linkage == nullptr) Fail("lacks export ordinal 1 or 2");
  return {importTable, linkage};
}

test_host::Module FreshModuleUnderTest() {
  // The sound library stays loaded across module reloads: the sound
  // double's client holds on to its handle.
  static HMODULE soundLibrary = LoadLibraryA("FSSound.dll");
  if (soundLibrary == nullptr) Fail("cannot load FSSound.dll");
  if (loadedModule != nullptr) {
    FreeLibrary(loadedModule);
    loadedModule = nullptr;
    const char* name = GAUGE_MODULE_PATH;
    for (const char* p = name; *p != '\0'; ++p)
      if (*p == '/' || *p == '\\') name = p + 1;
    if (GetModuleHandleA(name) != nullptr) Fail("still loaded after FreeLibrary");
  }
  return OpenModuleUnderTest();
}
#else
// The module's own records, linked in.
test_host::Module OpenModuleUnderTest() {
  return {&ImportTable, reinterpret_cast<uint32_t*>(&Linkage)};
}

// Weak, so that programs that never ask for a fresh module need not define it.
extern void RestoreModuleState() __attribute__((weak));

test_host::Module FreshModuleUnderTest() {
  if (RestoreModuleState == nullptr) {
    std::fprintf(stderr, "FreshModuleUnderTest: this test program defines no RestoreModuleState\n");
    std::exit(2);
  }
  RestoreModuleState();
  return OpenModuleUnderTest();
}
#endif
