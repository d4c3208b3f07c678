// A module that faults on request, for the module guard's tests: one gauge
// of record version 800 whose routines write to address 0 when simulator
// variable 951 names them (and, for the per-cycle ones, variable 952 names
// the cycle). The ids are in faulty_ids.h.
//
//   gauge00=Faulty!Faulter, 0, 0
#ifdef _WIN32
#include <windows.h>
#endif

#include "frame/gauge_records.h"
#include "frame/host_services.h"
#include "tests/guard_fixture/faulty_ids.h"

namespace {

struct FaultyState {
  uint32_t preUpdates;  // since the last post-install
  int32_t initialised;  // moduleInit called, moduleDeinit not yet
  void* installed[8];   // the headers of the placements installed now
};
constinit FaultyState faulty = {};

constinit ModuleVariable routineVariable = {.variableId = kFaultRoutineVariable};
constinit ModuleVariable cycleVariable = {.variableId = kFaultCycleVariable};
constinit ModuleVariable shownVariable = {.variableId = kShownVariable};

// The write goes through an address the compiler cannot see is null, so it
// stays a plain store (no trap instruction in its place).
void FaultIf(FaultRoutine routine, bool perCycle) {
  LookupVariable(&routineVariable);
  LookupVariable(&cycleVariable);
  if (static_cast<int32_t>(routineVariable.value) != routine) return;
  if (perCycle && static_cast<uint32_t>(cycleVariable.value) != faulty.preUpdates) return;
  volatile uintptr_t zero = 0;
  *reinterpret_cast<volatile uint32_t*>(zero) = 1;
}

void HostFaultIf() {
  LookupVariable(&routineVariable);
  LookupVariable(&cycleVariable);
  if (static_cast<int32_t>(routineVariable.value) != kFaultInHost ||
      static_cast<uint32_t>(cycleVariable.value) != faulty.preUpdates)
    return;
  volatile uintptr_t zero = 0;
  LookupVariable(reinterpret_cast<ModuleVariable*>(zero));
}

// Each call keeps a page of its own on the stack, so it cannot be folded away.
uint32_t Recurse(uint32_t depth) {
  if (depth == 0xFFFFFFFFu) return 0;  // never: the stack runs out long before
  volatile uint8_t page[4096];
  page[depth % sizeof page] = static_cast<uint8_t>(depth);
  return Recurse(depth + 1) + page[(depth * 7) % sizeof page];
}

void StackFaultIf() {
  if (static_cast<uint32_t>(cycleVariable.value) != faulty.preUpdates) return;
  if (static_cast<int32_t>(routineVariable.value) == kFaultStackOverflow) Recurse(0);
  if (static_cast<int32_t>(routineVariable.value) == kFaultBreakpoint) __asm__ volatile("int3");
}

// Not faults but what the host must survive: a routine that never returns,
// a module file gone by the time it is loaded again.
void OddityIf() {
  if (static_cast<uint32_t>(cycleVariable.value) != faulty.preUpdates) return;
  auto routine = static_cast<int32_t>(routineVariable.value);
#ifdef _WIN32
  if (routine == kFaultHang)
    for (;;) Sleep(10);
  if (routine == kFaultMoveAway) {
    HMODULE self = nullptr;
    char path[MAX_PATH], gone[MAX_PATH + 8];
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&OddityIf), &self);
    DWORD length = GetModuleFileNameA(self, path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    lstrcpyA(gone, path);
    lstrcatA(gone, ".gone");
    MoveFileExA(path, gone, MOVEFILE_REPLACE_EXISTING);
  }
#else
  (void)routine;
#endif
}

// The first reserved entry of the host's table, which no module may call.
void CallTrappedIf() {
  if (static_cast<int32_t>(routineVariable.value) != kCallTrapped ||
      static_cast<uint32_t>(cycleVariable.value) != faulty.preUpdates)
    return;
  using Service = uint32_t(GAUGE_CALL*)();
  reinterpret_cast<Service>(ImportTable.panelServices->reserved0[0])();
}

