// The module a test drives: natively the module's code linked into the test,
// under Wine the real .gau loaded with LoadLibrary and its two exports taken
// by ordinal, as the host takes them.
#pragma once

#include "host/simulator/sim_host.h"

sim_host::Module OpenModuleUnderTest();

// The module as a fresh load leaves it, for tests that must not see what
// earlier tests did to its process-wide state: under Wine the .gau is
// unloaded and loaded again, so its data comes anew from the file; natively
// the test program's RestoreModuleState sets the linked-in state back.
sim_host::Module FreshModuleUnderTest();

// Native only, defined by each test program that calls FreshModuleUnderTest:
// every variable of the module back to its value at load.
void RestoreModuleState();
