// Natively the module is linked in once; a fresh load is its state set back
// to what the load gave, as copied before any test ran.
#include "clock/clock_gauge.h"
#include "host/simulator/module_under_test.h"

namespace {

// Dynamic initialisation, before main: clockState is constant initialised.
const ClockState atLoad = clockState;

}  // namespace

void RestoreModuleState() { clockState = atLoad; }
