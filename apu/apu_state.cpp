// The APU panel's shared state, its sounds and its own simulator variables.
#include "apu/apu_state.h"

constinit ApuState apuState = {};

constinit SoundSlot apuSounds[ApuSoundCount] = {
    {.loaded = 0, .handle = 0, .path = "SOUND\\ZK8_N1\\Hol_VSU.wav"},   // ColdCrankSound
    {.loaded = 0, .handle = 0, .path = "SOUND\\ZK8_N1\\VSU_Act.wav"},   // RunSound
    {.loaded = 0, .handle = 0, .path = "SOUND\\ZK8_N1\\VSU_Shut.wav"},  // ShutdownSound
    {.loaded = 0, .handle = 0, .path = "SOUND\\ZK8_N1\\VSU_Strt.wav"},  // StartSound
};

constexpr int32_t kApuSoundVolume = -1000;

void LoadApuSounds() {
  for (SoundSlot& slot : apuSounds) slot.loaded = SoundLoad(&slot.handle, slot.path);
  for (SoundSlot& slot : apuSounds)
    if (slot.loaded != 0) SoundSetVolume(slot.handle, kApuSoundVolume);
}

// Every slot, loaded or not; the loaded flags stay as they are.
void FreeApuSounds() {
  for (SoundSlot& slot : apuSounds) SoundFree(&slot.handle);
}

constinit ModuleVariable timerBaseVar = {.variableId = 604};
constinit ModuleVariable tripVarA = {.variableId = 614};
constinit ModuleVariable tripVarB = {.variableId = 61};
constinit ModuleVariable batteryStateVar = {.variableId = 364};
constinit ModuleVariable genSourceVarA = {.variableId = 60};
constinit ModuleVariable genSourceVarB = {.variableId = 323};
constinit ModuleVariable bleedLimitVar = {.variableId = 634};
