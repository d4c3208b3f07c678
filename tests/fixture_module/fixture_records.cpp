// A small module for the frame's own tests: two gauges of record version
// 800 whose callbacks expose the frame's helpers (the sound slot rule and
// the truncating conversions) to a host.
//
//   gauge00=Fixture!First, 0, 0
//   gauge01=Fixture!Second, 0, 100
#include "frame/gauge_records.h"
#include "frame/numeric.h"
#include "frame/host_services.h"
#include "frame/sound_library.h"
#include "tests/fixture_module/fixture_ids.h"

namespace {

// Shared by FirstCallback, which fills and frees it, and PlayClick, which plays it. It starts with
// loaded at 0, so a click before pre-install finds an unloaded slot and stays silent.
constinit SoundSlot fixtureSound = {.loaded = 0, .handle = 0, .path = kFixtureSoundPath};

// Serves as both moduleInit and moduleDeinit. It has to stay free of service calls and key events,
// since the frame test runs the pair three times and expects both counts to remain 0.
void GAUGE_CALL FixtureModuleRoutine() {}

// Ignores the element: index 2 is the last of pickedIcon's three images, so image 120 + 2 = 122 is
// shown.
double GAUGE_CALL PickedImageValue(ElementRecord*) { return 2; }

double GAUGE_CALL Int32Value(ElementRecord* element) {
  return TruncateToInt32(ElementSourceValue(element));
}
// The cast to unsigned makes the shift fill with zeros, and the cast to int32_t then restores the
// sign: 4294967301.0 (2^32 + 5) gives 1, and -1.0 gives -1. A double holds this half exactly,
// which it could not do for every 64-bit integer.
double GAUGE_CALL Int64HighValue(ElementRecord* element) {
  return static_cast<int32_t>(static_cast<uint64_t>(TruncateToInt64(ElementSourceValue(element))) >> 32);
}
// The result is unsigned, so -1.0 comes back as 4294967295.0 rather than -1, and 4294967301.0 as
// 5.
double GAUGE_CALL Low32Value(ElementRecord* element) { return TruncateToLow32(ElementSourceValue(element)); }

// Pre-install loads the slot, pre-kill frees it; nothing else.
void GAUGE_CALL FirstCallback(void*, uint32_t service, uint32_t) {
  // Keeps the load's result as it came, not reduced to 0 or 1: a load that returns -2 leaves
  // loaded at -2, which still counts as loaded.
  if (service == PreInstall) fixtureSound.loaded = SoundLoad(&fixtureSound.handle, fixtureSound.path);
  if (service == PreKill) SoundFree(&fixtureSound.handle);
}

// Plays the slot, looped when the click lies in the area's right half, and
// tells the host the slot's loaded word.
int32_t GAUGE_CALL PlayClick(ClickPoint* point, uint32_t) {
  // The area is 100 wide, so x = 49 plays once and x = 50 already loops.
  PlaySoundSlot(&fixtureSound, point->x >= 50 ? 1 : 0);
  // Read after the play, because a failed play reloads the slot and can change the word: loaded 1,
  // play 0, reload 2 returns 2.
  return fixtureSound.loaded;
}

// Declared ahead because the references form a circle: each element holds its header's address,
// and each header holds the address of its element list.
extern GaugeHeader firstHeader;
extern GaugeHeader secondHeader;

// --- "First": background, two icons, three conversion needles --------------

constinit NeedleElement low32Needle = {
    .head = {.elementKind = Needle, .imageId = 140, .positionX = 50, .positionY = 50,
             .ownerGauge = &firstHeader, .childList = nullptr, .imageFlags = 0x4083},
    .sourceVariable = {.variableId = kLow32Variable},
    .valueCallback = Low32Value,
};
// A list ends with nullptr. The layers are defined from the top one down, since each element's
// childList needs the list above it to exist already.
constinit ElementList low32List[] = {&low32Needle.head, nullptr};

constinit NeedleElement int64HighNeedle = {
    .head = {.elementKind = Needle, .imageId = 140, .positionX = 50, .positionY = 50,
             .ownerGauge = &firstHeader, .childList = low32List, .imageFlags = 0x4083},
    .sourceVariable = {.variableId = kInt64Variable},
    .valueCallback = Int64HighValue,
};
constinit ElementList int64HighList[] = {&int64HighNeedle.head, nullptr};

constinit NeedleElement int32Needle = {
    .head = {.elementKind = Needle, .imageId = 140, .positionX = 50, .positionY = 50,
             .ownerGauge = &firstHeader, .childList = int64HighList, .imageFlags = 0x4083},
    .sourceVariable = {.variableId = kInt32Variable},
    .valueCallback = Int32Value,
};
constinit ElementList int32List[] = {&int32Needle.head, nullptr};

constinit IconElement pickedIcon = {
    .head = {.elementKind = Icon, .imageId = 120, .ownerGauge = &firstHeader, .childList = int32List,
             .imageFlags = 0x3},
    .sourceVariable = {.variableId = 0},
    .imageCount = 3,
    .valueCallback = PickedImageValue,
};
constinit ElementList pickedList[] = {&pickedIcon.head, nullptr};

// With no callback the index stays 0, so the icon shows image 110 itself.
constinit IconElement plainIcon = {
    .head = {.elementKind = Icon, .imageId = 110, .ownerGauge = &firstHeader, .childList = pickedList,
             .imageFlags = 0x3},
    .sourceVariable = {.variableId = 0},
    .imageCount = 1,
    .valueCallback = nullptr,
};
constinit ElementList plainList[] = {&plainIcon.head, nullptr};

// Root of the whole "First" tree; the gauge routines hand this element to the host's services.
constinit StaticImageElement firstBackground = {
    .head = {.elementKind = StaticImage, .imageId = 100, .ownerGauge = &firstHeader, .childList = plainList,
             .imageFlags = 0x3},
};
constinit ElementList firstElements[] = {&firstBackground.head, nullptr};

constinit MouseArea firstMouseAreas[] = {
    MOUSE_PARENT_BEGIN,
    {.areaKind = ChildArea, .areaX = 0, .areaY = 0, .areaWidth = 100, .areaHeight = 100, .cursor = 5,
     .helpId = 0, .mouseFlags = 0x20000000, .eventId = 0, .mouseCallback = PlayClick, .areaData = 0},
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

// --- "Second": a background only -----------------------------------------

constinit StaticImageElement secondBackground = {
    .head = {.elementKind = StaticImage, .imageId = 200, .ownerGauge = &secondHeader, .childList = nullptr,
             .imageFlags = 0x11},
};
constinit ElementList secondElements[] = {&secondBackground.head, nullptr};

constinit GaugeHeader firstHeader = {
    .headerVersion = 800,
    .gaugeName = "First",
    .elementList = firstElements,
    GAUGE_ROUTINES,
    .defaultWidth = 100,
    .mouseAreas = firstMouseAreas,
    .gaugeCallback = FirstCallback,
};

// Its routines still pass the root of "First", not secondBackground, which the frame test checks
// for both headers.
constinit GaugeHeader secondHeader = {
    .headerVersion = 800,
    .gaugeName = "Second",
    .elementList = secondElements,
    GAUGE_ROUTINES,
    .defaultWidth = 50,
    .mouseAreas = nullptr,
    .gaugeCallback = nullptr,
};

}  // namespace

extern "C" {
// Stands outside the unnamed namespace so that the symbol has external linkage and an unmangled
// name. The order in gaugeList is the gauge index, and nullptr ends the list.
constinit ModuleLinkage Linkage = {
    .linkageId = kLinkageId,                  // 19
    .moduleInit = FixtureModuleRoutine,
    .moduleDeinit = FixtureModuleRoutine,
    .moduleVersion = 0x800,
    .gaugeList = {&firstHeader, &secondHeader, nullptr},
};
}
