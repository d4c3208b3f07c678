// The nine controls of the APU panel: six switches and three push buttons.
// Each has an icon value, a click that changes its variable, and a gauge
// callback that resets it on post-install and, for five of them, does the
// per-cycle work: battery sync, generator and bleed feeds, button timers.
#include "apu/apu_state.h"
#include "apu/offset_ipc/offset_ipc.h"
#include "frame/numeric.h"
#include "frame/host_services.h"

namespace {

constexpr uint32_t kBatteryToggleEvent = 66241;  // 0x102C1

constexpr uint32_t kGeneratorOutputOffset = 0x282C;
constexpr uint32_t kGeneratorVoltageOffset = 0x2870;
constexpr uint32_t kBleedAirOffset = 0x206C;
constexpr double kOtherSourceOutput = 10.0;
constexpr double kGeneratorVoltage = 28.0;
constexpr int32_t kOtherSourceMinimum = 32000;
constexpr int32_t kBleedLimit = 60;

constexpr uint32_t kBleedDelay = 8;
constexpr uint32_t kStartHold = 20;
constexpr uint32_t kLampTestLength = 2;

double Flag(int32_t value) { return value == 1 ? 1.0 : 0.0; }

double ThreePosition(int32_t value) {
  return value == 0 ? 0.0 : value == 1 ? 1.0 : 2.0;
}

void Toggle(int32_t* value) { *value = *value == 1 ? 0 : 1; }

// Switching the APU off while it runs or starts, unless a stop was commanded.
void ShutOffRule() {
  ApuState& s = apuState;
  if ((s.apuRpm > kSelfSustaining || s.startActive != 0) && s.stopCommand == 0) s.improperShutdown = 1;
}

uint32_t TimerReading() {
  LookupVariable(&timerBaseVar);
  return TruncateToLow32(timerBaseVar.value);
}

// One pre-update of a running timer; true when it has expired. It expires
// once the reading has advanced by more than length over its first reading.
bool RunTimer(uint32_t* now, uint32_t* end, uint32_t length) {
  *now = TimerReading();
  if (*end == 0) *end = *now + length;
  return *end < *now;
}

// Also at install: a panel removed in mid-hold would otherwise leave an old
// end behind, and the next hold would end at its first pre-update.
void IdleTimer(uint32_t* now, uint32_t* end) {
  *now = 0;
  *end = 0;
}

}  // namespace

// --- MainSwitch -------------------------------------------------------------

double GAUGE_CALL MainSwitchValue(ElementRecord*) { return Flag(apuState.mainSwitch); }

int32_t GAUGE_CALL MainSwitchClick(ClickPoint*, uint32_t) {
  Toggle(&apuState.mainSwitch);
  if (apuState.mainSwitch == 0) ShutOffRule();
  return 1;
}

void GAUGE_CALL MainSwitchCallback(void*, uint32_t service, uint32_t) {
  if (service == PostInstall) apuState.mainSwitch = 0;
}

// --- FuelSwitch -------------------------------------------------------------

double GAUGE_CALL FuelSwitchValue(ElementRecord*) { return Flag(apuState.fuelSwitch); }

int32_t GAUGE_CALL FuelSwitchClick(ClickPoint*, uint32_t) {
  Toggle(&apuState.fuelSwitch);
  return 1;
}

void GAUGE_CALL FuelSwitchCallback(void*, uint32_t service, uint32_t) {
  if (service == PostInstall) apuState.fuelSwitch = 0;
}

// --- BatterySwitch ------------------------------------------------------------

double GAUGE_CALL BatterySwitchValue(ElementRecord*) { return Flag(apuState.batterySwitch); }

int32_t GAUGE_CALL BatterySwitchClick(ClickPoint*, uint32_t) {
  Toggle(&apuState.batterySwitch);
  return 1;
}

