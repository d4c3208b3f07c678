// The Clock's callbacks. The main hands read their own sourceVariable (557,
// the time of day in seconds, or 5, the seconds of the minute); the sub-dial
// hands only follow the main hands' last results.
#include "clock/clock_gauge.h"

#include "frame/numeric.h"

constinit ClockState clockState = {};

double GAUGE_CALL SecondHandValue(ElementRecord* element) {
  clockState.secondAngle = ElementSourceValue(element) * 6 - 90;
  return clockState.secondAngle;
}

// One 0.1-degree step per whole second; the low 32 bits keep NaN and
// out-of-range times defined (they come out as 0, the hand at 12).
double GAUGE_CALL MinuteHandValue(ElementRecord* element) {
  uint32_t seconds = TruncateToLow32(ElementSourceValue(element));
  clockState.minuteAngle = (seconds % 3600) * 0.1 - 90;
  return clockState.minuteAngle;
}

// Smooth, not truncated. Only one 12 comes off, so a time past 24 hours
// gives an angle past 270 that still points the right way.
double GAUGE_CALL HourHandValue(ElementRecord* element) {
  double h = ElementSourceValue(element) * (1.0 / 3600.0);
  if (h > 12) h = h - 12;
  clockState.hourAngle = h * 30 - 90;
  return clockState.hourAngle;
}

namespace {

// Reset latches the base so that run shows, from 12, how far the source hand
// has turned since; hold keeps what run last showed. No range is applied.
double SubDialHandValue(uint32_t dialState, double source, double& base, double& angle) {
  switch (dialState) {
    case DialReset:
      base = source + 90;
      angle = -90;
      return -90;
    case DialRun:
      angle = source - base;
      return angle;
    default:
      return angle;
  }
}

void StepDial(uint32_t& dialState) {
  dialState = dialState + 1;
  if (dialState == 3) dialState = DialReset;
}

}  // namespace

double GAUGE_CALL UpperMinuteHandValue(ElementRecord*) {
  return SubDialHandValue(clockState.upperDialState, clockState.minuteAngle, clockState.upperMinuteBase,
                          clockState.upperMinuteAngle);
}

double GAUGE_CALL UpperHourHandValue(ElementRecord*) {
  return SubDialHandValue(clockState.upperDialState, clockState.hourAngle, clockState.upperHourBase,
                          clockState.upperHourAngle);
}

double GAUGE_CALL LowerSecondHandValue(ElementRecord*) {
  return SubDialHandValue(clockState.lowerDialState, clockState.secondAngle, clockState.lowerSecondBase,
                          clockState.lowerSecondAngle);
}

double GAUGE_CALL LowerMinuteHandValue(ElementRecord*) {
  return SubDialHandValue(clockState.lowerDialState, clockState.minuteAngle, clockState.lowerMinuteBase,
                          clockState.lowerMinuteAngle);
}

double GAUGE_CALL UpperDialIconValue(ElementRecord*) { return clockState.upperDialState; }

int32_t GAUGE_CALL LeftButtonClick(ClickPoint*, uint32_t) {
  StepDial(clockState.upperDialState);
  return 1;
}

int32_t GAUGE_CALL RightButtonClick(ClickPoint*, uint32_t) {
  StepDial(clockState.lowerDialState);
  return 1;
}

void GAUGE_CALL ClockCallback(void*, uint32_t, uint32_t) {}
