// Orvane: the records of its one gauge, "Vel-Sound", which draws three plain
// black layers and gives sound to simulator events in its gauge callback.
//
// Placed on a panel with:
//   gauge00=Orvane!Vel-Sound, 0, 0
#include "eventsound/event_sound_gauge.h"
#include "frame/gauge_records.h"

namespace {

extern GaugeHeader velSoundHeader;

// --- element chain, bottom layer first ------------------------------------

extern IconElement velSoundTopIcon;
extern IconElement velSoundIcon;

constinit ElementList velSoundTopList[] = {&velSoundTopIcon.head, nullptr};
constinit ElementList velSoundIconList[] = {&velSoundIcon.head, nullptr};

constinit StaticImageElement velSoundBackground = {
    .head = {
        .elementKind = StaticImage,
        .imageId = 4352,
        .positionX = 0,
        .positionY = 0,
        .ownerGauge = &velSoundHeader,
        .childList = velSoundIconList,
        .failureList = nullptr,
        .imageFlags = 0x3,
    },
};

constinit IconElement velSoundIcon = {
    .head = {
        .elementKind = Icon,
        .imageId = 4353,
        .positionX = 0,
        .positionY = 0,
        .ownerGauge = &velSoundHeader,
        .childList = velSoundTopList,
        .failureList = nullptr,
        .imageFlags = 0x3,
    },
    .sourceVariable = {.variableId = 0},
    .iconOption = 0,
    .imageCount = 1,
    .valueCallback = nullptr,
};

constinit IconElement velSoundTopIcon = {
    .head = {
        .elementKind = Icon,
        .imageId = 4354,
        .positionX = 0,
        .positionY = 0,
        .ownerGauge = &velSoundHeader,
        .childList = nullptr,
        .failureList = nullptr,
        .imageFlags = 0x40000003,
    },
    .sourceVariable = {.variableId = 0},
    .iconOption = 0,
    .imageCount = 1,
    .valueCallback = nullptr,
};

constinit ElementList velSoundElements[] = {&velSoundBackground.head, nullptr};

// --- mouse areas ------------------------------------------------------------

constinit MouseArea velSoundMouseAreas[] = {
    MOUSE_PARENT_BEGIN,
    {
        .areaKind = ChildArea,
        .areaX = 0,
        .areaY = 0,
        .areaWidth = 43,
        .areaHeight = 73,
        .cursor = 1,
        .mouseFlags = 0x20000000,
        .mouseCallback = EventSoundClick,
    },
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

// --- gauge header -------------------------------------------------------------

constinit GaugeHeader velSoundHeader = {
    .headerVersion = 700,
    .gaugeName = "Vel-Sound",
    .elementList = velSoundElements,
    GAUGE_ROUTINES,
    .defaultWidth = 20,
    .mouseAreas = velSoundMouseAreas,
    .gaugeCallback = EventSoundCallback,
};

}  // namespace

// --- Module linkage -------------------------------------------------------------

// The host takes the module into use and leaves it; one routine serves both,
// with nothing to do either way.
void GAUGE_CALL EventSoundModuleInitDeinit() {}

extern "C" {
constinit ModuleLinkage Linkage = {
    .linkageId = kLinkageId,  // 19
    .moduleInit = EventSoundModuleInitDeinit,
    .moduleDeinit = EventSoundModuleInitDeinit,
    .moduleVersion = 0,
    .gaugeList = {&velSoundHeader, nullptr},
};
}
