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

// Layer 10: second hand.
constinit NeedleElement secondHand = {
    .head = {
        .elementKind = Needle,
        .imageId = 4192,
        .positionX = 108,
        .positionY = 102,
        .pivotX = 5,
        .pivotY = 5,
        .ownerGauge = &clockGauge,
        .childList = bezelList,
        .failureList = nullptr,
        .imageFlags = kNeedleFlags,
    },
    .sourceVariable = {.variableId = kSecondsOfMinute},
    .calibrationTable = nullptr,
    .calibrationCount = 0,
    .needleOption = 0,
    .valueCallback = SecondHandValue,
};
constinit ElementList secondHandList[] = {&secondHand.head, nullptr};

// Layer 9: minute hand.
constinit NeedleElement minuteHand = {
    .head = {
        .elementKind = Needle,
        .imageId = 4176,
        .positionX = 108,
        .positionY = 102,
        .pivotX = 0,
        .pivotY = 4,
        .ownerGauge = &clockGauge,
        .childList = secondHandList,
        .failureList = nullptr,
        .imageFlags = kNeedleFlags,
    },
    .sourceVariable = {.variableId = kTimeOfDay},
    .calibrationTable = nullptr,
    .calibrationCount = 0,
    .needleOption = 0,
    .valueCallback = MinuteHandValue,
};
constinit ElementList minuteHandList[] = {&minuteHand.head, nullptr};

// Layer 8: hour hand.
constinit NeedleElement hourHand = {
    .head = {
        .elementKind = Needle,
        .imageId = 4160,
        .positionX = 108,
        .positionY = 102,
        .pivotX = 0,
        .pivotY = 7,
        .ownerGauge = &clockGauge,
        .childList = minuteHandList,
        .failureList = nullptr,
        .imageFlags = kNeedleFlags,
    },
    .sourceVariable = {.variableId = kTimeOfDay},
    .calibrationTable = nullptr,
    .calibrationCount = 0,
    .needleOption = 0,
    .valueCallback = HourHandValue,
};
constinit ElementList hourHandList[] = {&hourHand.head, nullptr};

// Layer 7: upper sub-dial, long hand (elapsed minutes).
constinit NeedleElement upperMinuteHand = {
    .head = {
        .elementKind = Needle,
        .imageId = 4144,
        .positionX = 108,
        .positionY = 61,
        .pivotX = 4,
        .pivotY = 4,
        .ownerGauge = &clockGauge,
        .childList = hourHandList,
        .failureList = nullptr,
        .imageFlags = kNeedleFlags,
    },
    .sourceVariable = {.variableId = kTimeOfDay},
    .calibrationTable = nullptr,
    .calibrationCount = 0,
    .needleOption = 0,
    .valueCallback = UpperMinuteHandValue,
};
constinit ElementList upperMinuteHandList[] = {&upperMinuteHand.head, nullptr};

// Layer 6: upper sub-dial, short hand (elapsed hours).
constinit NeedleElement upperHourHand = {
    .head = {
        .elementKind = Needle,
        .imageId = 4128,
        .positionX = 108,
        .positionY = 61,
        .pivotX = 0,
        .pivotY = 4,
        .ownerGauge = &clockGauge,
        .childList = upperMinuteHandList,
        .failureList = nullptr,
        .imageFlags = kNeedleFlags,
    },
    .sourceVariable = {.variableId = kTimeOfDay},
    .calibrationTable = nullptr,
    .calibrationCount = 0,
    .needleOption = 0,
    .valueCallback = UpperHourHandValue,
};
constinit ElementList upperHourHandList[] = {&upperHourHand.head, nullptr};

// Layer 5: lower sub-dial, long hand (elapsed seconds).
constinit NeedleElement lowerSecondHand = {
    .head = {
        .elementKind = Needle,
        .imageId = 4144,
        .positionX = 108,
        .positionY = 145,
        .pivotX = 4,
        .pivotY = 4,
        .ownerGauge = &clockGauge,
        .childList = upperHourHandList,
        .failureList = nullptr,
        .imageFlags = kNeedleFlags,
    },
    .sourceVariable = {.variableId = kTimeOfDay},
    .calibrationTable = nullptr,
    .calibrationCount = 0,
    .needleOption = 0,
    .valueCallback = LowerSecondHandValue,
};
constinit ElementList lowerSecondHandList[] = {&lowerSecondHand.head, nullptr};

// Layer 4: lower sub-dial, short hand (elapsed minutes).
constinit NeedleElement lowerMinuteHand = {
    .head = {
        .elementKind = Needle,
        .imageId = 4128,
        .positionX = 108,
        .positionY = 145,
        .pivotX = 0,
        .pivotY = 4,
        .ownerGauge = &clockGauge,
        .childList = lowerSecondHandList,
        .failureList = nullptr,
        .imageFlags = kNeedleFlags,
    },
    .sourceVariable = {.variableId = kTimeOfDay},
    .calibrationTable = nullptr,
    .calibrationCount = 0,
    .needleOption = 0,
    .valueCallback = LowerMinuteHandValue,
};
constinit ElementList lowerMinuteHandList[] = {&lowerMinuteHand.head, nullptr};

// Layer 3: the upper sub-dial's state window, images 4112 to 4114.
constinit IconElement dialStateIcon = {
    .head = {
        .elementKind = Icon,
        .imageId = 4112,
        .positionX = 102,
        .positionY = 70,
        .ownerGauge = &clockGauge,
        .childList = lowerMinuteHandList,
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
