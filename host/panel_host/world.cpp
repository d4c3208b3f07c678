#include "host/panel_host/world.h"

#include <cmath>

namespace world {
namespace {

// The value of a count for this cycle, with the length of its round (0:
// none); whole: it moves in whole seconds. A count of cycles divided, never
// a sum of rounded steps, so a long run does not drift.
double Next(Count* count, double now, double round, bool whole) {
  if (!count->going || now != count->written) {
    *count = {now, 0, now, true};
    return now;
  }
  count->cycles += 1;
  double elapsed = double(count->cycles) / kCyclesPerSecond;
  if (whole) elapsed = std::floor(elapsed);
  double value = count->start + elapsed;
  if (round > 0) value = std::fmod(value, round);
  count->written = value;
  return value;
}

}  // namespace

void Run(Clocks* clocks, bool running) {
  if (running && !clocks->running) {
    clocks->timeOfDay.going = clocks->secondOfMinute.going = clocks->panelClock.going = false;
  }
  clocks->running = running;
}

Reading Tick(Clocks* clocks, Reading now) {
  if (!clocks->running) return now;
  return {Next(&clocks->timeOfDay, now.timeOfDay, kDaySeconds, false),
          Next(&clocks->secondOfMinute, now.secondOfMinute, 60, false), Next(&clocks->panelClock, now.panelClock, 0, true)};
}

}  // namespace world
