// What FSSound.dll plays when playback is on: each loaded WAV file read
// into memory from a root folder that stands for the simulator's main
// folder, and each playing sound on an output device of its own, so that
// several play at once; a looped one repeats until it is stopped or freed.
//
// The output goes through one seam (AudioOps): the real one is winmm's
// waveOut, a test's records what would be played. Without an audio device
// one warning line is printed and nothing plays; the library's bookkeeping
// (host/simulator/sound_bookkeeping.h) goes on as before.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/sound_library.h"

namespace playback {

// A WAV file's bytes, with where its format and samples lie in them.
struct Wav {
  std::vector<uint8_t> bytes;
  size_t formatAt;  // the fmt chunk's contents (a WAVEFORMATEX, cbSize read as 0 for PCM)
  size_t dataAt;
  uint32_t dataSize;
};

struct Voice;  // one sound on one device, the ops' own

struct AudioOps {
  UINT (*deviceCount)();
  // Starts wav on a device of its own, repeating if loop; null, with the
  // reason in *error, when it cannot.
  Voice* (*start)(const char* path, const Wav& wav, bool loop, MMRESULT* error);
  bool (*done)(Voice* voice);  // a sound played once has ended
  void (*stop)(Voice* voice);  // silences it and gives the device back
};

extern const AudioOps kWaveOut;

// Turns playback on, with loaded paths taken from root (null or "": the
// current folder), made absolute now. False, after one warning line, when
// no audio device is there; the bookkeeping goes on without sound.
bool Enable(const char* root, const AudioOps* ops = &kWaveOut);
// Silences and forgets every sound; playback stays on or off.
void Reset();
// Reset, and playback off.
void Disable();
bool Enabled();

// path taken from the root: "SOUND\ZK8_N1\Hol_VSU.wav" -> ROOT\SOUND\ZK8_N1\Hol_VSU.wav;
// an absolute path stays as it is. False if the result does not fit.
bool Resolve(const char* path, char* resolved, size_t size);

// Reads the file of path (resolved) as a WAV; false, after a warning line
// naming the file and what is wrong, if it cannot.
bool Read(const char* path, Wav* wav);

// The handle's sound from now on (a later load over it replaces it); wav
// null forgets it.
void Attach(SoundHandle handle, Wav* wav, const char* path);
void Play(SoundHandle handle, bool loop);
void Stop(SoundHandle handle);  // nothing for a handle without a sound
void Free(SoundHandle handle);

// Whether the handle's sound is on a device now, and whether it loops.
bool Playing(SoundHandle handle);
bool Looping(SoundHandle handle);

}  // namespace playback
