// What the faulting module and its tests agree on.
#pragma once

#include <cstdint>

// Which routine writes to address 0 (variable kFaultRoutineVariable):
enum FaultRoutine : int32_t {
  kFaultNowhere = 0,
  kFaultModuleInit = 1,
  kFaultPreInstall = 2,     // the GaugeService codes
  kFaultPostInstall = 3,
  kFaultPreUpdate = 6,
  kFaultPreKill = 12,
  kFaultValueCallback = 20,  // the icon's, layer 2
  kFaultMouseCallback = 21,
  kFaultModuleDeinit = 22,
  kFaultInHost = 23,  // pre-update hands LookupVariable a null record: the host's code faults
  kFaultStackOverflow = 24,  // pre-update recurses without end
  kFaultBreakpoint = 25,     // pre-update reaches a breakpoint instruction
  kFaultHang = 26,           // pre-update never returns
  kFaultMoveAway = 27,       // pre-update moves its own file aside (Faulty.gau.gone): a reload finds none
  kCallTrapped = 28,         // pre-update calls a host service the host traps (no fault)
};
inline constexpr uint32_t kFaultRoutineVariable = 951;
// For pre-update, the value and the mouse callback and the host fault: the cycle, counted in
// pre-updates since install (1 = the first), in which the routine faults.
inline constexpr uint32_t kFaultCycleVariable = 952;
// What the icon (the top layer, 2) shows; the background (layer 1) shows 0.
inline constexpr uint32_t kShownVariable = 953;
