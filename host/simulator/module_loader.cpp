/*
 * Loads a module library, finds its two exported records, checks them and hands them on as a
 * LoadedModule. OpenModule comes first, then StartModule, StopModule and CloseModule on the same
 * LoadedModule. Its library handle stays null until the checks have passed, and a null handle
 * makes the other three leave the module alone.
 */
#include "host/simulator/module_loader.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "host/simulator/linkage_check.h"
#include "host/simulator/load_error.h"

namespace sim_host {
namespace {

// Reads the headers as mapped in memory: an HMODULE is the address the image starts at, and
// e_lfanew leads from there to SizeOfImage.
ModuleImage ImageOf(HMODULE library) {
  auto base = reinterpret_cast<uintptr_t>(library);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  return {base, nt->OptionalHeader.SizeOfImage};
}

}  // namespace

bool OpenModule(const char* path, LoadedModule* loaded, char* error, size_t errorSize) {
  *loaded = {};
  HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) {
    // Read at once, since a later Windows call may overwrite the thread's error code.
    DWORD code = GetLastError();
    char why[512];
    load_error::DescribeLoadError(path, code, why, sizeof why);
    std::snprintf(error, errorSize, "cannot load %s: %s", path, why);
    return false;
  }
  auto* importTable = reinterpret_cast<ImportTableRecord*>(GetProcAddress(library, MAKEINTRESOURCEA(1)));
  auto* linkage = reinterpret_cast<uint32_t*>(GetProcAddress(library, MAKEINTRESOURCEA(2)));
  if (importTable == nullptr || linkage == nullptr) {
    std::snprintf(error, errorSize, "%s lacks export ordinal 1 (ImportTable) or 2 (Linkage)", path);
    FreeLibrary(library);
    return false;
  }
  char reason[256];
  if (!CheckRecords(ImageOf(library), importTable, linkage, reason, sizeof reason)) {
    std::snprintf(error, errorSize, "cannot load %s: %s", path, reason);
    FreeLibrary(library);
    return false;
  }
  error[0] = '\0';
  *loaded = {library, {importTable, linkage}};
  return true;
}

void StartModule(const LoadedModule& loaded) {
  if (loaded.library == nullptr) return;  // a reload that failed: nothing to start
  // Set before InitModule, since moduleInit may already call a service through this table.
  loaded.module.importTable->panelServices = Services();
  InitModule(loaded.module);
}

void StopModule(const LoadedModule& loaded) {
  if (loaded.library == nullptr) return;
  DeinitModule(loaded.module);
}

void CloseModule(LoadedModule* loaded) {
  if (loaded->library != nullptr) FreeLibrary(static_cast<HMODULE>(loaded->library));
  *loaded = {};
}

}  // namespace sim_host
