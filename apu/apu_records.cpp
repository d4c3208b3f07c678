// The gauge records of ZK8_N1_APU: the APU speed indicator, nine controls
// and ten lamps, each drawn as a background image with one needle or icon on
// top. A panel places them by name, for example:
//
//   gauge00=ZK8_N1_APU!RI, 0, 0
//   gauge01=ZK8_N1_APU!MainSwitch, 200, 10
//   gauge02=ZK8_N1_APU!ReadyLamp, 220, 60
//
// The records are static and never written by the module; the host writes
// the element variables' values.
#include "apu/apu_state.h"
#include "frame/gauge_records.h"

namespace {

// Decimal 800, shared by the header of RI and by both header-building macros, so all twenty gauges
// change together. It is not the same number as moduleVersion in Linkage, which is hexadecimal
// 0x800, that is 2048; the two must not be merged into one constant.
constexpr uint32_t kHeaderVersion = 800;
// For the backgrounds that APU_ICON_GAUGE builds, controls and lamps alike. The dial of RI does
// not use it: that one shares bit 0 with it, but has bit 14 in place of bit 4.
constexpr uint32_t kBackgroundFlags = 0x11;
// Used by RIBackground alone, so a change here leaves the other nineteen backgrounds as they are.
constexpr uint32_t kRiBackgroundFlags = 0x4001;
// Holds both bits of kRiBackgroundFlags and adds 0x82: 0x4001 | 0x82 = 0x4083. A change to the
// common bits has to be made in both constants, as neither is derived from the other.
constexpr uint32_t kNeedleFlags = 0x4083;
// Reaches the icon through the iconFlags parameter of APU_ICON_GAUGE, which is how one macro
// serves controls and lamps with different flags.
constexpr uint32_t kControlIconFlags = 0x3;
// The control icon's two bits plus bit 2: 0x3 | 0x4 = 0x7. It applies to the lamp's icon only; the
// background beneath shows the same image with kBackgroundFlags.
constexpr uint32_t kLampIconFlags = 0x7;
// One option for all nineteen icons, so what their callbacks return must fit imageCount. Flag and
// Lamp give 0.0 or 1.0 for two images; ThreePosition gives 0.0 to 2.0 for three. GeneratorSwitch
// at centre, for example, returns 2.0, which needs the third image: with a count of 2 it would be
// out of range.
constexpr uint32_t kIconOption = 3;
// Equal to kIconOption by value only. It fills needleOption of a NeedleElement, a different field
// of a different record, so either constant can change without the other.
constexpr uint32_t kNeedleOption = 3;
// Goes into the single ChildArea of each control. RI has only the empty parent pair and the lamps
// have no area list at all, so neither sets a cursor.
constexpr int32_t kAreaCursor = 5;
// The Click callbacks ignore the mouse flags handed to them and act on every call. Toggle flips
// its switch each time, so a value here that made the host call twice for one press would put the
// switch back where it was.
constexpr uint32_t kAreaMouseFlags = 0x20000000;
// Must stay nonzero, because an entry with code 0 ends a failure list. RI and the ten lamps all
// name this code; the controls pass nullptr and so have no failure entry.
constexpr uint32_t kFailureCode = 20;
// Acts on dial and needle together, since RINeedle and RIBackground point to the same RIFailures.
constexpr uint32_t kRiFailureAction = 2;
// Acts on a lamp's icon but not on its background, whose failureList is nullptr.
constexpr uint32_t kLampFailureAction = 3;

}  // namespace

// --- RI: the APU speed indicator ----------------------------------------------

extern GaugeHeader RIGauge;

// Shared by the dial and its needle.
constinit FailureEntry RIFailures[] = {
    {.failureCode = kFailureCode, .failureAction = kRiFailureAction, .reserved2 = 0},
    {.failureCode = 0, .failureAction = 0, .reserved2 = 0},  // end
};

