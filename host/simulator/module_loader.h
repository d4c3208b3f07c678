// The one loader of a .gau, as the simulator's panel host loads it: the
// library by path, ImportTable (ordinal 1) and Linkage (ordinal 2); then the
// host's service table into ImportTable and moduleInit; and the reverse.
// Windows only. The steps are apart so that a caller can act between them
// (the heap test points the module's imports at counters before init).
#pragma once

#include <cstddef>

#include "host/simulator/sim_host.h"

namespace sim_host {

struct LoadedModule {
  void* library;  // the HMODULE
  Module module;
};

// LoadLibraryEx with LOAD_WITH_ALTERED_SEARCH_PATH (FSSound.dll is found
// beside the module or the program), then the two exports by ordinal.
// False with the reason in error, in words (load_error.h: "cannot load
// PATH: not found"); nothing stays loaded.
bool OpenModule(const char* path, LoadedModule* loaded, char* error, size_t errorSize);
// Writes the host stand-in's service table into ImportTable, calls moduleInit
// (InitModule: marked as a call into the module).
void StartModule(const LoadedModule& loaded);
// Calls moduleDeinit (DeinitModule).
void StopModule(const LoadedModule& loaded);
// Unloads the library.
void CloseModule(LoadedModule* loaded);

}  // namespace sim_host
