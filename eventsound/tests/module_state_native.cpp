// Natively the module is linked in once; a fresh load is its state set back
// to what the load gave, as copied before any test ran.
#include <cstring>

#include "eventsound/event_sound_gauge.h"
#include "host/testing/module_under_test.h"

namespace {

struct ModuleState {
  SoundSlot sounds[kEventTriggerCount];
  ModuleVariable variables[kEventTriggerCount];
  EventTrigger triggers[kEventTriggerCount];
  int32_t firstUpdateDone;
};

// Dynamic initialisation, before main: the module's data is constant
// initialised, so this sees it as the load left it.
const ModuleState atLoad = [] {
  ModuleState state;
  std::memcpy(state.sounds, eventSounds, sizeof eventSounds);
  std::memcpy(state.variables, triggerVariables, sizeof triggerVariables);
  std::memcpy(state.triggers, eventTriggers, sizeof eventTriggers);
  state.firstUpdateDone = firstUpdateDone;
  return state;
}();

}  // namespace

void RestoreModuleState() {
  std::memcpy(eventSounds, atLoad.sounds, sizeof eventSounds);
  std::memcpy(triggerVariables, atLoad.variables, sizeof triggerVariables);
  std::memcpy(eventTriggers, atLoad.triggers, sizeof eventTriggers);
  firstUpdateDone = atLoad.firstUpdateDone;
}
