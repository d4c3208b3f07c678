// The shared state of the twenty APU panel gauges, the APU's four sounds and
// the simulator variables that the panel reads itself.
//
// Everything here is process-wide, zero at load; each gauge's post-install
// sets the variables it owns. Flags are 0/1 words and are tested for nonzero.
#pragma once

#include <cstdint>

#include "frame/gauge_records.h"
#include "frame/sound_library.h"

struct ApuState {
  float apuRpm;              // percent, 0..100; the RI needle value
  int32_t mainSwitch;
  int32_t fuelSwitch;
  int32_t batterySwitch;
  int32_t rezhimSwitch;      // 1 start mode, 0 cold-crank mode
  int32_t generatorSwitch;   // 1 APU generator, 2 off, 0 other source
  int32_t bleedSwitch;       // 1 open, 0 close, 2 centre
  int32_t bleedValve;        // taken over from the lever after its delay
  int32_t startActive;
  int32_t stopLit;
  int32_t stopCommand;       // held until apuRpm is exactly 0
  int32_t lampTest;
  int32_t improperShutdown;  // bars run-up
  int32_t apuTripped;        // latched until the next RI install
  int32_t fuelExhausted;
  int32_t ipcLinkOpen;
  int32_t generatorFeed;
  int32_t bleedFeed;
  int32_t tripInputA;
  int32_t tripInputB;
  uint32_t bleedTimerNow, bleedTimerEnd;
  uint32_t startTimerNow, startTimerEnd;
  uint32_t lampCheckTimerNow, lampCheckTimerEnd;
};

extern ApuState apuState;

// Above this speed the APU runs on by itself: the run-up no longer needs the
// StartButton, a stop now is an improper one, and the RezhimLamp lights.
constexpr float kSelfSustaining = 90.0f;

// The decision of one RiNeedleValue call; not stored.
enum RunMode : int32_t { Spooldown = -1, Hold = 0, ColdCrank = 1, RunUp = 2 };

// apuSounds, in load and free order.
enum ApuSound { ColdCrankSound = 0, RunSound = 1, ShutdownSound = 2, StartSound = 3, ApuSoundCount = 4 };
extern SoundSlot apuSounds[ApuSoundCount];

void LoadApuSounds();
void FreeApuSounds();

// IpcProcess for every exchange of the panel. An exchange that the server
// never answered (gone or hung) has held the panel thread for up to 18.9 s:
// the link is then closed and the fuel counted as exhausted until the next
// install, so that the simulator is not held again. A refusal keeps the link.
void ApuExchange();

// Standalone simulator variables, refreshed with LookupVariable right before
// each read.
extern ModuleVariable timerBaseVar;     // 604: clock of the panel's delays
extern ModuleVariable tripVarA;         // 614
extern ModuleVariable tripVarB;         // 61
extern ModuleVariable batteryStateVar;  // 364
extern ModuleVariable genSourceVarA;    // 60
extern ModuleVariable genSourceVarB;    // 323
extern ModuleVariable bleedLimitVar;    // 634

// Exactly 100: the bit pattern 0x42C80000 that the clamp writes.
inline bool ApuAtFullSpeed() { return apuState.apuRpm == 100.0f; }

// --- callbacks named by the gauge records -----------------------------------

double GAUGE_CALL RiNeedleValue(ElementRecord* element);
void GAUGE_CALL RiGaugeCallback(void* gauge, uint32_t service, uint32_t extra);

#define APU_CONTROL(name)                                              \
  double GAUGE_CALL name##Value(ElementRecord* element);               \
  int32_t GAUGE_CALL name##Click(ClickPoint* point, uint32_t mouseFlags); \
  void GAUGE_CALL name##Callback(void* gauge, uint32_t service, uint32_t extra);
APU_CONTROL(MainSwitch)
APU_CONTROL(FuelSwitch)
APU_CONTROL(BatterySwitch)
APU_CONTROL(GeneratorSwitch)
APU_CONTROL(BleedairSwitch)
APU_CONTROL(RezhimSwitch)
APU_CONTROL(StartButton)
APU_CONTROL(StopButton)
APU_CONTROL(LampCheckButton)
#undef APU_CONTROL

double GAUGE_CALL ReadyLampValue(ElementRecord* element);
double GAUGE_CALL BatteryLoadLampValue(ElementRecord* element);
double GAUGE_CALL FuelLampValue(ElementRecord* element);
double GAUGE_CALL RezhimLampValue(ElementRecord* element);
double GAUGE_CALL ZabornikLampValue(ElementRecord* element);
double GAUGE_CALL OilPressureLampValue(ElementRecord* element);
double GAUGE_CALL ThresholdRILampValue(ElementRecord* element);
double GAUGE_CALL ThresholdTemperatureLampValue(ElementRecord* element);
double GAUGE_CALL TCA6FailLampValue(ElementRecord* element);
double GAUGE_CALL OilLevelLampValue(ElementRecord* element);
