// A module whose exported Linkage record holds junk: its gauge list names a
// header at an address no module holds. The host must refuse it at load,
// naming the module, and never read through it.
//
//   gauge00=Junk!Anything, 0, 0
#include <cstdint>

#include "frame/gauge_records.h"

extern "C" {
// The record the host would use were it sound; not exported.
constinit ModuleLinkage Linkage = {
    .linkageId = kLinkageId,
    .moduleVersion = 0x800,
    .gaugeList = {nullptr},
};
// Exported as Linkage (junk.def): the gauge list's first entry is junk.
constinit uint32_t JunkLinkage[8] = {kLinkageId, 0, 0, 0, 0, 0x800, 0x12345678, 0};
}
