// The APU module as Windows has just loaded it, for every APU test: its
// process-wide state (the shared ApuState, the sound slots, the offset
// link and its open counter, the variables) lives until unload, so a test
// that took the module as the last one left it could pass or fail by the
// order the tests ran in.
#pragma once

#include "host/testing/test_host.h"

test_host::Module FreshModule();
