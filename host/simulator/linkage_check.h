// What the host reads of a module's records before any of its code runs:
// the ImportTable and Linkage records, the gauge list, each gauge's header
// and name, the layers the host walks (each element by its kind's length), a
// needle's calibration table, the mouse areas to their end, and the address
// of every routine. Junk there would fault in the host's own code, naming no
// module; so each must lie in the module's mapped image, each record on a
// word boundary. Platform-neutral.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/simulator/sim_host.h"

namespace sim_host {

// The module's image as mapped: every record the host reads lies in it.
struct ModuleImage {
  uintptr_t base;
  uintptr_t size;
  bool Holds(uintptr_t at, uintptr_t bytes) const { return at >= base && bytes <= size && at - base <= size - bytes; }
  bool HoldsOrNull(uintptr_t at) const { return at == 0 || Holds(at, 1); }
  // A record of words: in the image and on a word boundary, as a module's are.
  bool HoldsRecord(uintptr_t at, uintptr_t bytes) const { return at % 4 == 0 && Holds(at, bytes); }
};

// True when the records are sound; else false with why, in words ("gauge 1
// of its list (its header at 0x12345678) lies outside the module").
bool CheckRecords(const ModuleImage& image, const ImportTableRecord* importTable, const uint32_t* linkage, char* why,
                  size_t size);

}  // namespace sim_host
