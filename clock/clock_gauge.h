// The "Clock" gauge: three hands for the simulator's time of day and two
// stopwatch sub-dials, each stepped reset -> run -> hold by its button.
#pragma once

#include <cstdint>

#include "frame/gauge_records.h"

enum DialState : uint32_t { DialReset = 0, DialRun = 1, DialHold = 2 };

// Process-wide, zero at load, kept until unload: nothing resets the dials
// when the gauge is installed or removed.
struct ClockState {
  double secondAngle;  // last results of the three main hands,
  double minuteAngle;  // the sources of the sub-dial hands
  double hourAngle;
  uint32_t upperDialState;  // stepped by the left button
  uint32_t lowerDialState;  // stepped by the right button
  double upperMinuteBase, upperMinuteAngle;
  double upperHourBase, upperHourAngle;
  double lowerSecondBase, lowerSecondAngle;
  double lowerMinuteBase, lowerMinuteAngle;
};

extern ClockState clockState;

// Needles: angles in degrees, clockwise, -90 at 12 o'clock.
double GAUGE_CALL SecondHandValue(ElementRecord* element);
double GAUGE_CALL MinuteHandValue(ElementRecord* element);
double GAUGE_CALL HourHandValue(ElementRecord* element);
double GAUGE_CALL UpperMinuteHandValue(ElementRecord* element);
double GAUGE_CALL UpperHourHandValue(ElementRecord* element);
double GAUGE_CALL LowerSecondHandValue(ElementRecord* element);
double GAUGE_CALL LowerMinuteHandValue(ElementRecord* element);

// The state window under the upper sub-dial: image index 0, 1 or 2.
double GAUGE_CALL UpperDialIconValue(ElementRecord* element);

int32_t GAUGE_CALL LeftButtonClick(ClickPoint* point, uint32_t mouseFlags);
int32_t GAUGE_CALL RightButtonClick(ClickPoint* point, uint32_t mouseFlags);

void GAUGE_CALL ClockCallback(void* gauge, uint32_t service, uint32_t extra);

