// Karvo_Clock: the records of its one gauge, "Clock", an aircraft panel
// clock with two stopwatch sub-dials. Placed on a panel by
//   gauge00=Karvo_Clock!Clock, 0, 0
//
// The eleven layers form one chain, bottom first; every position is in the
// pixel grid of the 220 x 206 background. The sub-dial hands carry variable
// 557 though they never read it.
#include "clock/clock_gauge.h"

extern GaugeHeader clockGauge;

namespace {

constexpr uint32_t kTimeOfDay = 557;       // seconds since midnight
constexpr uint32_t kSecondsOfMinute = 5;
constexpr uint32_t kNeedleFlags = 0x4083;

// Top layer first, so that each list can name the layer above it.

// Layer 11: bezel ring and buttons over the hands.
constinit IconElement bezelIcon = {
    .head = {
        .elementKind = Icon,
        .imageId = 4197,
        .positionX = 0,
        .positionY = 0,
        .ownerGauge = &clockGauge,
        .childList = nullptr,
        .failureList = nullptr,
        .imageFlags = 0x3,
    },
    .sourceVariable = {.variableId = 0},
    .iconOption = 0,
    .imageCount = 1,
    .valueCallback = nullptr,
};
constinit ElementList bezelList[] = {&bezelIcon.head, nullptr};

// Layers 4 to 10: the seven hands, bottom first. Each turns about its
// position, at the pivot of its bitmap, and is the only child of the row
// before it; the top hand carries the bezel.
struct HandRow {
  uint32_t imageId;
  int32_t positionX, positionY;  // the turning point in the gauge
  int32_t pivotX, pivotY;        // the turning point in the bitmap
  uint32_t variableId;
  ValueCallback valueCallback;
};

constexpr HandRow kHands[] = {
    // bitmap  position   pivot   variable          value callback          layer
    {4128, 108, 145, 0, 4, kTimeOfDay, LowerMinuteHandValue},   // 4: lower sub-dial, elapsed minutes
    {4144, 108, 145, 4, 4, kTimeOfDay, LowerSecondHandValue},   // 5: lower sub-dial, elapsed seconds
    {4128, 108, 61, 0, 4, kTimeOfDay, UpperHourHandValue},      // 6: upper sub-dial, elapsed hours
    {4144, 108, 61, 4, 4, kTimeOfDay, UpperMinuteHandValue},    // 7: upper sub-dial, elapsed minutes
    {4160, 108, 102, 0, 7, kTimeOfDay, HourHandValue},          // 8: hour hand
    {4176, 108, 102, 0, 4, kTimeOfDay, MinuteHandValue},        // 9: minute hand
    {4192, 108, 102, 5, 5, kSecondsOfMinute, SecondHandValue},  // 10: second hand
};
constexpr int kHandCount = sizeof kHands / sizeof kHands[0];

extern ElementList handLists[kHandCount][2];

constexpr NeedleElement Hand(int row) {
  const HandRow& hand = kHands[row];
  return {
      .head = {
          .elementKind = Needle,
          .imageId = hand.imageId,
          .positionX = hand.positionX,
          .positionY = hand.positionY,
          .pivotX = hand.pivotX,
          .pivotY = hand.pivotY,
          .ownerGauge = &clockGauge,
          .childList = row + 1 < kHandCount ? handLists[row + 1] : bezelList,
          .failureList = nullptr,
          .imageFlags = kNeedleFlags,
      },
      .sourceVariable = {.variableId = hand.variableId},
      .calibrationTable = nullptr,
      .calibrationCount = 0,
      .needleOption = 0,
      .valueCallback = hand.valueCallback,
  };
}

constinit NeedleElement hands[kHandCount] = {Hand(0), Hand(1), Hand(2), Hand(3), Hand(4), Hand(5), Hand(6)};
constinit ElementList handLists[kHandCount][2] = {
    {&hands[0].head, nullptr}, {&hands[1].head, nullptr}, {&hands[2].head, nullptr}, {&hands[3].head, nullptr},
    {&hands[4].head, nullptr}, {&hands[5].head, nullptr}, {&hands[6].head, nullptr},
};
static_assert(kHandCount == 7, "the hands of layers 4 to 10");

// Layer 3: the upper sub-dial's state window, images 4112 to 4114.
constinit IconElement dialStateIcon = {
    .head = {
        .elementKind = Icon,
        .imageId = 4112,
        .positionX = 102,
        .positionY = 70,
        .ownerGauge = &clockGauge,
        .childList = handLists[0],
        .failureList = nullptr,
        .imageFlags = 0x3,
    },
    .sourceVariable = {.variableId = 0},
    .iconOption = 0,
    .imageCount = 3,
    .valueCallback = UpperDialIconValue,
};
constinit ElementList dialStateList[] = {&dialStateIcon.head, nullptr};

// Layer 2: the face with its three scales.
constinit IconElement faceIcon = {
    .head = {
        .elementKind = Icon,
        .imageId = 4101,
        .positionX = 0,
        .positionY = 0,
        .ownerGauge = &clockGauge,
        .childList = dialStateList,
        .failureList = nullptr,
        .imageFlags = 0x4003,
    },
    .sourceVariable = {.variableId = 0},
    .iconOption = 0,
    .imageCount = 1,
    .valueCallback = nullptr,
};
constinit ElementList faceList[] = {&faceIcon.head, nullptr};

// Layer 1: the background, the whole clock as the panel shows it.
constinit StaticImageElement background = {
    .head = {
        .elementKind = StaticImage,
        .imageId = 4096,
        .positionX = 0,
        .positionY = 0,
        .ownerGauge = &clockGauge,
        .childList = faceList,
        .failureList = nullptr,
        .imageFlags = 0x3,
    },
};
constinit ElementList rootList[] = {&background.head, nullptr};

// The two rectangles cover the grey (right) and the red (left) button.
constinit MouseArea clockMouseAreas[] = {
    MOUSE_PARENT_BEGIN,
    {
        .areaKind = ChildArea,
        .areaX = 188,
        .areaY = 126,
        .areaWidth = 31,
        .areaHeight = 31,
        .cursor = 5,
        .helpId = 0,
        .mouseFlags = 0x20000000,
        .eventId = 0,
        .mouseCallback = RightButtonClick,
        .areaData = 0,
    },
    {
        .areaKind = ChildArea,
        .areaX = 0,
        .areaY = 126,
        .areaWidth = 31,
        .areaHeight = 31,
        .cursor = 5,
        .helpId = 0,
        .mouseFlags = 0x20000000,
        .eventId = 0,
        .mouseCallback = LeftButtonClick,
        .areaData = 0,
    },
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

}  // namespace

constinit GaugeHeader clockGauge = {
    .headerVersion = 700,
    .gaugeName = "Clock",
    .elementList = rootList,
    GAUGE_ROUTINES,
    .defaultWidth = 110,
    .mouseAreas = clockMouseAreas,
    .gaugeCallback = ClockCallback,
};

// --- Module linkage -------------------------------------------------------------

// The host takes the module into use and leaves it; one routine serves both,
// with nothing to do either way.
void GAUGE_CALL ClockModuleInitDeinit() {}

extern "C" {
constinit ModuleLinkage Linkage = {
    .linkageId = kLinkageId,  // 19
    .moduleInit = ClockModuleInitDeinit,
    .moduleDeinit = ClockModuleInitDeinit,
    .moduleVersion = 0,
    .gaugeList = {&clockGauge, nullptr},
};
}
