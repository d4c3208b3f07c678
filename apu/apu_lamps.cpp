// The ten lamps of the APU panel: each icon is lit (1.0) by the lamp test or
// by its own condition on the shared state, and dark (0.0) otherwise. The
// lamps keep no state and change nothing.
#include "apu/apu_state.h"

namespace {

constexpr double kBatteryLoadThreshold = 0.1;

double Lamp(bool lit) { return lit || apuState.lampTest != 0 ? 1.0 : 0.0; }

}  // namespace

double GAUGE_CALL ReadyLampValue(ElementRecord*) {
  const ApuState& s = apuState;
  return Lamp(s.fuelSwitch != 0 && s.mainSwitch != 0 && s.apuTripped == 0 && s.bleedFeed == 0);
}

// Its own element's variable (751), kept current by the host; not truncated.
double GAUGE_CALL BatteryLoadLampValue(ElementRecord* element) {
  return Lamp(ElementSourceValue(element) < kBatteryLoadThreshold);
}

double GAUGE_CALL FuelLampValue(ElementRecord*) { return Lamp(apuState.rezhimSwitch != 0); }

double GAUGE_CALL RezhimLampValue(ElementRecord*) {
  return Lamp(apuState.stopLit == 0 && apuState.apuRpm > kSelfSustaining);
}

double GAUGE_CALL ZabornikLampValue(ElementRecord*) { return Lamp(apuState.mainSwitch != 0); }

// Lit by the lamp test only.
double GAUGE_CALL OilPressureLampValue(ElementRecord*) { return Lamp(false); }
double GAUGE_CALL ThresholdRILampValue(ElementRecord*) { return Lamp(false); }
double GAUGE_CALL OilLevelLampValue(ElementRecord*) { return Lamp(false); }

double GAUGE_CALL ThresholdTemperatureLampValue(ElementRecord*) {
  return Lamp(apuState.improperShutdown != 0);
}

double GAUGE_CALL TCA6FailLampValue(ElementRecord*) { return Lamp(apuState.apuTripped != 0); }
