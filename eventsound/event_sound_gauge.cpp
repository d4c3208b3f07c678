/*
 * Ties eight simulator variables to eight sounds and four key events, driven by the service codes
 * the host sends. One state record holds the sounds, variables and triggers, and each trigger
 * points to the sound and variable at its own index. The callback loads the sounds before install,
 * reads and then acts on the triggers at each pre-update, and frees the sounds before the kill.
 * Nothing here clears the armed and first-update flags, so a reinstall finds them as they were.
 */
#include "eventsound/event_sound_gauge.h"

#include "frame/numeric.h"
#include "frame/host_services.h"

// The triggers hold addresses inside this same record. A copy of it would still have triggers that
// refresh and play the slots of this one.
constinit EventSoundState eventSoundState = {
    .sounds = {
        {.loaded = 0, .handle = 0, .path = "Sound\\qdx1.wav"},
        {.loaded = 0, .handle = 0, .path = "Sound\\qdx2.wav"},
        {.loaded = 0, .handle = 0, .path = "Sound\\qdx3.wav"},
        {.loaded = 0, .handle = 0, .path = "Sound\\qdx4.wav"},
        {.loaded = 0, .handle = 0, .path = "Sound\\qdx5.wav"},
        {.loaded = 0, .handle = 0, .path = "Sound\\qdx6.wav"},
        {.loaded = 0, .handle = 0, .path = "Sound\\qdx7.wav"},
        {.loaded = 0, .handle = 0, .path = "Sound\\qdx8.wav"},
    },
    // In pairs: consecutive ids, the higher first; ids step by 39 from pair to pair.
    .variables = {
        {.variableId = 400},  // 0x190
        {.variableId = 399},  // 0x18F
        {.variableId = 439},  // 0x1B7
        {.variableId = 438},  // 0x1B6
        {.variableId = 478},  // 0x1DE
        {.variableId = 477},  // 0x1DD
        {.variableId = 517},  // 0x205
        {.variableId = 516},  // 0x204
    },
    // The two triggers of a pair share a key event.
    .triggers = {
        {.variable = &eventSoundState.variables[0], .triggerValue = 0, .armed = 0,
         .sound = &eventSoundState.sounds[0], .keyEvent = kPairKeyEvents[0]},
        {.variable = &eventSoundState.variables[1], .triggerValue = 0, .armed = 0,
         .sound = &eventSoundState.sounds[1], .keyEvent = kPairKeyEvents[0]},
        {.variable = &eventSoundState.variables[2], .triggerValue = 0, .armed = 0,
         .sound = &eventSoundState.sounds[2], .keyEvent = kPairKeyEvents[1]},
        {.variable = &eventSoundState.variables[3], .triggerValue = 0, .armed = 0,
         .sound = &eventSoundState.sounds[3], .keyEvent = kPairKeyEvents[1]},
        {.variable = &eventSoundState.variables[4], .triggerValue = 0, .armed = 0,
         .sound = &eventSoundState.sounds[4], .keyEvent = kPairKeyEvents[2]},
        {.variable = &eventSoundState.variables[5], .triggerValue = 0, .armed = 0,
         .sound = &eventSoundState.sounds[5], .keyEvent = kPairKeyEvents[2]},
        {.variable = &eventSoundState.variables[6], .triggerValue = 0, .armed = 0,
         .sound = &eventSoundState.sounds[6], .keyEvent = kPairKeyEvents[3]},
        {.variable = &eventSoundState.variables[7], .triggerValue = 0, .armed = 0,
         .sound = &eventSoundState.sounds[7], .keyEvent = kPairKeyEvents[3]},
    },
    .firstUpdateDone = 0,
};

namespace {

void LoadEventSounds() {
  // A load that gives 0 does not stop the loop, so one missing file leaves the other seven sounds
  // usable.
  for (SoundSlot& slot : eventSoundState.sounds) slot.loaded = SoundLoad(&slot.handle, slot.path);
}

void FreeEventSounds() {
  // Frees without looking at loaded, which keeps its old value until the next install overwrites
  // it.
  for (SoundSlot& slot : eventSoundState.sounds) SoundFree(&slot.handle);
}

void UpdateEventTriggers() {
  // Every value is read before any is acted on, so a key event fired below
  // cannot change another trigger's value in this cycle.
  for (EventTrigger& trigger : eventSoundState.triggers) {
    LookupVariable(trigger.variable);
    // A value of 0.7 gives 0 and counts as clear, while -1.0 gives -1 and counts as set.
    trigger.triggerValue = TruncateToInt32(trigger.variable->value);
  }
  if (eventSoundState.firstUpdateDone == 0) {
    TriggerKeyEvent(kStartupKeyEvent, 0);
    eventSoundState.firstUpdateDone = 1;
  }
  for (EventTrigger& trigger : eventSoundState.triggers) {
    if (trigger.triggerValue == 0) continue;
    // A zero cycle skips the trigger without disarming it: the values 1, 0, 1 arm in the first
    // cycle and fire in the third.
    if (trigger.armed == 0) {
      trigger.armed = 1;
      continue;
    }
    // The result is not looked at, so the key event goes out even when no sound could be played.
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
