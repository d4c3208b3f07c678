// Catches a fault in module code (Windows build): an access violation or
// any other exception while a module call is marked (module_call.h) ends the
// program at once with exit status 3, after one line on stderr that names
// the module, the gauge, the routine, the cycle and the exception:
//
//   module fault: Faulty.gau, gauge "Faulter", value callback of layer 2, cycle 3:
//   access violation writing address 0x00000000 (exception 0xC0000005 at 0x6E1C1234, Faulty.gau+0x1234)
//
// (one line in fact). No debugger is started and nothing waits. A module
// call that has not returned within the time limit ends it the same way
// ("module hang: ..., cycle 2: has not returned after 10 s (at ...)").
#pragma once

namespace module_guard {

constexpr int kFaultExitCode = 3;

// Installs the guard once for the process. flush, if not null, runs after
// the line and before the exit (the bench writes its trace so far).
void Install(void (*flush)());

constexpr unsigned kDefaultCallLimitMs = 10000;
// The time one module call may take (0: no limit; the default from Install
// on), watched from a thread of the guard's own. Call after Install, on the
// thread that calls the modules.
void SetCallLimit(unsigned milliseconds);

}  // namespace module_guard
