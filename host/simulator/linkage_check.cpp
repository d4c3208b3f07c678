/*
 * Walks a loaded module's records from the outside in, testing that each address lies in the
 * mapped image before reading through it. CheckRecords tests the ImportTable record, then
 * CheckLinkage goes through the gauge list and hands each gauge whose header and name hold to
 * CheckGauge. The first failure ends the walk with false, its reason written through one shared
 * builder. Later reads rely on earlier tests, so the order of the checks matters.
 */
#include "host/simulator/linkage_check.h"

#include "host/common/text_builder.h"

namespace sim_host {
namespace {

// What the host walks of a gauge's records: the layers (each list's first
// element, by its kind's length), a needle's calibration table, the mouse
// areas to their end, and every routine's address.
bool CheckGauge(const ModuleImage& image, const AnyGaugeHeader* gauge, text_builder::TextBuilder* why) {
  constexpr int kMostLayers = 64, kMostAreas = 4096;
  auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
  auto outside = [&](const char* what) {
    why->Format("gauge \"%.63s\": its %s lies outside the module", gauge->gaugeName, what);
    return false;
  };
  if (!image.HoldsOrNull(at(reinterpret_cast<const void*>(gauge->gaugeCallback)))) return outside("callback");
  ElementList* list = gauge->elementList;
  for (int layer = 1; list != nullptr; ++layer) {
    // A childList that leads back to an earlier list passes the bounds tests each time, so this
    // cap is what ends such a walk; 64 layers pass, and a 65th list is refused before it is read.
    if (layer > kMostLayers) return outside("element list (more layers than any gauge has)");
    if (!image.HoldsRecord(at(list), sizeof *list)) return outside("element list");
    const ElementRecord* element = list[0];
    if (element == nullptr) break;
    // The common record is tested first because elementKind must be read to learn the full length,
    // tested next; kinds other than Needle and Icon are measured as a static image.
    if (!image.HoldsRecord(at(element), sizeof(ElementRecord))) return outside("element record");
    uintptr_t bytes = element->elementKind == Needle ? sizeof(AnyNeedle)
                      : element->elementKind == Icon ? sizeof(AnyIcon)
                                                      : sizeof(StaticImageElement);
    if (!image.HoldsRecord(at(element), bytes)) return outside("element record");
    if (element->elementKind == Needle) {
      const auto* needle = reinterpret_cast<const AnyNeedle*>(element);
      if (needle->calibrationTable != nullptr &&
          (needle->calibrationCount > 4096 ||
           !image.HoldsRecord(at(needle->calibrationTable), needle->calibrationCount * sizeof(CalibrationPoint))))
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
    // The whole entry is tested before areaKind is read, and the ListEnd entry must come at index
    // 4095 or earlier.
    if (i == kMostAreas || !image.HoldsRecord(at(area), sizeof *area)) return outside("mouse area list");
    if (area->areaKind == ListEnd) break;
    if (!image.HoldsOrNull(at(reinterpret_cast<const void*>(area->mouseCallback)))) return outside("mouse callback");
  }
  return true;
}

// The Linkage record and what the host reads of it before any module code
// runs (the gauge list, each header, its name, the routines' addresses):
// junk there would fault in the host's own code, naming no module.
bool CheckLinkage(const ModuleImage& image, const uint32_t* linkage, text_builder::TextBuilder* why) {
  constexpr int kMostGauges = 1024;
  auto at = reinterpret_cast<uintptr_t>(linkage);
  // Seven words are the least: six before the gauge list and the list's first entry, which may
  // already be the closing zero.
  if (!image.HoldsRecord(at, 7 * sizeof(uint32_t))) return why->Append("its Linkage record lies outside the module"), false;
  if (!image.HoldsOrNull(linkage[1]) || !image.HoldsOrNull(linkage[2]))
    return why->Format("its moduleInit or moduleDeinit (0x%08X, 0x%08X) lies outside the module", linkage[1],
                       linkage[2]),
           false;
  for (int g = 0;; ++g) {
    // Entry g sits at byte 24 + 4g, so g = 1 is at byte 28; after 1024 gauges the closing zero at
    // g = 1024 is still accepted.
    if (g > kMostGauges || !image.HoldsRecord(at + (6 + g) * sizeof(uint32_t), sizeof(uint32_t)))
      return why->Format("its gauge list has no end within the module (more than %d gauges)", kMostGauges), false;
    uintptr_t header = linkage[6 + g];
    if (header == 0) return true;
    constexpr uintptr_t kShortHeader = 30 * sizeof(uint32_t), kLongHeader = 50 * sizeof(uint32_t);
    const auto* words = reinterpret_cast<const uint32_t*>(header);
    // The first 120 bytes must hold before words[0] can be read; a value of 800 there asks for
    // 200.
    if (!image.HoldsRecord(header, kShortHeader) || (words[0] == 800 && !image.HoldsRecord(header, kLongHeader)))
      return why->Format("gauge %d of its list (its header at 0x%08lX) lies outside the module", g + 1,
                         static_cast<unsigned long>(header)),
             false;
    uintptr_t name = words[1];
    size_t length = 0;
    while (length < 256 && image.Holds(name + length, 1) && reinterpret_cast<const char*>(name)[length] != '\0')
      ++length;
    // The loop stops at the terminator, outside the image or at 256 characters, and this test
    // tells which: a three-letter name needs 4 bytes held and a zero at index 3.
    if (!image.Holds(name, length + 1) || reinterpret_cast<const char*>(name)[length] != '\0')
      return why->Format("gauge %d of its list has no name within the module (0x%08lX)", g + 1,
                         static_cast<unsigned long>(name)),
             false;
    if (!CheckGauge(image, reinterpret_cast<const AnyGaugeHeader*>(header), why)) return false;
  }
}

}  // namespace

bool CheckRecords(const ModuleImage& image, const ImportTableRecord* importTable, const uint32_t* linkage, char* why,
                  size_t size) {
  text_builder::TextBuilder reason(why, size);
  if (!image.HoldsRecord(reinterpret_cast<uintptr_t>(importTable), sizeof *importTable)) {
    reason.Append("its ImportTable record lies outside the module");
    return false;
  }
  return CheckLinkage(image, linkage, &reason);
}

}  // namespace sim_host
