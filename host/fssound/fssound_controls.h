// The test controls that FSSound.dll exports by name: the sound double's
// API in C form, so that a test program can drive the DLL's bookkeeping.
#pragma once

#include <cstdint>

#include "host/testing/sound_double.h"

extern "C" {
using SoundDoubleResetFn = void (*)();
using SoundDoubleSetResultFn = void (*)(const char* path, int32_t result);
using SoundDoubleSetPlayingFn = void (*)(const char* path, int32_t playing);
using SoundDoubleIsPlayingFn = int32_t (*)(const char* path);
using SoundDoubleCallCountFn = int32_t (*)();
using SoundDoubleCallAtFn = void (*)(int32_t index, sound_double::Call* call);
using SoundDoubleCountOfFn = int32_t (*)(int32_t op, const char* path);
}
