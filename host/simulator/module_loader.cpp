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

// What the host walks of a gauge's records: the layers (each list's first
// element, by its kind's length), a needle's calibration table, the mouse
// areas to their end, and every routine's address.
bool CheckGauge(const Image& image, const AnyGaugeHeader* gauge, text_builder::TextBuilder* why) {
  constexpr int kMostLayers = 64, kMostAreas = 4096;
  auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
  auto outside = [&](const char* what) {
    why->Format("gauge \"%s\": its %s lies outside the module", gauge->gaugeName, what);
    return false;
  };
  if (!image.HoldsOrNull(at(reinterpret_cast<const void*>(gauge->gaugeCallback)))) return outside("callback");
  ElementList* list = gauge->elementList;
  for (int layer = 1; list != nullptr; ++layer) {
    if (layer > kMostLayers) return outside("element list (more layers than any gauge has)");
    if (!image.Holds(at(list), sizeof *list)) return outside("element list");
    const ElementRecord* element = list[0];
    if (element == nullptr) break;
    if (!image.Holds(at(element), sizeof(ElementRecord))) return outside("element record");
    uintptr_t bytes = element->elementKind == Needle ? sizeof(AnyNeedle)
                      : element->elementKind == Icon ? sizeof(AnyIcon)
                                                      : sizeof(StaticImageElement);
    if (!image.Holds(at(element), bytes)) return outside("element record");
    if (element->elementKind == Needle) {
      const auto* needle = reinterpret_cast<const AnyNeedle*>(element);
      if (needle->calibrationTable != nullptr &&
          (needle->calibrationCount > 4096 ||
           !image.Holds(at(needle->calibrationTable), needle->calibrationCount * sizeof(CalibrationPoint))))
        return outside("needle's calibration table");
      if (!image.HoldsOrNull(at(reinterpret_cast<const void*>(needle->valueCallback)))) return outside("value callback");
    }
    if (element->elementKind == Icon &&
        !image.HoldsOrNull(at(reinterpret_cast<const void*>(reinterpret_cast<const AnyIcon*>(element)->valueCallback))))
      return outside("value callback");
    list = element->childList;
  }
  for (int i = 0; gauge->mouseAreas != nullptr; ++i) {
    const MouseArea* area = gauge->mouseAreas + i;
    if (i == kMostAreas || !image.Holds(at(area), sizeof *area)) return outside("mouse area list");
    if (area->areaKind == ListEnd) break;
    if (!image.HoldsOrNull(at(reinterpret_cast<const void*>(area->mouseCallback)))) return outside("mouse callback");
  }
  return true;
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
    while (length < 256 && image.Holds(name + length, 1) && reinterpret_cast<const char*>(name)[length] != '\0')
      ++length;
    if (!image.Holds(name, length + 1) || reinterpret_cast<const char*>(name)[length] != '\0')
      return why->Format("gauge %d of its list has no name within the module (0x%08lX)", g + 1,
                         static_cast<unsigned long>(name)),
             false;
    if (!CheckGauge(image, reinterpret_cast<const AnyGaugeHeader*>(header), why)) return false;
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
  char reason[256];
  text_builder::TextBuilder why(reason, sizeof reason);
  Image image = ImageOf(library);
  bool sound = image.Holds(reinterpret_cast<uintptr_t>(importTable), sizeof *importTable);
  if (!sound) why.Append("its ImportTable record lies outside the module");
  if (!sound || !CheckLinkage(image, linkage, &why)) {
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
