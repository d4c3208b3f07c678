#include "host/simulator/sound_bookkeeping.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "host/common/text_builder.h"
#include "host/simulator/sound_path.h"
#include "host/simulator/wav_header.h"

namespace sound_stand_in {
namespace {

using text_builder::TextBuilder;

constexpr int kMaxSounds = 64;
constexpr int kOps = 15;  // indexed by Op's value
// The header of a WAV file lies in its first bytes; a file whose format or
// data chunk starts later has no length here.
constexpr size_t kHeaderBytes = 4096;
constexpr int kMaxRoot = 260;

struct Sound {
  char path[64];
  int32_t loadResult;
  bool loadResultSet;  // by a test or a scenario: it wins over the file
  bool warned;         // its file's fault said once
  int32_t playResult;
  bool playing;
  bool looped;
  int32_t lengthCycles;  // 0: unknown, plays until stopped
  int32_t cyclesLeft;
  int calls[kOps];
};

struct State {
  Sound sounds[kMaxSounds];  // handle = index + 1
  int soundCount;
  sim_host::RingLog<Call, kKeptCalls> calls;
  int strangerCalls[kOps];  // calls on handles that name no sound
};

State state;
char root[kMaxRoot];  // outlives Reset: it is the simulator's, not a test's
uint8_t header[kHeaderBytes];

Sound* FindSound(const char* path, bool create) {
  for (int i = 0; i < state.soundCount; ++i)
    if (std::strcmp(state.sounds[i].path, path) == 0) return &state.sounds[i];
  if (!create || state.soundCount == kMaxSounds) return nullptr;
  Sound* sound = &state.sounds[state.soundCount++];
  *sound = Sound{};
  TextBuilder(sound->path, sizeof sound->path).Append(path);
  sound->loadResult = 1;
  sound->playResult = 1;
  return sound;
}

Sound* ByHandle(SoundHandle handle) {
  return handle >= 1 && handle <= static_cast<SoundHandle>(state.soundCount) ? &state.sounds[handle - 1] : nullptr;
}

SoundHandle HandleOf(const Sound* sound) { return static_cast<SoundHandle>(sound - state.sounds) + 1; }

int32_t Log(Op op, SoundHandle handle, int32_t argument, int32_t result) {
  Call call = {op, handle, argument, result, {0}};
  Sound* sound = ByHandle(handle);
  if (sound != nullptr) std::memcpy(call.path, sound->path, sizeof call.path);
  state.calls.Add(call);
  (sound != nullptr ? sound->calls : state.strangerCalls)[int(op)] += 1;
  return result;
}

// The length of the sound of path under the root, in panel cycles; 0, with
// what is wrong in fault, if its file cannot be read as a WAV file that
// plays for a time.
int32_t ReadLength(const char* path, char* resolved, size_t resolvedSize, char* fault, size_t faultSize) {
  TextBuilder why(fault, faultSize);
  if (!ResolvePath(root, path, resolved, resolvedSize)) {
    why.Append("its path under the main folder is too long");
    return 0;
  }
  FILE* file = std::fopen(resolved, "rb");
  if (file == nullptr) {
    // A file that is there but does not open is not called missing.
    why.Append(errno == ENOENT ? "no such file" : std::strerror(errno));
    return 0;
  }
  size_t got = std::fread(header, 1, sizeof header, file);
  long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  std::fclose(file);
  if (size < 0) {
    why.Append("it cannot be read");
    return 0;
  }
  wav_header::Layout layout;
  wav_header::Fault parsed = wav_header::Parse(header, got, uint64_t(size), &layout);
  if (parsed != wav_header::Fault::None) {
    why.Format("%s (in its first %u bytes)", wav_header::FaultText(parsed), unsigned(sizeof header));
    return 0;
  }
  uint32_t cycles = wav_header::LengthInCycles(layout);
  if (cycles == 0) why.Append("its format gives no length (a rate of 0)");
  return cycles > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(cycles);
}

}  // namespace

void Reset() { std::memset(&state, 0, sizeof state); }

void SetRoot(const char* folder) {
  if (folder == nullptr) folder = "";
#ifdef _WIN32
  // Whole, so that a message names the very file looked for.
  DWORD length = folder[0] != '\0' ? GetFullPathNameA(folder, sizeof root, root, nullptr) : 0;
  if (length > 0 && length < sizeof root) return;
#endif
  TextBuilder(root, sizeof root).Append(folder);
}

void SetLoadResult(const char* path, int32_t result) {
  if (Sound* sound = FindSound(path, true)) {
    sound->loadResult = result;
    sound->loadResultSet = true;
  }
}

void SetPlayResult(const char* path, int32_t result) {
  if (Sound* sound = FindSound(path, true)) sound->playResult = result;
}

void SetPlaying(const char* path, bool playing) {
  if (Sound* sound = FindSound(path, true)) {
    sound->playing = playing;
    sound->cyclesLeft = sound->lengthCycles;
  }
}

bool IsPlaying(const char* path) {
  Sound* sound = FindSound(path, false);
  return sound != nullptr && sound->playing;
}

int LengthInCycles(const char* path) {
  Sound* sound = FindSound(path, false);
  return sound != nullptr ? sound->lengthCycles : 0;
}

void AdvanceCycle() {
  for (int i = 0; i < state.soundCount; ++i) {
    Sound& sound = state.sounds[i];
    if (!sound.playing || sound.looped || sound.lengthCycles == 0) continue;
    if (--sound.cyclesLeft <= 0) sound.playing = false;
  }
}

int CallCount() { return state.calls.total; }
Call CallAt(int index) { return state.calls.At(index); }

int CountOf(Op op, const char* path) {
  int i = int(op);
  if (i < 0 || i >= kOps) return 0;
  int count = path == nullptr || path[0] == '\0' ? state.strangerCalls[i] : 0;
  for (int s = 0; s < state.soundCount; ++s)
    if (path == nullptr || std::strcmp(state.sounds[s].path, path) == 0) count += state.sounds[s].calls[i];
  return count;
}

bool NextCall(sim_host::LogCursor* cursor, Call* call) { return state.calls.Next(cursor, call); }

int32_t DoLoad(SoundHandle* handle, const char* path) {
  Sound* sound = FindSound(path, true);
  if (sound == nullptr) return 0;
  // The handle names the sound even when the load fails, so the log can
  // tell which sound a later call was about.
  *handle = HandleOf(sound);
  if (root[0] == '\0') return Log(Op::Load, *handle, 0, sound->loadResult);  // a test's double: no files
  // As the simulator's library: a file that is not there, or that is no
  // sound, does not load. Said once, as the module itself says nothing.
  char resolved[kMaxRoot + 64], fault[96];
  sound->lengthCycles = ReadLength(path, resolved, sizeof resolved, fault, sizeof fault);
  int32_t result = sound->loadResult;
  if (sound->lengthCycles == 0 && !sound->loadResultSet) {
    result = 0;
    if (!sound->warned) {
      std::fprintf(stderr, "FSSound: warning: the sound %s does not load: %s: %s\n", path, resolved, fault);
      std::fflush(stderr);
      sound->warned = true;
    }
  }
  return Log(Op::Load, *handle, 0, result);
}

int32_t DoIsPlaying(SoundHandle handle) {
  Sound* sound = ByHandle(handle);
  return Log(Op::IsPlaying, handle, 0, sound != nullptr && sound->playing ? 1 : 0);
}

int32_t DoPlay(SoundHandle handle, int32_t loop) {
  Sound* sound = ByHandle(handle);
  int32_t result = sound != nullptr ? sound->playResult : 0;
  if (result != 0) {
    // Played again, a sound starts from its beginning.
    sound->playing = true;
    sound->looped = loop != 0;
    sound->cyclesLeft = sound->lengthCycles;
  }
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
