// A test double of the sound library: it logs every operation and plays
// whatever results a test asks for.
//
// Natively it defines the six operations that the modules import. Under
// Wine the same bookkeeping lives in our FSSound.dll and these functions
// reach it through that DLL's control exports.
//
// With a main folder (SetRoot), a load is the simulator library's: a file
// that is not there or is no WAV file fails its load (said once per sound
// on stderr), and a sound played once ends after its length, read from its
// WAV file's header at load and counted in panel cycles (AdvanceCycle,
// which the host stand-in calls once a panel cycle). Without one (a unit
// test's double) no file is read: loads succeed unless a test says
// otherwise, and a sound plays until it is stopped or a test says it ended
// (SetPlaying). A looped sound plays until stopped. A load result a test
// sets wins over the file.
#pragma once

#include <cstdint>

#include "frame/sound_library.h"
#include "host/simulator/ring_log.h"

namespace sound_stand_in {

enum class Op : int32_t { Load = 1, IsPlaying = 5, Play = 7, SetVolume = 12, Stop = 13, Free = 14 };

// The one name of each operation in what the host prints and writes: "load",
// "is-playing", "play", "volume", "stop", "free".
const char* OpName(Op op);

struct Call {
  Op op;
  SoundHandle handle;  // for Load and Free: the handle after the call
  int32_t argument;    // Play: loop flag; SetVolume: level; else 0
  int32_t result;
  char path[64];       // the sound's path ("" if the handle is unknown)
};

// The call log keeps the last kKeptCalls calls; CallCount and CountOf stay
// exact however many there were.
constexpr int kKeptCalls = 65536;

// Forgets every sound, call and setting. Loads and plays succeed by default.
// The root stays.
void Reset();

// The simulator's main folder, which the modules' sound paths are taken
// from ("SOUND\ZK8_N1\Hol_VSU.wav" -> ROOT\SOUND\ZK8_N1\Hol_VSU.wav; "."
// for the current folder); null or "": none, no file is read. Sounds
// loaded from now on load, or fail, and get their lengths from the files
// under it.
void SetRoot(const char* root);

// Result of every later SoundLoad of path (any result, e.g. 0, 1, 2).
void SetLoadResult(const char* path, int32_t result);
// Result of every later SoundPlay of the sound loaded from path.
void SetPlayResult(const char* path, int32_t result);
// Marks the sound ended, or playing as if it had just been played.
void SetPlaying(const char* path, bool playing);
bool IsPlaying(const char* path);
// The sound's length in panel cycles, from its file at the last load; 0:
// unknown (never loaded, or its file could not be read).
int LengthInCycles(const char* path);

// One panel cycle has passed: a sound played once that has played its
// length has ended.
void AdvanceCycle();

int CallCount();                // every call since Reset
Call CallAt(int index);         // a zero Call once the log no longer keeps it
// Number of calls of op on the sound of path since Reset; path null means any.
int CountOf(Op op, const char* path);

// A reader of the log from where the cursor stands ({0, 0}: the first call;
// {CallCount(), 0}: the next one): false at the end.
bool NextCall(sim_host::LogCursor* cursor, Call* call);

#ifdef _WIN32
// FSSound.dll plays the loaded sounds from now on, their paths taken from
// root, the simulator's main folder (null or "": the current folder), which it
// also makes the root of the lengths (SetRoot). False, after one warning
// line, without an audio device; the bookkeeping is the same.
bool PlayFrom(const char* root);
#endif

}  // namespace sound_stand_in