// 0 % at the upper right, clockwise to just left of 12 o'clock at 100 %.
constinit CalibrationPoint RICalibration[] = {
    {.pointX = 153, .pointY = 45, .pointValue = 0.0},
    {.pointX = 165, .pointY = 122, .pointValue = 20.0},
    {.pointX = 102, .pointY = 170, .pointValue = 40.0},
    {.pointX = 45, .pointY = 152, .pointValue = 55.0},
    {.pointX = 21, .pointY = 118, .pointValue = 65.0},
    {.pointX = 19, .pointY = 77, .pointValue = 75.0},
    {.pointX = 26, .pointY = 58, .pointValue = 80.0},
    {.pointX = 38, .pointY = 41, .pointValue = 85.0},
    {.pointX = 54, .pointY = 29, .pointValue = 90.0},
    {.pointX = 73, .pointY = 19, .pointValue = 95.0},
    {.pointX = 89, .pointY = 16, .pointValue = 100.0},
};

// The host supplies variable 769, but the needle does not show it: RiNeedleValue reads it as the
// run permit, moves apuRpm on and returns that speed, clamped to 0..100, the ends of
// RICalibration. Each call is one step of the model, so the callback must belong to this element
// only. A run-up from 0 at 0.267 per call takes 375 calls; a second element with the same callback
// would halve that. The record is constinit but not const, because the host writes the variable's
// value into it.
constinit NeedleElement RINeedle = {
    .head = {
        .elementKind = Needle,
        .imageId = 6400,
        .positionX = 93,          // centre of the dial
        .positionY = 93,
        .pivotX = 25,             // hub of the needle bitmap
        .pivotY = 4,
        .ownerGauge = &RIGauge,
        .childList = nullptr,
        .failureList = RIFailures,
        .imageFlags = kNeedleFlags,
    },
    .sourceVariable = {.variableId = 769},  // runPermit
    .calibrationTable = RICalibration,
    .calibrationCount = sizeof RICalibration / sizeof RICalibration[0],
    .needleOption = kNeedleOption,
    .valueCallback = RiNeedleValue,
};
// Lists hold the address of the common head, which lets needles, icons and static images stand in
// the same kind of list. The null marks the end; without it the host would read past the array.
constinit ElementList RINeedleList[] = {&RINeedle.head, nullptr};

// The root of the RI drawing. The needle hangs below it as a child and is therefore drawn over the
// dial. It has no variable or callback, and the pivot left out here is zero.
constinit StaticImageElement RIBackground = {
    .head = {
        .elementKind = StaticImage,
        .imageId = 6144,
        .positionX = 0,
        .positionY = 0,
        .ownerGauge = &RIGauge,
        .childList = RINeedleList,
        .failureList = RIFailures,
        .imageFlags = kRiBackgroundFlags,
    },
};
// Names the background only; the needle is reached through childList. Listing the needle here as
// well would give the host a second way to it, and with that a second step of apuRpm per cycle.
constinit ElementList RIElements[] = {&RIBackground.head, nullptr};

