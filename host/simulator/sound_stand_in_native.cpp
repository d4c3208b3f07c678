// The sound library's six operations, natively, served by the double.
#include "host/simulator/sound_bookkeeping.h"

using namespace sound_stand_in;

extern "C" {
// Passes on the address of the caller's handle, as SoundFree does, so these two can change it; the
// other four get its value.
int32_t GAUGE_CALL SoundLoad(SoundHandle* handle, const char* path) { return DoLoad(handle, path); }
int32_t GAUGE_CALL SoundIsPlaying(SoundHandle handle) { return DoIsPlaying(handle); }
// loop goes on unchanged and is what the log shows as the call's argument.
int32_t GAUGE_CALL SoundPlay(SoundHandle handle, int32_t loop) { return DoPlay(handle, loop); }
int32_t GAUGE_CALL SoundSetVolume(SoundHandle handle, int32_t level) { return DoSetVolume(handle, level); }
int32_t GAUGE_CALL SoundStop(SoundHandle handle) { return DoStop(handle); }
int32_t GAUGE_CALL SoundFree(SoundHandle* handle) { return DoFree(handle); }
}
