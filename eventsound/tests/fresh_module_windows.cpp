// Under Wine a fresh load is a real one: the .gau is unloaded and loaded
// again, so its data comes anew from the file.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "eventsound/tests/fresh_module.h"
#include "host/testing/module_loader.h"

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
  static test_host::LoadedModule loaded = {};
  if (soundLibrary == nullptr) Fail("cannot load FSSound.dll");
  if (loaded.library != nullptr) {
    test_host::CloseModule(&loaded);
    if (GetModuleHandleA("Orvane.gau") != nullptr) Fail("still loaded after FreeLibrary");
  }
  char error[400];
  if (!test_host::OpenModule(GAUGE_MODULE_PATH, &loaded, error, sizeof error)) Fail(error);
  return loaded.module;
}
