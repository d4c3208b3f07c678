// "Vel-Sound": eight simulator variables, each with a sound and a key event.
//
// Each variable's first nonzero cycle only arms its trigger; from then on
// every cycle in which it reads nonzero plays its sound and fires its key
// event. The state is process-wide and lives as long as the module.
#pragma once

#include <cstdint>

#include "frame/gauge_records.h"
#include "frame/sound_library.h"

constexpr int kEventTriggerCount = 8;
constexpr uint32_t kStartupKeyEvent = 65927;

struct EventTrigger {
  ModuleVariable* variable;  // its own standalone record, refreshed by LookupVariable
  int32_t triggerValue;      // the variable truncated toward zero, every pre-update
  int32_t armed;             // 1 from its first nonzero cycle until unload
  SoundSlot* sound;          // its slot in eventSounds
  uint32_t keyEvent;         // fired with the value 0
};

extern SoundSlot eventSounds[kEventTriggerCount];
extern ModuleVariable triggerVariables[kEventTriggerCount];
extern EventTrigger eventTriggers[kEventTriggerCount];
extern int32_t firstUpdateDone;

void GAUGE_CALL EventSoundCallback(void* gauge, uint32_t service, uint32_t extra);
int32_t GAUGE_CALL EventSoundClick(ClickPoint* point, uint32_t mouseFlags);
