// The module as Windows has just loaded it, for tests that need its
// process-wide state at zero: the armed flags and the start-up key event
// belong to one load of the module.
#pragma once

#include "host/testing/test_host.h"

test_host::Module FreshModule();
