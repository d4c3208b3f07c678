// Under Wine a fresh load is a real one: the .gau is unloaded and loaded
// again, so its data comes anew from the file.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apu/tests/fresh_module.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s: %s (error %lu)\n", GAUGE_MODULE_PATH, what, GetLastError());
  std::exit(2);
}

}  // namespace

test_host::Module FreshModule() {
  // Keep the sound library loaded across module reloads: the sound double's
  // client holds on to its handle.
  static HMODULE soundLibrary = LoadLibraryA("FSSound.dll");
  static HMODULE module = nullptr;
  if (soundLibrary == nullptr) Fail("cannot load FSSound.dll");
  if (module != nullptr) {
    FreeLibrary(module);
    const char* name = std::strrchr(GAUGE_MODULE_PATH, '/');
    if (GetModuleHandleA(name != nullptr ? name + 1 : GAUGE_MODULE_PATH) != nullptr)
      Fail("still loaded after FreeLibrary");
  }
  module = LoadLibraryExA(GAUGE_MODULE_PATH, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) Fail("cannot load");
  auto importTable = reinterpret_cast<ImportTableRecord*>(GetProcAddress(module, MAKEINTRESOURCEA(1)));
  auto linkage = reinterpret_cast<uint32_t*>(GetProcAddress(module, MAKEINTRESOURCEA(2)));
  if (importTable == nullptr || linkage == nullptr) Fail("lacks export ordinal 1 or 2");
  return {importTable, linkage};
}