// A click on the dial reaches no callback.
constinit MouseArea RIMouseAreas[] = {
    MOUSE_PARENT_BEGIN,
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

// Closes a ring: the header leads to the elements, and their ownerGauge leads back here, which is
// why RIGauge is declared extern before them. The width of 186 is twice the needle's position of
// 93, so a new dial size means moving the needle and the calibration points too. The initialisers
// must keep the order of the struct's members, GAUGE_ROUTINES included.
constinit GaugeHeader RIGauge = {
    .headerVersion = kHeaderVersion,
    .gaugeName = "RI",
    .elementList = RIElements,
    GAUGE_ROUTINES,
    .defaultWidth = 186,
    .mouseAreas = RIMouseAreas,
    .gaugeCallback = RiGaugeCallback,
};

// --- The switches, buttons and lamps ------------------------------------------
//
// Every one is a background at (0, 0) with one icon over it; the icon's value
// callback is named after the gauge. A control also has one click area the
// size of its background and a gauge callback; a lamp has neither, and its
// icon has a failure list of its own.

#define APU_ICON_GAUGE(name, background, image, count, iconFlags, variable, failures) \
  extern GaugeHeader name##Gauge;                                                       \
  constinit IconElement name##Icon = {                                                  \
      .head = {                                                                         \
          .elementKind = Icon,                                                          \
          .imageId = image,                                                             \
          .positionX = 0,                                                               \
          .positionY = 0,                                                               \
          .ownerGauge = &name##Gauge,                                                   \
          .childList = nullptr,                                                         \
          .failureList = failures,                                                      \
          .imageFlags = iconFlags,                                                      \
      },                                                                                \
      .sourceVariable = {.variableId = variable},                                       \
      .iconOption = kIconOption,                                                        \
      .imageCount = count,                                                              \
      .valueCallback = name##Value,                                                     \
  };                                                                                    \
  constinit ElementList name##IconList[] = {&name##Icon.head, nullptr};                 \
  constinit StaticImageElement name##Background = {                                     \
      .head = {                                                                         \
          .elementKind = StaticImage,                                                   \
          .imageId = background,                                                        \
          .positionX = 0,                                                               \
          .positionY = 0,                                                               \
          .ownerGauge = &name##Gauge,                                                   \
          .childList = name##IconList,                                                  \
          .failureList = nullptr,                                                       \
          .imageFlags = kBackgroundFlags,                                               \
      },                                                                                \
  };                                                                                    \
  constinit ElementList name##Elements[] = {&name##Background.head, nullptr};

// APU_CONTROL_GAUGE(name, width, height, background, first image, image count)
#define APU_CONTROL_GAUGE(name, width, height, background, image, count)              \
  APU_ICON_GAUGE(name, background, image, count, kControlIconFlags, 0, nullptr)       \
  constinit MouseArea name##MouseAreas[] = {                                          \
      MOUSE_PARENT_BEGIN,                                                             \
      {                                                                               \
          .areaKind = ChildArea,                                                      \
          .areaX = 0,                                                                 \
          .areaY = 0,                                                                 \
          .areaWidth = width,                                                         \
          .areaHeight = height,                                                       \
          .cursor = kAreaCursor,                                                      \
          .helpId = 0,                                                                \
          .mouseFlags = kAreaMouseFlags,                                              \
          .eventId = 0,                                                               \
          .mouseCallback = name##Click,                                               \
          .areaData = 0,                                                              \
      },                                                                              \
      MOUSE_PARENT_END,                                                               \
      MOUSE_LIST_END,                                                                 \
  };                                                                                  \
  constinit GaugeHeader name##Gauge = {                                               \
      .headerVersion = kHeaderVersion,                                                \
      .gaugeName = #name,                                                             \
      .elementList = name##Elements,                                                  \
      GAUGE_ROUTINES,                                                                 \
      .defaultWidth = width,                                                          \
      .mouseAreas = name##MouseAreas,                                                 \
      .gaugeCallback = name##Callback,                                                \
  };

// APU_LAMP_GAUGE(name, image, element variable): 42 x 20, image 0 (black)
// doubles as the background.
#define APU_LAMP_GAUGE(name, image, variable)                                         \
  constinit FailureEntry name##Failures[] = {                                         \
      {.failureCode = kFailureCode, .failureAction = kLampFailureAction, .reserved2 = 0}, \
      {.failureCode = 0, .failureAction = 0, .reserved2 = 0},                         \
  };                                                                                  \
  APU_ICON_GAUGE(name, image, image, 2, kLampIconFlags, variable, name##Failures)     \
  constinit GaugeHeader name##Gauge = {                                               \
      .headerVersion = kHeaderVersion,                                                \
      .gaugeName = #name,                                                             \
      .elementList = name##Elements,                                                  \
      GAUGE_ROUTINES,                                                                 \
      .defaultWidth = 42,                                                             \
      .mouseAreas = nullptr,                                                          \
      .gaugeCallback = nullptr,                                                       \
  };