// The simulator toggles its battery on the event; fired in every cycle in
// which its state and the panel's wish differ. Needs no offset link.
void GAUGE_CALL BatterySwitchCallback(void*, uint32_t service, uint32_t) {
  ApuState& s = apuState;
  if (service == PostInstall) {
    s.batterySwitch = 0;
  } else if (service == PreUpdate) {
    LookupVariable(&batteryStateVar);
    int32_t state = TruncateToInt32(batteryStateVar.value);
    int32_t wish = s.batterySwitch == 1 || s.generatorFeed != 0 ? 1 : 0;
    if (state != wish) TriggerKeyEvent(kBatteryToggleEvent, 0);
  }
}

// --- GeneratorSwitch ----------------------------------------------------------

double GAUGE_CALL GeneratorSwitchValue(ElementRecord*) { return ThreePosition(apuState.generatorSwitch); }

// Up (APU generator), centre (off), down (other source).
int32_t GAUGE_CALL GeneratorSwitchClick(ClickPoint* point, uint32_t) {
  apuState.generatorSwitch = point->y <= 10 ? 1 : point->y <= 21 ? 2 : 0;
  return 1;
}

void GAUGE_CALL GeneratorSwitchCallback(void*, uint32_t service, uint32_t) {
  ApuState& s = apuState;
  if (service == PostInstall) {
    s.generatorSwitch = 2;
    s.generatorFeed = 0;
  } else if (service == PreUpdate) {
    double value;
    if (s.generatorSwitch == 0) {
      LookupVariable(&genSourceVarA);
      int32_t a = TruncateToInt32(genSourceVarA.value);
      LookupVariable(&genSourceVarB);
      int32_t b = TruncateToInt32(genSourceVarB.value);
      value = kOtherSourceOutput;
      s.generatorFeed = b > kOtherSourceMinimum && a != 0 ? 1 : 0;
    } else {
      value = static_cast<double>(s.apuRpm) * 10.0 / 100.0;
      s.generatorFeed = s.generatorSwitch == 1 && value > 0.0 ? 1 : 0;
    }
    if (s.ipcLinkOpen != 0 && s.generatorFeed != 0) {
      int32_t error = 0;
      IpcWrite(kGeneratorOutputOffset, 8, &value, &error);
      IpcWrite(kGeneratorVoltageOffset, 8, &kGeneratorVoltage, &error);
      ApuExchange();
    }
  }
}

// --- BleedairSwitch -----------------------------------------------------------

double GAUGE_CALL BleedairSwitchValue(ElementRecord*) { return ThreePosition(apuState.bleedSwitch); }

// A spring-loaded lever: up opens, down closes; it rests in the centre.
int32_t GAUGE_CALL BleedairSwitchClick(ClickPoint* point, uint32_t) {
  apuState.bleedSwitch = point->y <= 16 ? 1 : 0;
  return 1;
}

void GAUGE_CALL BleedairSwitchCallback(void*, uint32_t service, uint32_t) {
  ApuState& s = apuState;
  if (service == PostInstall) {
    s.bleedValve = 2;
    s.bleedSwitch = s.bleedValve;
    s.bleedFeed = 0;
    IdleTimer(&s.bleedTimerNow, &s.bleedTimerEnd);
  } else if (service == PreUpdate) {
    // The lever holds the command while the valve travels, then springs back.
    if (s.bleedSwitch == 2 || s.bleedSwitch == s.bleedValve) {
      IdleTimer(&s.bleedTimerNow, &s.bleedTimerEnd);
      s.bleedSwitch = 2;
    } else if (RunTimer(&s.bleedTimerNow, &s.bleedTimerEnd, kBleedDelay)) {
      s.bleedValve = s.bleedSwitch;
      s.bleedSwitch = 2;
      IdleTimer(&s.bleedTimerNow, &s.bleedTimerEnd);
    }
    if (s.ipcLinkOpen != 0) {
      double value = static_cast<double>(s.apuRpm) * 60.0 / 100.0;
      s.bleedFeed = s.bleedValve == 1 && value > 0.0 ? 1 : 0;
      LookupVariable(&bleedLimitVar);
      int32_t c = TruncateToInt32(bleedLimitVar.value);
      if (s.bleedFeed != 0 && c < kBleedLimit) {
        int32_t error = 0;
        IpcWrite(kBleedAirOffset, 8, &value, &error);
        ApuExchange();
      }
    }
  }
}

