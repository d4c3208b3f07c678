#include "eventsound/event_sound_gauge.h"

#include "frame/numeric.h"
#include "frame/panel_host.h"

constinit SoundSlot eventSounds[kEventTriggerCount] = {
    {.loaded = 0, .handle = 0, .path = "Sound\\qdx1.wav"},
    {.loaded = 0, .handle = 0, .path = "Sound\\qdx2.wav"},
    {.loaded = 0, .handle = 0, .path = "Sound\\qdx3.wav"},
    {.loaded = 0, .handle = 0, .path = "Sound\\qdx4.wav"},
    {.loaded = 0, .handle = 0, .path = "Sound\\qdx5.wav"},
    {.loaded = 0, .handle = 0, .path = "Sound\\qdx6.wav"},
    {.loaded = 0, .handle = 0, .path = "Sound\\qdx7.wav"},
    {.loaded = 0, .handle = 0, .path = "Sound\\qdx8.wav"},
};

// In pairs: consecutive ids, the higher first; ids step by 39 from pair to pair.
constinit ModuleVariable triggerVariables[kEventTriggerCount] = {
    {.variableId = 400},  // 0x190
    {.variableId = 399},  // 0x18F
    {.variableId = 439},  // 0x1B7
    {.variableId = 438},  // 0x1B6
    {.variableId = 478},  // 0x1DE
    {.variableId = 477},  // 0x1DD
    {.variableId = 517},  // 0x205
    {.variableId = 516},  // 0x204
};

// The two triggers of a pair share a key event; it steps by 6 per pair.
constinit EventTrigger eventTriggers[kEventTriggerCount] = {
    {.variable = &triggerVariables[0], .triggerValue = 0, .armed = 0, .sound = &eventSounds[0], .keyEvent = 65927},
    {.variable = &triggerVariables[1], .triggerValue = 0, .armed = 0, .sound = &eventSounds[1], .keyEvent = 65927},
    {.variable = &triggerVariables[2], .triggerValue = 0, .armed = 0, .sound = &eventSounds[2], .keyEvent = 65933},
    {.variable = &triggerVariables[3], .triggerValue = 0, .armed = 0, .sound = &eventSounds[3], .keyEvent = 65933},
    {.variable = &triggerVariables[4], .triggerValue = 0, .armed = 0, .sound = &eventSounds[4], .keyEvent = 65939},
    {.variable = &triggerVariables[5], .triggerValue = 0, .armed = 0, .sound = &eventSounds[5], .keyEvent = 65939},
    {.variable = &triggerVariables[6], .triggerValue = 0, .armed = 0, .sound = &eventSounds[6], .keyEvent = 65945},
    {.variable = &triggerVariables[7], .triggerValue = 0, .armed = 0, .sound = &eventSounds[7], .keyEvent = 65945},
};

constinit int32_t firstUpdateDone = 0;

namespace {

void LoadEventSounds() {
  for (SoundSlot& slot : eventSounds) slot.loaded = SoundLoad(&slot.handle, slot.path);
}

void FreeEventSounds() {
  for (SoundSlot& slot : eventSounds) SoundFree(&slot.handle);
}

void UpdateEventTriggers() {
  // Every value is read before any is acted on, so a key event fired below
  // cannot change another trigger's value in this cycle.
  for (EventTrigger& trigger : eventTriggers) {
    LookupVariable(trigger.variable);
    trigger.triggerValue = TruncateToInt32(trigger.variable->value);
  }
  if (firstUpdateDone == 0) {
    TriggerKeyEvent(kStartupKeyEvent, 0);
    firstUpdateDone = 1;
  }
  for (EventTrigger& trigger : eventTriggers) {
    if (trigger.triggerValue == 0) continue;
    if (trigger.armed == 0) {
      trigger.armed = 1;
      continue;
    }
    PlaySoundSlot(trigger.sound, 0);
    TriggerKeyEvent(trigger.keyEvent, 0);
  }
}

}  // namespace

void GAUGE_CALL EventSoundCallback(void*, uint32_t service, uint32_t) {
  switch (service) {
    case PreInstall: LoadEventSounds(); break;
    case PreUpdate: UpdateEventTriggers(); break;
    case PreKill: FreeEventSounds(); break;
    default: break;
  }
}

int32_t GAUGE_CALL EventSoundClick(ClickPoint*, uint32_t) { return 0; }
