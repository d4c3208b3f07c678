// The double's bookkeeping, shared by the native double and FSSound.dll.
#pragma once

#include "host/simulator/sound_stand_in.h"

namespace sound_stand_in {
int32_t DoLoad(SoundHandle* handle, const char* path);
int32_t DoIsPlaying(SoundHandle handle);
int32_t DoPlay(SoundHandle handle, int32_t loop);
int32_t DoSetVolume(SoundHandle handle, int32_t level);
int32_t DoStop(SoundHandle handle);
int32_t DoFree(SoundHandle* handle);
}  // namespace sound_stand_in
