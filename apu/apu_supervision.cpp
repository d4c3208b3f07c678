// The RI gauge callback: the panel's lifecycle (sounds and offset link from
// post-install to pre-kill) and its per-cycle supervision, the fuel search
// and draw and the trip limits.
#include "apu/apu_state.h"
#include "apu/offset_ipc/offset_ipc.h"
#include "frame/numeric.h"
#include "frame/host_services.h"

namespace {

// Level at each offset, capacity at offset + 4; searched in this order.
constexpr uint32_t fuelTankOffsets[] = {
    0x0B74, 0x0B7C, 0x0B84, 0x0B8C, 0x0B94, 0x0B9C, 0x0BA4,
    0x1244, 0x124C,
};
constexpr int kFuelTankCount = sizeof fuelTankOffsets / sizeof fuelTankOffsets[0];

// Level units per cycle for a capacity of 1; the same quantity of fuel from
// every tank, since the level counts in fractions of the capacity.
constexpr double kFuelDrawPerCapacity = 16777216.0 / 1000.0;

constexpr int32_t kTripLimitA = 4400;
constexpr int32_t kTripLimitAStarting = 3300;
constexpr int32_t kTripLimitB = 540;
constexpr double kTripScaleB = 1.859;

void DrawFuelAndCheckLimits() {
  ApuState& s = apuState;
  int32_t error = 0;

  uint32_t level = 0;
  uint32_t capacity = 0;
  int index = 0;
  // A failed exchange leaves level at 0, so the search moves on, unless the
  // link was dropped.
  for (; index < kFuelTankCount && s.ipcLinkOpen != 0; ++index) {
    IpcRead(fuelTankOffsets[index], 4, &level, &error);
    IpcRead(fuelTankOffsets[index] + 4, 4, &capacity, &error);
    ApuExchange();
    if (level != 0) break;
  }
  if (level == 0) {
    s.fuelExhausted = 1;
    return;
  }
  s.fuelExhausted = 0;
  if (!(s.apuRpm > 0.0f)) return;

  // A capacity of 0 divides to infinity, which truncates to a draw of 0.
  uint32_t draw = TruncateToLow32(kFuelDrawPerCapacity / static_cast<double>(capacity));
  level = level > draw ? level - draw : 0;
  IpcWrite(fuelTankOffsets[index], 4, &level, &error);
  ApuExchange();

  LookupVariable(&tripVarA);
  s.tripInputA = TruncateToInt32(tripVarA.value);
  LookupVariable(&tripVarB);
  s.tripInputB = TruncateToInt32(tripVarB.value * kTripScaleB);
  if (s.tripInputA > kTripLimitA || s.tripInputB > kTripLimitB ||
      (s.startActive != 0 && s.tripInputA > kTripLimitAStarting))
    s.apuTripped = 1;
}

}  // namespace

void ApuExchange() {
  int32_t error = IpcOk;
  IpcProcess(&error);
  if (error == IpcNoAnswer || error == IpcSendFailed) {
    IpcClose();
    apuState.ipcLinkOpen = 0;
    apuState.fuelExhausted = 1;
  }
}

void GAUGE_CALL RiGaugeCallback(void*, uint32_t service, uint32_t) {
  ApuState& s = apuState;
  int32_t error = 0;
  switch (service) {
    case PostInstall:
      LoadApuSounds();
      s.ipcLinkOpen = IpcOpen(0, &error);
      s.apuRpm = 0.0f;
      s.fuelExhausted = 0;
      s.improperShutdown = 0;
      s.apuTripped = 0;
      s.tripInputA = 0;
      s.tripInputB = 0;
      break;
    case PreUpdate:
      // With the link closed or the panel unpowered the flags stay frozen.
      if (s.ipcLinkOpen != 0 && s.mainSwitch != 0) DrawFuelAndCheckLimits();
      break;
    case PreKill:
      IpcClose();
      FreeApuSounds();
      break;
    default:
      break;
  }
}