//                name               width height background image count
APU_CONTROL_GAUGE(MainSwitch,        10,   32,    8194,      8192,  2)
APU_CONTROL_GAUGE(FuelSwitch,        16,   38,    12800,     13056, 2)
APU_CONTROL_GAUGE(BatterySwitch,     10,   32,    8194,      8192,  2)
APU_CONTROL_GAUGE(GeneratorSwitch,   10,   32,    8194,      8192,  3)
APU_CONTROL_GAUGE(BleedairSwitch,    10,   32,    8194,      8192,  3)
APU_CONTROL_GAUGE(RezhimSwitch,      10,   32,    8194,      8192,  2)
APU_CONTROL_GAUGE(StartButton,       20,   20,    8448,      8448,  2)
APU_CONTROL_GAUGE(StopButton,        20,   20,    8448,      8448,  2)
APU_CONTROL_GAUGE(LampCheckButton,   20,   20,    8448,      8448,  2)

//             name                      image  variable
APU_LAMP_GAUGE(ReadyLamp,                9216,  0)
APU_LAMP_GAUGE(BatteryLoadLamp,          8704,  751)
APU_LAMP_GAUGE(FuelLamp,                 8960,  0)
APU_LAMP_GAUGE(RezhimLamp,               9472,  0)
APU_LAMP_GAUGE(ZabornikLamp,             9728,  0)
APU_LAMP_GAUGE(OilPressureLamp,          9984,  0)
APU_LAMP_GAUGE(ThresholdRILamp,          10240, 0)
APU_LAMP_GAUGE(ThresholdTemperatureLamp, 10496, 0)
APU_LAMP_GAUGE(TCA6FailLamp,             12288, 0)
APU_LAMP_GAUGE(OilLevelLamp,             12544, 0)

#undef APU_LAMP_GAUGE
#undef APU_CONTROL_GAUGE
#undef APU_ICON_GAUGE

// --- Module linkage -------------------------------------------------------------

// The host takes the module into use and leaves it; neither needs work. Kept
// apart (and out of identical-code folding) so that the two words differ.
__attribute__((noipa)) void GAUGE_CALL ApuModuleInit() {}
// The empty asm emits no instruction, but being volatile it must be kept, so the compiler sees a
// body unlike that of ApuModuleInit. Together with noipa this keeps two functions with two
// addresses for moduleInit and moduleDeinit.
__attribute__((noipa)) void GAUGE_CALL ApuModuleDeinit() { asm volatile(""); }

extern "C" {
// The host's way into the module: it finds this symbol, follows gaugeList up to the null and
// compares each gaugeName with the name after the exclamation mark in the panel entry. A new gauge
// therefore needs a macro line above and an entry here; without the entry it builds but no panel
// can place it. extern "C" fixes the plain symbol name, and constinit has the table filled before
// any code of the module runs.
constinit ModuleLinkage Linkage = {
    .linkageId = kLinkageId,  // 19
    .moduleInit = ApuModuleInit,
    .moduleDeinit = ApuModuleDeinit,
    .moduleVersion = 0x800,
    .gaugeList = {
        &RIGauge,
        &MainSwitchGauge,
        &FuelSwitchGauge,
        &BatterySwitchGauge,
        &GeneratorSwitchGauge,
        &BleedairSwitchGauge,
        &RezhimSwitchGauge,
        &StartButtonGauge,
        &StopButtonGauge,
        &LampCheckButtonGauge,
        &ReadyLampGauge,
        &BatteryLoadLampGauge,
        &FuelLampGauge,
        &RezhimLampGauge,
        &ZabornikLampGauge,
        &OilPressureLampGauge,
        &ThresholdRILampGauge,
        &ThresholdTemperatureLampGauge,
        &TCA6FailLampGauge,
        &OilLevelLampGauge,
        nullptr,  // end of the list
    },
};
}
