// The panel host's service table, as the modules call it.
//
// The host writes the table's address into ImportTable word 1 before any
// other call. The modules call nine entries, named by byte position; every
// other position is the host's and is never called.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gauge_records.h"

using ElementListService = uint32_t(GAUGE_CALL*)(ElementRecord* root);
using ElementListServiceParam = uint32_t(GAUGE_CALL*)(ElementRecord* root, uint32_t parameter);
using TriggerKeyEventService = uint32_t(GAUGE_CALL*)(uint32_t keyEvent, uint32_t value);
using LookupVariableService = uint32_t(GAUGE_CALL*)(ModuleVariable* variable);

constexpr size_t kPanelServicesEntries = 41;

struct PanelServices {
  void* reserved0[24];                               // 0-92
  ElementListService elementListQuery;               // 96
  ElementListServiceParam elementListInstall;        // 100
  ElementListService elementListInitialize;          // 104
  ElementListService elementListUpdate;              // 108
  ElementListServiceParam elementListGenerate;       // 112
  ElementListService elementListDraw;                // 116
  void* reserved120;                                 // 120
  ElementListService elementListKill;                // 124
  void* reserved128[4];                              // 128-140
  TriggerKeyEventService triggerKeyEvent;            // 144
  void* reserved148[3];                              // 148-156
  LookupVariableService lookupVariable;              // 160
};

static_assert(sizeof(PanelServices) == kPanelServicesEntries * 4);
static_assert(offsetof(PanelServices, elementListQuery) == 96);
static_assert(offsetof(PanelServices, elementListInstall) == 100);
static_assert(offsetof(PanelServices, elementListInitialize) == 104);
static_assert(offsetof(PanelServices, elementListUpdate) == 108);
static_assert(offsetof(PanelServices, elementListGenerate) == 112);
static_assert(offsetof(PanelServices, elementListDraw) == 116);
static_assert(offsetof(PanelServices, elementListKill) == 124);
static_assert(offsetof(PanelServices, triggerKeyEvent) == 144);
static_assert(offsetof(PanelServices, lookupVariable) == 160);

#if defined(GAUGE_RECORD_VERSION)
// Refreshes variable->value with the simulator's current value.
inline void LookupVariable(ModuleVariable* variable) {
  ImportTable.panelServices->lookupVariable(variable);
}

inline void TriggerKeyEvent(uint32_t keyEvent, uint32_t value) {
  ImportTable.panelServices->triggerKeyEvent(keyEvent, value);
}
#endif
