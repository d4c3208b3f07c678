// FSSound.dll: the sound library as the modules see it, over the sound
// double's bookkeeping. By default it plays nothing. Playback is turned on
// by the control SoundStandInPlayFrom(root), or, for programs that cannot call
// it, by FSSOUND_PLAY=1 in the environment with the root in FSSOUND_ROOT
// (default: the current folder). Loaded paths are then taken from the root
// and the WAV files played through winmm, several at once (playback.h).
// Played or not, a sound played once ends after its length, read from its
// file under the root (SoundStandInSetRoot, or the root played from).
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "host/fssound/fssound_controls.h"
#include "host/fssound/playback.h"
#include "host/simulator/sound_bookkeeping.h"

using namespace sound_stand_in;

namespace {

// FSSOUND_PLAY is read in DllMain but acted on at the first call: winmm
// must not be started under the loader's lock.
struct Pending {
  bool fromEnvironment;
};
constinit Pending pending = {};

void StartFromEnvironment() {
  if (!pending.fromEnvironment) return;
  pending.fromEnvironment = false;
  const char* root = std::getenv("FSSOUND_ROOT");
  if (root == nullptr || root[0] == '\0') root = ".";
  SetRoot(root);
  playback::Enable(root);
}

}  // namespace

extern "C" {

int32_t GAUGE_CALL SoundLoad(SoundHandle* handle, const char* path) {
  StartFromEnvironment();
  // The bookkeeping fails the load of a file that is not there or not a
  // sound, and says so; what it loads is played whole.
  int32_t result = DoLoad(handle, path);
  playback::Wav wav;
  char resolved[MAX_PATH] = "";
  bool readable = result != 0 && playback::Enabled() && playback::Resolve(path, resolved, sizeof resolved) &&
                  playback::Read(resolved, &wav);
  playback::Attach(*handle, readable ? &wav : nullptr, resolved);
  return result;
}

int32_t GAUGE_CALL SoundIsPlaying(SoundHandle handle) { return DoIsPlaying(handle); }

int32_t GAUGE_CALL SoundPlay(SoundHandle handle, int32_t loop) {
  int32_t result = DoPlay(handle, loop);
  if (result != 0) playback::Play(handle, loop != 0);
  return result;
}

int32_t GAUGE_CALL SoundSetVolume(SoundHandle handle, int32_t level) { return DoSetVolume(handle, level); }

// Stop and Free touch nothing of a handle that holds no loaded sound.
int32_t GAUGE_CALL SoundStop(SoundHandle handle) {
  playback::Stop(handle);
  return DoStop(handle);
}

int32_t GAUGE_CALL SoundFree(SoundHandle* handle) {
  playback::Free(*handle);
  return DoFree(handle);
}

// --- controls for tests and the bench ---------------------------------------

int32_t GAUGE_CALL SoundStandInPlayFrom(const char* root) {
  pending.fromEnvironment = false;
  if (root == nullptr || root[0] == '\0') root = ".";
  SetRoot(root);
  return playback::Enable(root) ? 1 : 0;
}

// Playback stays as it is; only the sounds are forgotten.
void GAUGE_CALL SoundStandInReset() {
  playback::Reset();
  Reset();
}
void GAUGE_CALL SoundStandInSetLoadResult(const char* path, int32_t result) { SetLoadResult(path, result); }
void GAUGE_CALL SoundStandInSetPlayResult(const char* path, int32_t result) { SetPlayResult(path, result); }
void GAUGE_CALL SoundStandInSetPlaying(const char* path, int32_t playing) { SetPlaying(path, playing != 0); }
int32_t GAUGE_CALL SoundStandInIsPlaying(const char* path) { return IsPlaying(path) ? 1 : 0; }
int32_t GAUGE_CALL SoundStandInCallCount() { return CallCount(); }
void GAUGE_CALL SoundStandInCallAt(int32_t index, Call* call) { *call = CallAt(index); }
int32_t GAUGE_CALL SoundStandInCountOf(int32_t op, const char* path) { return CountOf(static_cast<Op>(op), path); }
int32_t GAUGE_CALL SoundStandInNextCall(sim_host::LogCursor* cursor, Call* call) { return NextCall(cursor, call) ? 1 : 0; }
void GAUGE_CALL SoundStandInSetRoot(const char* root) { SetRoot(root); }
int32_t GAUGE_CALL SoundStandInLengthInCycles(const char* path) { return LengthInCycles(path); }
void GAUGE_CALL SoundStandInAdvanceCycle() { AdvanceCycle(); }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    const char* play = std::getenv("FSSOUND_PLAY");
    pending.fromEnvironment = play != nullptr && std::strcmp(play, "1") == 0;
  }
  return TRUE;
}

}  // extern "C"
