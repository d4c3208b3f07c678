// The simulator's clocks as the bench runs them: the time of day (variable
// 557, seconds since midnight), its seconds (5, the seconds of the current
// minute) and the panel's clock (604, in the host's unit, here one a
// second). Held, they change only when a step sets them; running, each goes
// on from whatever it holds at the panel rate, so that a scenario or the
// live strip may set one at any time. Only the count of cycles moves them:
// a run is the same however fast it goes. Platform-neutral.
#pragma once

#include <cstdint>

#include "host/common/panel_constants.h"

namespace world {

using panel_constants::kCyclesPerSecond;
inline constexpr uint32_t kTimeOfDay = 557;
inline constexpr uint32_t kSecondOfMinute = 5;
inline constexpr uint32_t kPanelClock = 604;
inline constexpr double kDaySeconds = 86400;

// The three variables as a cycle reads them.
struct Reading {
  double timeOfDay, secondOfMinute, panelClock;
};

// One clock that goes on from where it last stood: from start, cycles of
// the panel rate; a value found changed since it was last written starts it
// again from there.
struct Count {
  double start;
  int64_t cycles;
  double written;
  bool going;
};

struct Clocks {
  bool running;
  Count timeOfDay, secondOfMinute, panelClock;
};

// From now on the clocks run (or are held). Running again after a hold,
// they go on from what they hold then.
void Run(Clocks* clocks, bool running);

// Before a panel cycle: what the variables are to hold for it, from what
// they hold now. Held, that is now itself. The first cycle after Run takes
// the values as they are; each later one adds a cycle's worth.
Reading Tick(Clocks* clocks, Reading now);

}  // namespace world
