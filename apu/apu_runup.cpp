// The APU run-up model: one step of apuRpm per call of the RI needle's value
// callback, with the sounds that go with it.
//
// Rates are per call, not per unit of time. apuRpm is stored as a float; each
// step is taken in double from the stored float and rounded back, and a
// run-up lands on exactly 100 only through the clamp (0.267 does not divide
// 100). The module is built with SSE arithmetic so that the i686 x87 unit's
// wider intermediates cannot change the sequence between builds.
#include "apu/apu_state.h"
#include "frame/numeric.h"

namespace {

constexpr double kRunUpRate = 0.267;
constexpr double kColdCrankRate = 0.118;
constexpr double kSpooldownRateStart = 0.534;  // rezhimSwitch on
constexpr double kSpooldownRateCold = 0.12;    // rezhimSwitch off

constexpr float kFullSpeed = 100.0f;
constexpr float kColdCrankLimit = 20.0f;
constexpr float kStopped = 0.0f;

void StepRpm(double delta) {
  double sum = static_cast<double>(apuState.apuRpm) + delta;
  apuState.apuRpm = static_cast<float>(sum);
}

// Restarts a once-played sound whenever it has ended.
void KeepPlaying(SoundSlot* slot) {
  if (slot->loaded != 0 && SoundIsPlaying(slot->handle) == 0) PlaySoundSlot(slot, 0);
}

RunMode ChooseRunMode(int32_t runPermit) {
  const ApuState& s = apuState;
  RunMode mode = Spooldown;
  if ((runPermit != 0 || s.apuRpm == kFullSpeed) && s.fuelSwitch != 0 && s.mainSwitch != 0 &&
      s.rezhimSwitch != 0 && s.fuelExhausted == 0 && s.apuTripped == 0)
    mode = Hold;
  // Neither fuel switch nor fuel is needed to crank cold.
  if (runPermit != 0 && s.mainSwitch != 0 && s.startActive != 0 &&
      (s.rezhimSwitch == 0 || s.bleedValve == 1) && s.apuTripped == 0)
    mode = ColdCrank;
  if (mode == Hold && (s.startActive != 0 || s.apuRpm > kSelfSustaining) && s.improperShutdown == 0 &&
      s.bleedValve != 1)
    mode = RunUp;
  if (s.stopCommand != 0) mode = Spooldown;
  if (mode == Hold && s.apuRpm < kSelfSustaining) mode = Spooldown;
  return mode;
}

}  // namespace

double GAUGE_CALL RiNeedleValue(ElementRecord* element) {
  ApuState& s = apuState;
  int32_t runPermit = TruncateToInt32(ElementSourceValue(element));
  RunMode mode = ChooseRunMode(runPermit);
  if ((mode == Spooldown || mode == Hold) && s.startActive != 0) s.startActive = 0;

  if (mode == RunUp && s.apuRpm < kFullSpeed) {
    StepRpm(kRunUpRate);
    KeepPlaying(&apuSounds[StartSound]);
  } else if (mode == ColdCrank && s.apuRpm < kColdCrankLimit) {
    StepRpm(kColdCrankRate);
    KeepPlaying(&apuSounds[ColdCrankSound]);
  } else if (mode == Spooldown && s.apuRpm > kStopped) {
    StepRpm(s.rezhimSwitch != 0 ? -kSpooldownRateStart : -kSpooldownRateCold);
  }

  if (s.apuRpm > kFullSpeed)
    s.apuRpm = kFullSpeed;
  else if (s.apuRpm < kStopped)
    s.apuRpm = kStopped;

  if (s.apuRpm == kFullSpeed && !SoundSlotPlaying(&apuSounds[RunSound])) {
    PlaySoundSlot(&apuSounds[RunSound], 1);
    SoundStop(apuSounds[StartSound].handle);
  }
  if (s.apuRpm < kFullSpeed && SoundSlotPlaying(&apuSounds[RunSound]) &&
      !SoundSlotPlaying(&apuSounds[ShutdownSound])) {
    PlaySoundSlot(&apuSounds[ShutdownSound], 0);
    SoundStop(apuSounds[RunSound].handle);
  }
  return static_cast<double>(s.apuRpm);
}
