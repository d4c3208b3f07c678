// The sound stand-in's API for Windows test programs: every call goes to the
// bookkeeping inside FSSound.dll, the same instance that the module under
// test has bound.
//
// The calls go through FSSound.dll's import library, so a program that uses
// them has Windows load the DLL from the program's own folder at start-up.
// A module loaded later with LOAD_WITH_ALTERED_SEARCH_PATH searches its own
// folder, not the program's, and would not find FSSound.dll by itself; the
// already loaded one serves its imports.
#include "host/fssound/fssound_controls.h"

namespace sound_stand_in {

void Reset() { SoundStandInReset(); }
void SetLoadResult(const char* path, int32_t result) { SoundStandInSetLoadResult(path, result); }
void SetPlayResult(const char* path, int32_t result) { SoundStandInSetPlayResult(path, result); }
void SetPlaying(const char* path, bool playing) { SoundStandInSetPlaying(path, playing ? 1 : 0); }
bool IsPlaying(const char* path) { return SoundStandInIsPlaying(path) != 0; }
int CallCount() { return SoundStandInCallCount(); }

Call CallAt(int index) {
  Call call{};
  SoundStandInCallAt(index, &call);
  return call;
}

int CountOf(Op op, const char* path) { return SoundStandInCountOf(static_cast<int32_t>(op), path); }
bool NextCall(sim_host::LogCursor* cursor, Call* call) { return SoundStandInNextCall(cursor, call) != 0; }
void SetRoot(const char* root) { SoundStandInSetRoot(root); }
int LengthInCycles(const char* path) { return SoundStandInLengthInCycles(path); }
void AdvanceCycle() { SoundStandInAdvanceCycle(); }

bool PlayFrom(const char* root) { return SoundStandInPlayFrom(root) != 0; }

}  // namespace sound_stand_in
