// The FSSound library's operations, imported by ordinal, and the sound slot.
#pragma once

#include <cstdint>

#include "gauge_records.h"

using SoundHandle = uint32_t;

extern "C" {
int32_t GAUGE_CALL SoundLoad(SoundHandle* handle, const char* path);  // ordinal 1
int32_t GAUGE_CALL SoundIsPlaying(SoundHandle handle);                // ordinal 5
int32_t GAUGE_CALL SoundPlay(SoundHandle handle, int32_t loop);       // ordinal 7
int32_t GAUGE_CALL SoundSetVolume(SoundHandle handle, int32_t level); // ordinal 12
int32_t GAUGE_CALL SoundStop(SoundHandle handle);                     // ordinal 13
int32_t GAUGE_CALL SoundFree(SoundHandle* handle);                    // ordinal 14
}

struct SoundSlot {
  int32_t loaded;     // last SoundLoad result; nonzero counts as loaded
  SoundHandle handle;
  const char* path;   // relative, passed as stored
};

// Plays a loaded slot; on a failed play reloads once and, if the reload
// gives exactly 1, tries once more. An unloaded slot stays silent.
void PlaySoundSlot(SoundSlot* slot, int32_t loop);

// True when the slot is loaded and the library says it is playing.
inline bool SoundSlotPlaying(const SoundSlot* slot) {
  return slot->loaded != 0 && SoundIsPlaying(slot->handle) != 0;
}
