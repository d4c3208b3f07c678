// Where a module's sound path lies: the simulator takes it from its main
// folder. The one resolver, for the lengths the bookkeeping reads and for
// what FSSound.dll plays.
#pragma once

#include <cstddef>

namespace sound_stand_in {

// root joined with path ("SOUND\ZK8_N1\Hol_VSU.wav" -> ROOT\SOUND\ZK8_N1\Hol_VSU.wav);
// an absolute path stays as it is; root null or "": the current folder.
// Natively the backslashes become slashes. False if the result does not fit.
bool ResolvePath(const char* root, const char* path, char* resolved, size_t size);

}  // namespace sound_stand_in
