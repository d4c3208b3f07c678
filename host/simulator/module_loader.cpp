#include "host/simulator/module_loader.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "host/common/text_builder.h"
#include "host/simulator/load_error.h"

namespace sim_host {
namespace {

// The module's mapped image: every record the host reads at load lies in it.
struct Image {
  uintptr_t base;
  uintptr_t size;
  bool Holds(uintptr_t at, uintptr_t bytes) const { return at >= base && bytes <= size && at - base <= size - bytes; }
  bool HoldsOrNull(uintptr_t at) const { return at == 0 || Holds(at, 1); }
};

Image ImageOf(HMODULE library) {
  auto base = reinterpret_cast<uintptr_t>(library);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  return {base, nt->OptionalHeader.SizeOfImage};
}

// The Linkage record and what the host reads of it before any module code
// runs (the gauge list, each header, its name, the routines' addresses):
// junk there would fault in the host's own code, naming no module.
bool CheckLinkage(const Image& image, const uint32_t* linkage, text_builder::TextBuilder* why) {
  constexpr int kMostGauges = 1024;
  auto at = reinterpret_cast<uintptr_t>(linkage);
  if (!image.Holds(at, 7 * sizeof(uint32_t))) return why->Append("its Linkage record lies outside the module"), false;
  if (!image.HoldsOrNull(linkage[1]) || !image.HoldsOrNull(linkage[2]))
    return why->Format("its moduleInit or moduleDeinit (0x%08X, 0x%08X) lies outside the module", linkage[1],
                       linkage[2]),
           false;
  for (int g = 0;; ++g) {
    if (g > kMostGauges || !image.Holds(at + (6 + g) * sizeof(uint32_t), sizeof(uint32_t)))
      return why->Format("its gauge list has no end within the module (more than %d gauges)", kMostGauges), false;
    uintptr_t header = linkage[6 + g];
    if (header == 0) return true;
    constexpr uintptr_t kShortHeader = 30 * sizeof(uint32_t), kLongHeader = 50 * sizeof(uint32_t);
    const auto* words = reinterpret_cast<const uint32_t*>(header);
    if (!image.Holds(header, kShortHeader) || (words[0] == 800 && !image.Holds(header, kLongHeader)))
      return why->Format("gauge %d of its list (its header at 0x%08lX) lies outside the module", g + 1,
                         static_cast<unsigned long>(header)),
             false;
    uintptr_t name = words[1];
    size_t length = 0;
    while (length < 64 && image.Holds(name + length, 1) && reinterpret_cast<const char*>(name)[length] != '\0')
      ++length;
    if (!image.Holds(name, length + 1) || reinterpret_cast<const char*>(name)[length] != '\0')
      return why->Format("gauge %d of its list has no name within the module (0x%08lX)", g + 1,
                         static_cast<unsigned long>(name)),
             false;
    const auto* header800 = reinterpret_cast<const AnyGaugeHeader*>(header);
    if (!image.HoldsOrNull(words[2]) || !image.HoldsOrNull(words[20]) || !image.HoldsOrNull(words[21]))
      return why->Format("gauge \"%s\" has an element list, mouse areas or callback outside the module",
                         header800->gaugeName),
             false;
  }
}

}  // namespace

bool OpenModule(const char* path, LoadedModule* loaded, char* error, size_t errorSize) {
  *loaded = {};
  HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) {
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
  text_builder::TextBuilder why(error, errorSize);
  Image image = ImageOf(library);
  bool sound = why.Format("cannot load %s: ", path);
  if (sound && !image.Holds(reinterpret_cast<uintptr_t>(importTable), sizeof *importTable)) {
    why.Append("its ImportTable record lies outside the module");
    sound = false;
  }
  if (!sound || !CheckLinkage(image, linkage, &why)) {
    FreeLibrary(library);
    return false;
  }
  error[0] = '\0';
  *loaded = {library, {importTable, linkage}};
  return true;
}

void StartModule(const LoadedModule& loaded) {
  if (loaded.library == nullptr) return;  // a reload that failed: nothing to start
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
