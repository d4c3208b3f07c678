// The controls that FSSound.dll exports by name: the sound double's API in
// C form, so that a test program can drive the DLL's bookkeeping, and the
// switch of its playback.
#pragma once

#include <cstdint>

#include "host/testing/sound_double.h"

extern "C" {
void GAUGE_CALL SoundDoubleReset();
void GAUGE_CALL SoundDoubleSetLoadResult(const char* path, int32_t result);
void GAUGE_CALL SoundDoubleSetPlayResult(const char* path, int32_t result);
void GAUGE_CALL SoundDoubleSetPlaying(const char* path, int32_t playing);
int32_t GAUGE_CALL SoundDoubleIsPlaying(const char* path);
int32_t GAUGE_CALL SoundDoubleCallCount();
void GAUGE_CALL SoundDoubleCallAt(int32_t index, sound_double::Call* call);
int32_t GAUGE_CALL SoundDoubleCountOf(int32_t op, const char* path);
// Plays the loaded sounds from now on, their paths taken from root (the
// simulator's main folder; null: the current folder). 0, after one warning
// line, when there is no audio device: then nothing plays.
int32_t GAUGE_CALL SoundDoublePlayFrom(const char* root);
}
