// FSSound.dll: the sound library as the modules see it, over the sound
// double's bookkeeping. By default it plays nothing; with FSSOUND_PLAY=1 in
// the environment it also plays loaded WAV files through winmm (one sound at
// a time, as PlaySound allows).
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/fssound/fssound_controls.h"
#include "host/testing/sound_double_state.h"

using namespace sound_double;

namespace {

constexpr SoundHandle kMaxHandles = 64;  // the double's handles run 1..64

// What the real library would know: which handles hold a loaded sound.
struct Audible {
  bool enabled;
  bool loaded[kMaxHandles + 1];
  char path[kMaxHandles + 1][MAX_PATH];
  SoundHandle current;  // the one PlaySound is playing, or 0
};
Audible audible;

bool Known(SoundHandle handle) { return handle >= 1 && handle <= kMaxHandles && audible.loaded[handle]; }

bool FileExists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void Silence(SoundHandle handle) {
  if (audible.enabled && handle == audible.current) {
    PlaySoundA(nullptr, nullptr, 0);
    audible.current = 0;
  }
}

}  // namespace

extern "C" {

int32_t GAUGE_CALL SoundLoad(SoundHandle* handle, const char* path) {
  // A real library cannot load a file that is not there; the double's log
  // then shows the failure the module saw.
  if (audible.enabled && !FileExists(path)) SetLoadResult(path, 0);
  int32_t result = DoLoad(handle, path);
  if (*handle >= 1 && *handle <= kMaxHandles) {
    audible.loaded[*handle] = result != 0;
    std::snprintf(audible.path[*handle], MAX_PATH, "%s", path);
  }
  return result;
}

int32_t GAUGE_CALL SoundIsPlaying(SoundHandle handle) { return DoIsPlaying(handle); }

int32_t GAUGE_CALL SoundPlay(SoundHandle handle, int32_t loop) {
  int32_t result = DoPlay(handle, loop);
  if (audible.enabled && result != 0 && Known(handle)) {
    DWORD flags = SND_FILENAME | SND_ASYNC | SND_NODEFAULT | (loop != 0 ? SND_LOOP : 0);
    if (PlaySoundA(audible.path[handle], nullptr, flags)) audible.current = handle;
  }
  return result;
}

int32_t GAUGE_CALL SoundSetVolume(SoundHandle handle, int32_t level) { return DoSetVolume(handle, level); }

// Stop and Free touch nothing of a handle that holds no loaded sound.
int32_t GAUGE_CALL SoundStop(SoundHandle handle) {
  if (Known(handle)) Silence(handle);
  return DoStop(handle);
}

int32_t GAUGE_CALL SoundFree(SoundHandle* handle) {
  if (Known(*handle)) {
    Silence(*handle);
    audible.loaded[*handle] = false;
  }
  return DoFree(handle);
}

// --- test controls ---------------------------------------------------------

void SoundDoubleReset() {
  Silence(audible.current);
  bool enabled = audible.enabled;
  std::memset(&audible, 0, sizeof audible);
  audible.enabled = enabled;
  Reset();
}
void SoundDoubleSetLoadResult(const char* path, int32_t result) { SetLoadResult(path, result); }
void SoundDoubleSetPlayResult(const char* path, int32_t result) { SetPlayResult(path, result); }
void SoundDoubleSetPlaying(const char* path, int32_t playing) { SetPlaying(path, playing != 0); }
int32_t SoundDoubleIsPlaying(const char* path) { return IsPlaying(path) ? 1 : 0; }
int32_t SoundDoubleCallCount() { return CallCount(); }
void SoundDoubleCallAt(int32_t index, Call* call) { *call = CallAt(index); }
int32_t SoundDoubleCountOf(int32_t op, const char* path) { return CountOf(static_cast<Op>(op), path); }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    const char* play = std::getenv("FSSOUND_PLAY");
    audible.enabled = play != nullptr && std::strcmp(play, "1") == 0;
  }
  return TRUE;
}

}  // extern "C"
