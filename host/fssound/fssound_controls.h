// The test controls that FSSound.dll exports by name: the sound double's
// API in C form, so that a test program can drive the DLL's bookkeeping.
#pragma once

#include <cstdint>

#include "host/testing/sound_double.h"

extern "C" {
void SoundDoubleReset();
void SoundDoubleSetLoadResult(const char* path, int32_t result);
void SoundDoubleSetPlayResult(const char* path, int32_t result);
void SoundDoubleSetPlaying(const char* path, int32_t playing);
int32_t SoundDoubleIsPlaying(const char* path);
int32_t SoundDoubleCallCount();
void SoundDoubleCallAt(int32_t index, sound_double::Call* call);
int32_t SoundDoubleCountOf(int32_t op, const char* path);
}
