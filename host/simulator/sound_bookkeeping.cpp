#include "host/simulator/sound_bookkeeping.h"

#include <cstdio>
#include <cstring>

namespace sound_stand_in {
namespace {

constexpr int kMaxSounds = 64;
constexpr int kMaxCalls = 65536;

struct Sound {
  char path[64];
  int32_t loadResult;
  int32_t playResult;
  bool playing;
};

struct State {
  Sound sounds[kMaxSounds];  // handle = index + 1
  int soundCount;
  Call calls[kMaxCalls];
  int callCount;
};

State state;

Sound* FindSound(const char* path, bool create) {
  for (int i = 0; i < state.soundCount; ++i)
    if (std::strcmp(state.sounds[i].path, path) == 0) return &state.sounds[i];
  if (!create || state.soundCount == kMaxSounds) return nullptr;
  Sound* sound = &state.sounds[state.soundCount++];
  std::snprintf(sound->path, sizeof sound->path, "%s", path);
  sound->loadResult = 1;
  sound->playResult = 1;
  sound->playing = false;
  return sound;
}

Sound* ByHandle(SoundHandle handle) {
  return handle >= 1 && handle <= static_cast<SoundHandle>(state.soundCount) ? &state.sounds[handle - 1] : nullptr;
}

SoundHandle HandleOf(const Sound* sound) { return static_cast<SoundHandle>(sound - state.sounds) + 1; }

int32_t Log(Op op, SoundHandle handle, int32_t argument, int32_t result) {
  if (state.callCount < kMaxCalls) {
    Call& call = state.calls[state.callCount++];
    call = {op, handle, argument, result, {0}};
    if (const Sound* sound = ByHandle(handle)) std::memcpy(call.path, sound->path, sizeof call.path);
  }
  return result;
}

}  // namespace

void Reset() { std::memset(&state, 0, sizeof state); }

void SetLoadResult(const char* path, int32_t result) {
  if (Sound* sound = FindSound(path, true)) sound->loadResult = result;
}

void SetPlayResult(const char* path, int32_t result) {
  if (Sound* sound = FindSound(path, true)) sound->playResult = result;
}

void SetPlaying(const char* path, bool playing) {
  if (Sound* sound = FindSound(path, true)) sound->playing = playing;
}

bool IsPlaying(const char* path) {
  Sound* sound = FindSound(path, false);
  return sound != nullptr && sound->playing;
}

int CallCount() { return state.callCount; }
Call CallAt(int index) { return state.calls[index]; }

int CountOf(Op op, const char* path) {
  int count = 0;
  for (int i = 0; i < state.callCount; ++i)
    if (state.calls[i].op == op && (path == nullptr || std::strcmp(state.calls[i].path, path) == 0)) ++count;
  return count;
}

int32_t DoLoad(SoundHandle* handle, const char* path) {
  Sound* sound = FindSound(path, true);
  if (sound == nullptr) return 0;
  // The handle names the sound even when the load fails, so the log can
  // tell which sound a later call was about.
  *handle = HandleOf(sound);
  return Log(Op::Load, *handle, 0, sound->loadResult);
}

int32_t DoIsPlaying(SoundHandle handle) {
  Sound* sound = ByHandle(handle);
  return Log(Op::IsPlaying, handle, 0, sound != nullptr && sound->playing ? 1 : 0);
}

int32_t DoPlay(SoundHandle handle, int32_t loop) {
  Sound* sound = ByHandle(handle);
  int32_t result = sound != nullptr ? sound->playResult : 0;
  if (result != 0) sound->playing = true;
  return Log(Op::Play, handle, loop, result);
}

int32_t DoSetVolume(SoundHandle handle, int32_t level) { return Log(Op::SetVolume, handle, level, 1); }

int32_t DoStop(SoundHandle handle) {
  if (Sound* sound = ByHandle(handle)) sound->playing = false;
  return Log(Op::Stop, handle, 0, 1);
}

int32_t DoFree(SoundHandle* handle) {
  SoundHandle freed = *handle;
  if (Sound* sound = ByHandle(freed)) sound->playing = false;
  return Log(Op::Free, freed, 0, 1);
}

}  // namespace sound_stand_in
