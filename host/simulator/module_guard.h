// Catches a fault in module code (Windows build): an access violation or
// any other exception while a module call is marked (module_call.h) ends the
// program at once with exit status 3, after one line on stderr that names
// the module, the gauge, the routine, the cycle and the exception:
//
//   module fault: Faulty.gau, gauge "Faulter", value callback of layer 2, cycle 3:
//   access violation writing address 0x00000000 (exception 0xC0000005 at 0x6E1C1234, Faulty.gau+0x1234)
//
// (one line in fact). No debugger is started and nothing waits.
#pragma once

namespace module_guard {

constexpr int kFaultExitCode = 3;

// Installs the guard once for the process. flush, if not null, runs after
// the line and before the exit (the bench writes its trace so far).
void Install(void (*flush)());

}  // namespace module_guard
