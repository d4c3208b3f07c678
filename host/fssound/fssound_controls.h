// The controls that FSSound.dll exports by name: the sound stand-in's API in
// C form, so that a test program can drive the DLL's bookkeeping, and the
// switch of its playback.
#pragma once

#include <cstdint>

#include "host/simulator/sound_stand_in.h"

extern "C" {
void GAUGE_CALL SoundStandInReset();
void GAUGE_CALL SoundStandInSetLoadResult(const char* path, int32_t result);
void GAUGE_CALL SoundStandInSetPlayResult(const char* path, int32_t result);
void GAUGE_CALL SoundStandInSetPlaying(const char* path, int32_t playing);
int32_t GAUGE_CALL SoundStandInIsPlaying(const char* path);
int32_t GAUGE_CALL SoundStandInCallCount();
void GAUGE_CALL SoundStandInCallAt(int32_t index, sound_stand_in::Call* call);
int32_t GAUGE_CALL SoundStandInCountOf(int32_t op, const char* path);
int32_t GAUGE_CALL SoundStandInNextCall(sim_host::LogCursor* cursor, sound_stand_in::Call* call);
void GAUGE_CALL SoundStandInSetRoot(const char* root);
int32_t GAUGE_CALL SoundStandInLengthInCycles(const char* path);
void GAUGE_CALL SoundStandInAdvanceCycle();
// Plays the loaded sounds from now on, their paths taken from root (the
// simulator's main folder; null: the current folder). 0, after one warning
// line, when there is no audio device: then nothing plays.
int32_t GAUGE_CALL SoundStandInPlayFrom(const char* root);
}
