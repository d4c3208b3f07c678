// Natively the module is linked in once; a fresh load is its state set back
// to what a load gives.
#include "eventsound/event_sound_gauge.h"
#include "host/testing/module_under_test.h"

void RestoreModuleState() {
  for (SoundSlot& slot : eventSounds) {
    slot.loaded = 0;
    slot.handle = 0;
  }
  for (ModuleVariable& variable : triggerVariables) variable.value = 0.0;
  for (EventTrigger& trigger : eventTriggers) {
    trigger.triggerValue = 0;
    trigger.armed = 0;
  }
  firstUpdateDone = 0;
}
