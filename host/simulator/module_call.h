// The call into a module now in progress: set by whoever calls a module
// (the host stand-in, the bench) around each call, read by the module guard
// when module code faults, so that the fault can be named.
#pragma once

#include <cstddef>
#include <cstdint>

namespace module_call {

enum class Routine : int32_t { None, ModuleInit, Service, ValueCallback, MouseCallback, ModuleDeinit };

struct Call {
  Routine routine;
  const void* where;   // an address inside the module: the gauge's header, or the routine
  const char* gauge;   // the gauge's name; null for moduleInit and moduleDeinit
  uint32_t service;    // Service: the GaugeService code
  int32_t layer;       // ValueCallback: the element's layer, 1 = the root
};

// The call in progress; routine None between calls.
const Call& Current();

// The panel cycle now running, as the caller counts them (0 before the first).
void SetCycle(uint32_t cycle);
uint32_t CurrentCycle();

// Changes whenever a call begins or ends: a watcher on another thread sees
// by it that one call has lasted (the module guard's time limit).
uint32_t Transitions();

// Marks a call for as long as it lives, then restores the one before.
class Scope {
 public:
  explicit Scope(const Call& call);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  Call saved_;
};

// The routine in words: "pre-update (service 6)", "value callback of layer 2".
void DescribeRoutine(const Call& call, char* text, size_t size);

}  // namespace module_call
