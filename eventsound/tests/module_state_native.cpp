// Natively the module is linked in once; a fresh load is its state set back
// to what the load gave, as copied before any test ran.
#include "eventsound/event_sound_gauge.h"
#include "host/simulator/module_under_test.h"

namespace {

// Dynamic initialisation, before main: eventSoundState is constant initialised.
const EventSoundState atLoad = eventSoundState;

}  // namespace

void RestoreModuleState() { eventSoundState = atLoad; }
