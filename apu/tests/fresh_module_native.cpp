// Natively the module is linked in once; a fresh load is its state set back
// to what a load gives.
#include <initializer_list>

#include "apu/apu_state.h"
#include "apu/offset_ipc/offset_ipc.h"
#include "apu/tests/fresh_module.h"
#include "host/testing/module_under_test.h"

test_host::Module FreshModule() {
  apuState = {};
  for (SoundSlot& slot : apuSounds) {
    slot.loaded = 0;
    slot.handle = 0;
  }
  for (ModuleVariable* variable :
       {&timerBaseVar, &tripVarA, &tripVarB, &batteryStateVar, &genSourceVarA, &genSourceVarB, &bleedLimitVar})
    variable->value = 0.0;
  ipcLink = {};
  return OpenModuleUnderTest();
}
