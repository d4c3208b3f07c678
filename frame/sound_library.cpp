/*
 * Plays a sound slot; a reload that returns 0 silences it for later calls.
 */
#include "sound_library.h"

void PlaySoundSlot(SoundSlot* slot, int32_t loop) {
  if (slot->loaded == 0) return;
  if (SoundPlay(slot->handle, loop) != 0) return;
  slot->loaded = SoundLoad(&slot->handle, slot->path);
  if (slot->loaded == 1) SoundPlay(slot->handle, loop);
}
