// The module a test drives: natively the module's code linked into the test,
// under Wine the real .gau loaded with LoadLibrary and its two exports taken
// by ordinal, as the host takes them.
#pragma once

#include "host/testing/test_host.h"

test_host::Module OpenModuleUnderTest();
