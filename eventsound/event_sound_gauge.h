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
// The key event of each pair of triggers (they step by 6); the first pair's
// is also fired once, at the first pre-update.
constexpr uint32_t kPairKeyEvents[kEventTriggerCount / 2] = {65927, 65933, 65939, 65945};
constexpr uint32_t kStartupKeyEvent = kPairKeyEvents[0];

struct EventTrigger {
  ModuleVariable* variable;  // its own standalone record, refreshed by LookupVariable
  int32_t triggerValue;      // the variable truncated toward zero, every pre-update
  int32_t armed;             // 1 from its first nonzero cycle until unload
  SoundSlot* sound;          // its slot in EventSoundState::sounds
  uint32_t keyEvent;         // fired with the value 0
};

// The module's state, one record as in the other modules.
struct EventSoundState {
  SoundSlot sounds[kEventTriggerCount];
  ModuleVariable variables[kEventTriggerCount];  // the triggers' standalone records
  EventTrigger triggers[kEventTriggerCount];
  int32_t firstUpdateDone;
};

extern EventSoundState eventSoundState;

void GAUGE_CALL EventSoundCallback(void* gauge, uint32_t service, uint32_t extra);
int32_t GAUGE_CALL EventSoundClick(ClickPoint* point, uint32_t mouseFlags);