void FaultNow() {
  volatile uintptr_t zero = 0;
  *reinterpret_cast<volatile uint32_t*>(zero) = 1;
}

// A host that loads the module twice, or removes a gauge after the module's
// deinit, faults here: as the simulator does it, neither can happen.
void GAUGE_CALL FaultyModuleInit() {
  FaultIf(kFaultModuleInit, false);
  if (faulty.initialised != 0) FaultNow();
  faulty.initialised = 1;
}
void GAUGE_CALL FaultyModuleDeinit() {
  FaultIf(kFaultModuleDeinit, false);
  faulty.initialised = 0;
}

// Each placement is handed a header of its own: two installed at once on one
// header fault. A removed one gives its header up.
void TrackPlacement(void* gauge, uint32_t service) {
  if (service != PostInstall && service != PreKill) return;
  void** free = nullptr;
  for (void*& slot : faulty.installed) {
    if (slot == gauge) {
      if (service == PostInstall) FaultNow();
      slot = nullptr;
      return;
    }
    if (slot == nullptr && free == nullptr) free = &slot;
  }
  if (service == PostInstall && free != nullptr) *free = gauge;
}

void GAUGE_CALL FaulterCallback(void* gauge, uint32_t service, uint32_t) {
  TrackPlacement(gauge, service);
  if (service == PostInstall) faulty.preUpdates = 0;
  if (service == PreUpdate) ++faulty.preUpdates;
  if (service == PreKill && faulty.initialised == 0) FaultNow();
  FaultIf(static_cast<FaultRoutine>(service), service == PreUpdate);
  if (service == PreUpdate) {
    HostFaultIf();
    StackFaultIf();
    OddityIf();
    CallTrappedIf();
  }
}

double GAUGE_CALL FaulterValue(ElementRecord*) {
  FaultIf(kFaultValueCallback, true);
  LookupVariable(&shownVariable);
  return shownVariable.value;
}

int32_t GAUGE_CALL FaulterClick(ClickPoint*, uint32_t) {
  FaultIf(kFaultMouseCallback, true);
  return 1;
}

extern GaugeHeader faulterHeader;

constinit IconElement faulterIcon = {
    .head = {.elementKind = Icon, .imageId = 110, .ownerGauge = &faulterHeader, .childList = nullptr,
             .imageFlags = 0x3},
    .sourceVariable = {.variableId = 0},
    .imageCount = 1,
    .valueCallback = FaulterValue,
};
constinit ElementList faulterIconList[] = {&faulterIcon.head, nullptr};

constinit StaticImageElement faulterBackground = {
    .head = {.elementKind = StaticImage, .imageId = 100, .ownerGauge = &faulterHeader,
             .childList = faulterIconList, .imageFlags = 0x3},
};
constinit ElementList faulterElements[] = {&faulterBackground.head, nullptr};

constinit MouseArea faulterMouseAreas[] = {
    MOUSE_PARENT_BEGIN,
    {.areaKind = ChildArea, .areaX = 0, .areaY = 0, .areaWidth = 20, .areaHeight = 20, .cursor = 5,
     .helpId = 0, .mouseFlags = 0x20000000, .eventId = 0, .mouseCallback = FaulterClick, .areaData = 0},
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

constinit GaugeHeader faulterHeader = {
    .headerVersion = 800,
    .gaugeName = "Faulter",
    .elementList = faulterElements,
    GAUGE_ROUTINES,
    .defaultWidth = 20,
    .mouseAreas = faulterMouseAreas,
    .gaugeCallback = FaulterCallback,
};

}  // namespace

extern "C" {
constinit ModuleLinkage Linkage = {
    .linkageId = kLinkageId,
    .moduleInit = FaultyModuleInit,
    .moduleDeinit = FaultyModuleDeinit,
    .moduleVersion = 0x800,
    .gaugeList = {&faulterHeader, nullptr},
};
}