// --- RezhimSwitch -------------------------------------------------------------

double GAUGE_CALL RezhimSwitchValue(ElementRecord*) { return Flag(apuState.rezhimSwitch); }

int32_t GAUGE_CALL RezhimSwitchClick(ClickPoint*, uint32_t) {
  Toggle(&apuState.rezhimSwitch);
  if (apuState.rezhimSwitch == 0) {
    ShutOffRule();
    apuState.startActive = 0;
  }
  return 1;
}

void GAUGE_CALL RezhimSwitchCallback(void*, uint32_t service, uint32_t) {
  if (service == PostInstall) apuState.rezhimSwitch = 0;
}

// --- StartButton --------------------------------------------------------------

double GAUGE_CALL StartButtonValue(ElementRecord*) { return Flag(apuState.startActive); }

int32_t GAUGE_CALL StartButtonClick(ClickPoint*, uint32_t) {
  apuState.startActive = 1;
  return 1;
}

// Only a hold that ends here, by its time or at full speed, forgives an
// improper shutdown.
void GAUGE_CALL StartButtonCallback(void*, uint32_t service, uint32_t) {
  ApuState& s = apuState;
  if (service == PostInstall) {
    s.startActive = 0;
    IdleTimer(&s.startTimerNow, &s.startTimerEnd);
  } else if (service == PreUpdate) {
    if (s.startActive == 1) {
      if (RunTimer(&s.startTimerNow, &s.startTimerEnd, kStartHold) || ApuAtFullSpeed()) {
        s.startActive = 0;
        s.improperShutdown = 0;
        IdleTimer(&s.startTimerNow, &s.startTimerEnd);
      }
    } else {
      IdleTimer(&s.startTimerNow, &s.startTimerEnd);
    }
  }
}

// --- StopButton ---------------------------------------------------------------

double GAUGE_CALL StopButtonValue(ElementRecord*) { return Flag(apuState.stopLit); }

// Answers only in start mode.
int32_t GAUGE_CALL StopButtonClick(ClickPoint*, uint32_t) {
  if (apuState.rezhimSwitch == 1) {
    apuState.stopLit = 1;
    apuState.stopCommand = 1;
  }
  return 1;
}

void GAUGE_CALL StopButtonCallback(void*, uint32_t service, uint32_t) {
  ApuState& s = apuState;
  if (service == PostInstall) {
    s.stopLit = 0;
    s.stopCommand = 0;
  } else if (service == PreUpdate) {
    if (s.stopLit == 1 && s.apuRpm < kSelfSustaining) s.stopLit = 0;
    if (s.apuRpm == 0.0f && s.stopCommand != 0) s.stopCommand = 0;
  }
}

// --- LampCheckButton ----------------------------------------------------------

double GAUGE_CALL LampCheckButtonValue(ElementRecord*) { return Flag(apuState.lampTest); }

int32_t GAUGE_CALL LampCheckButtonClick(ClickPoint*, uint32_t) {
  apuState.lampTest = 1;
  return 1;
}

void GAUGE_CALL LampCheckButtonCallback(void*, uint32_t service, uint32_t) {
  ApuState& s = apuState;
  if (service == PostInstall) {
    s.lampTest = 0;
    IdleTimer(&s.lampCheckTimerNow, &s.lampCheckTimerEnd);
  } else if (service == PreUpdate) {
    if (s.lampTest == 1) {
      if (RunTimer(&s.lampCheckTimerNow, &s.lampCheckTimerEnd, kLampTestLength)) {
        s.lampTest = 0;
        IdleTimer(&s.lampCheckTimerNow, &s.lampCheckTimerEnd);
      }
    } else {
      IdleTimer(&s.lampCheckTimerNow, &s.lampCheckTimerEnd);
    }
  }
}
