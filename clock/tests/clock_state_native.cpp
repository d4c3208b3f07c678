// Natively the module is linked in once; a fresh load is its state set back
// to what a load gives: every angle 0, both dials in reset.
#include "clock/clock_gauge.h"
#include "host/testing/module_under_test.h"

void RestoreModuleState() { clockState = {}; }
