// Natively the module is linked in once; a fresh load is its state set back
// to what the load gave, as copied before any test ran.
#include <cstring>

#include "apu/apu_state.h"
#include "apu/offset_ipc/offset_ipc.h"
#include "host/simulator/module_under_test.h"

namespace {

// Dynamic initialisation, before main: the module's state is constant initialised.
struct AtLoad {
  ApuState state;
  SoundSlot sounds[ApuSoundCount];
  ModuleVariable* variables[7];
  double values[7];
  IpcLink link;

  AtLoad()
      : state(apuState),
        variables{&timerBaseVar, &tripVarA, &tripVarB, &batteryStateVar, &genSourceVarA, &genSourceVarB,
                  &bleedLimitVar},
        link(ipcLink) {
    std::memcpy(sounds, apuSounds, sizeof sounds);
    for (int i = 0; i < 7; ++i) values[i] = variables[i]->value;
  }
};
const AtLoad atLoad;

}  // namespace

void RestoreModuleState() {
  apuState = atLoad.state;
  std::memcpy(apuSounds, atLoad.sounds, sizeof apuSounds);
  for (int i = 0; i < 7; ++i) atLoad.variables[i]->value = atLoad.values[i];
  ipcLink = atLoad.link;
}
