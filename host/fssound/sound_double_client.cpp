// The sound double's API for Windows test programs: every call goes to the
// bookkeeping inside FSSound.dll, the same instance that the module under
// test has bound, through the DLL's named control exports.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host/fssound/fssound_controls.h"

namespace sound_double {
namespace {

// The DLL is normally in the process already (the test program imports it);
// otherwise it is taken from the program's own folder.
HMODULE Library() {
  static HMODULE library = nullptr;
  if (library == nullptr) library = GetModuleHandleA("FSSound.dll");
  if (library == nullptr) library = LoadLibraryA("FSSound.dll");
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load FSSound.dll (error %lu)\n", GetLastError());
    std::exit(2);
  }
  return library;
}

template <typename Fn>
Fn Control(const char* name) {
  FARPROC address = GetProcAddress(Library(), name);
  if (address == nullptr) {
    std::fprintf(stderr, "FSSound.dll lacks the control %s\n", name);
    std::exit(2);
  }
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

}  // namespace

void Reset() { Control<SoundDoubleResetFn>("SoundDoubleReset")(); }

void SetLoadResult(const char* path, int32_t result) {
  Control<SoundDoubleSetResultFn>("SoundDoubleSetLoadResult")(path, result);
}

void SetPlayResult(const char* path, int32_t result) {
  Control<SoundDoubleSetResultFn>("SoundDoubleSetPlayResult")(path, result);
}

void SetPlaying(const char* path, bool playing) {
  Control<SoundDoubleSetPlayingFn>("SoundDoubleSetPlaying")(path, playing ? 1 : 0);
}

bool IsPlaying(const char* path) { return Control<SoundDoubleIsPlayingFn>("SoundDoubleIsPlaying")(path) != 0; }

int CallCount() { return Control<SoundDoubleCallCountFn>("SoundDoubleCallCount")(); }

Call CallAt(int index) {
  Call call{};
  Control<SoundDoubleCallAtFn>("SoundDoubleCallAt")(index, &call);
  return call;
}

int CountOf(Op op, const char* path) {
  return Control<SoundDoubleCountOfFn>("SoundDoubleCountOf")(static_cast<int32_t>(op), path);
}

}  // namespace sound_double
