// A test double of the sound library: it logs every operation and plays
// whatever results a test asks for.
//
// Natively it defines the six operations that the modules import. Under
// Wine the same bookkeeping lives in our FSSound.dll and these functions
// reach it through that DLL's control exports.
#pragma once

#include <cstdint>

#include "frame/sound_library.h"

namespace sound_stand_in {

enum class Op : int32_t { Load = 1, IsPlaying = 5, Play = 7, SetVolume = 12, Stop = 13, Free = 14 };

struct Call {
  Op op;
  SoundHandle handle;  // for Load and Free: the handle after the call
  int32_t argument;    // Play: loop flag; SetVolume: level; else 0
  int32_t result;
  char path[64];       // the sound's path ("" if the handle is unknown)
};

// Forgets every sound, call and setting. Loads and plays succeed by default.
void Reset();

// Result of every later SoundLoad of path (any result, e.g. 0, 1, 2).
void SetLoadResult(const char* path, int32_t result);
// Result of every later SoundPlay of the sound loaded from path.
void SetPlayResult(const char* path, int32_t result);
// Marks the sound playing or ended (a sound played once ends when a test says so).
void SetPlaying(const char* path, bool playing);
bool IsPlaying(const char* path);

int CallCount();
Call CallAt(int index);
// Number of logged calls of op on the sound of path; path null means any.
int CountOf(Op op, const char* path);

#ifdef _WIN32
// FSSound.dll plays the loaded sounds from now on, their paths taken from
// root, the simulator's main folder (null: the current folder). False, after
// one warning line, without an audio device; the bookkeeping is the same.
bool PlayFrom(const char* root);
#endif

}  // namespace sound_stand_in
