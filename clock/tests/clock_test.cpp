// The "Clock" gauge as the host sees it: its records word by word, the hand
// angles for given simulator times, and the two stopwatch sub-dials driven
// by clicks on the buttons. Runs natively and against the real .gau.
//
// The dials and angles live as long as the module, so every test starts
// from a freshly loaded one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/simulator/module_under_test.h"

using namespace sim_host;

namespace {

constexpr uint32_t kTimeOfDay = 557;
constexpr uint32_t kSecondsOfMinute = 5;

enum ClockLayer {
  kBackground = 1,
  kFace,
  kStateWindow,
  kLowerMinute,
  kLowerSecond,
  kUpperHour,
  kUpperMinute,
  kHour,
  kMinute,
  kSecond,
  kBezel,
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const uint32_t* Words(const void* record) { return static_cast<const uint32_t*>(record); }
uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { Load(); }

  // A freshly loaded module with the gauge installed.
  void Load() {
    module = FreshModuleUnderTest();
    Reset(module);
    clock = FindGauge(module, "Clock");
    ASSERT_NE(clock, nullptr);
    Install(clock);
  }

  void SetTime(double timeOfDay, double secondsOfMinute) {
    SetVariable(kTimeOfDay, timeOfDay);
    SetVariable(kSecondsOfMinute, secondsOfMinute);
  }

  void ClickLeft() { ASSERT_EQ(Click(clock, 15, 141), 1); }   // red button
  void ClickRight() { ASSERT_EQ(Click(clock, 203, 141), 1); }  // grey button

  // Whether the lower sub-dial follows the second hand, i.e. runs.
  bool LowerDialRuns() {
    SetVariable(kSecondsOfMinute, 0);
    Evaluate(clock, kSecond);
    double before = Evaluate(clock, kLowerSecond);
    SetVariable(kSecondsOfMinute, 1);
    Evaluate(clock, kSecond);
    return std::fabs(Evaluate(clock, kLowerSecond) - before - 6) < 1e-9;
  }

  Module module{};
  AnyGaugeHeader* clock = nullptr;
};

// --- records ---------------------------------------------------------------

TEST_F(ClockTest, LinkageListsTheOneGaugeAndImportTableEndsInZeros) {
  const uint32_t* linkage = module.linkage;
  EXPECT_EQ(linkage[0], 19u);                     // linkageId
  EXPECT_NE(linkage[1], 0u);                      // moduleInit
  EXPECT_EQ(linkage[2], linkage[1]);              // moduleDeinit: the same routine
  EXPECT_EQ(linkage[3], 0u);
  EXPECT_EQ(linkage[4], 0u);
  EXPECT_EQ(linkage[5], 0u);                      // moduleVersion
  EXPECT_EQ(linkage[6], Address(clock));          // gaugeList: "Clock"
  EXPECT_EQ(linkage[7], 0u);                      // then null

  const uint32_t* table = Words(module.importTable);
  EXPECT_EQ(table[0], 15u);
  EXPECT_EQ(table[1], Address(Services()));
  EXPECT_EQ(table[2], 0u);
  EXPECT_EQ(table[3], 0u);
}

TEST_F(ClockTest, HeaderWords) {
  const uint32_t* header = Words(clock);
  EXPECT_EQ(header[0], 700u);
  EXPECT_STREQ(clock->gaugeName, "Clock");
  ASSERT_NE(clock->elementList, nullptr);
  EXPECT_EQ(clock->elementList[1], nullptr);  // one root
  for (int word = 3; word <= 9; ++word) EXPECT_NE(header[word], 0u) << "routine word " << word;
  EXPECT_EQ(header[11], 110u);                // defaultWidth
  EXPECT_NE(header[20], 0u);                  // mouseAreas
  EXPECT_NE(header[21], 0u);                  // gaugeCallback
  for (int word = 0; word < 30; ++word) {
    if (word <= 9 || word == 11 || word == 20 || word == 21) continue;
    EXPECT_EQ(header[word], 0u) << "word " << word;
  }
}

struct LayerRow {
  uint32_t kind;
  uint32_t imageId;
  int32_t x, y;
  int32_t pivotX, pivotY;
  uint32_t imageFlags;
  uint32_t variableId;
  uint32_t imageCount;  // icons only
  bool valueCallback;
};

// Bottom layer first.
constexpr LayerRow kLayers[] = {
    {StaticImage, 4096, 0, 0, 0, 0, 0x3, 0, 0, false},
    {Icon, 4101, 0, 0, 0, 0, 0x4003, 0, 1, false},
    {Icon, 4112, 102, 70, 0, 0, 0x3, 0, 3, true},
    {Needle, 4128, 108, 145, 0, 4, 0x4083, 557, 0, true},
    {Needle, 4144, 108, 145, 4, 4, 0x4083, 557, 0, true},
    {Needle, 4128, 108, 61, 0, 4, 0x4083, 557, 0, true},
    {Needle, 4144, 108, 61, 4, 4, 0x4083, 557, 0, true},
    {Needle, 4160, 108, 102, 0, 7, 0x4083, 557, 0, true},
    {Needle, 4176, 108, 102, 0, 4, 0x4083, 557, 0, true},
    {Needle, 4192, 108, 102, 5, 5, 0x4083, 5, 0, true},
    {Icon, 4197, 0, 0, 0, 0, 0x3, 0, 1, false},
};
constexpr int kLayerCount = sizeof kLayers / sizeof kLayers[0];

TEST_F(ClockTest, ElementChainMatchesTheLayerTable) {
  ASSERT_EQ(LayerCount(clock), kLayerCount);
  for (int layer = 1; layer <= kLayerCount; ++layer) {
    SCOPED_TRACE(testing::Message() << "layer " << layer);
    const LayerRow& row = kLayers[layer - 1];
    ElementRecord* element = Layer(clock, layer);
    const uint32_t* w = Words(element);
    EXPECT_EQ(w[0], row.kind);
    EXPECT_EQ(w[1], row.imageId);
    EXPECT_EQ(static_cast<int32_t>(w[2]), row.x);
    EXPECT_EQ(static_cast<int32_t>(w[3]), row.y);
    EXPECT_EQ(static_cast<int32_t>(w[6]), row.pivotX);
    EXPECT_EQ(static_cast<int32_t>(w[7]), row.pivotY);
    EXPECT_EQ(w[8], Address(clock));  // ownerGauge
    if (layer < kLayerCount) {
      ASSERT_NE(element->childList, nullptr);
      EXPECT_EQ(element->childList[0], Layer(clock, layer + 1));
      EXPECT_EQ(element->childList[1], nullptr);  // the only child
    } else {
      EXPECT_EQ(element->childList, nullptr);
    }
    EXPECT_EQ(w[11], 0u);  // no failure list
    EXPECT_EQ(w[12], row.imageFlags);

    // Words the kind names; every other word is 0 (18-19 are the host's).
    bool named[64] = {};
    for (int word : {0, 1, 2, 3, 6, 7, 8, 10, 12, 18, 19}) named[word] = true;
    int length = 24;
    if (row.kind == Needle) {
      length = 59;
      EXPECT_EQ(w[15], row.variableId);
      EXPECT_EQ(w[28], 0u);  // calibrationTable
      EXPECT_EQ(w[29], 0u);  // calibrationCount
      EXPECT_EQ(w[30], 0u);  // needleOption
      EXPECT_NE(w[56], 0u);  // valueCallback
      named[15] = named[56] = true;
    } else if (row.kind == Icon) {
      length = 34;
      EXPECT_EQ(w[15], row.variableId);
      EXPECT_EQ(w[23], 0u);  // iconOption
      EXPECT_EQ(w[28], row.imageCount);
      EXPECT_EQ(w[33] != 0, row.valueCallback);
      named[15] = named[28] = named[33] = true;
    } else {
      named[18] = named[19] = false;
    }
    for (int word = 0; word < length; ++word) {
      if (named[word]) continue;
      EXPECT_EQ(w[word], 0u) << "word " << word;
    }
  }
}

TEST_F(ClockTest, MouseAreasCoverTheTwoButtons) {
  struct AreaRow {
    uint32_t kind;
    int32_t x, y, width, height, cursor;
    uint32_t mouseFlags;
    bool callback;
  };
  constexpr AreaRow kAreas[] = {
      {ParentBegin, 0, 0, 0, 0, -1, 0, false},
      {ChildArea, 188, 126, 31, 31, 5, 0x20000000, true},  // grey, right
      {ChildArea, 0, 126, 31, 31, 5, 0x20000000, true},    // red, left
      {ParentEnd, 0, 0, 0, 0, -1, 0, false},
      {ListEnd, 0, 0, 0, 0, -1, 0, false},
  };
  const MouseArea* areas = clock->mouseAreas;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "area " << i);
    const uint32_t* w = Words(&areas[i]);
    EXPECT_EQ(w[0], kAreas[i].kind);
    EXPECT_EQ(static_cast<int32_t>(w[1]), kAreas[i].x);
    EXPECT_EQ(static_cast<int32_t>(w[2]), kAreas[i].y);
    EXPECT_EQ(static_cast<int32_t>(w[3]), kAreas[i].width);
    EXPECT_EQ(static_cast<int32_t>(w[4]), kAreas[i].height);
    EXPECT_EQ(static_cast<int32_t>(w[5]), kAreas[i].cursor);
    EXPECT_EQ(w[6], 0u);  // helpId
    EXPECT_EQ(w[7], kAreas[i].mouseFlags);
    EXPECT_EQ(w[8], 0u);  // eventId
    EXPECT_EQ(w[9] != 0, kAreas[i].callback);
    EXPECT_EQ(w[10], 0u);  // areaData
  }
  EXPECT_NE(areas[1].mouseCallback, areas[2].mouseCallback);
}

TEST_F(ClockTest, GaugeRoutinesHandTheRootToTheHost) {
  SetServiceResult(0xC0FFEE);
  struct RoutineRow {
    uint32_t position;
    uint32_t (*call)(AnyGaugeHeader*);
    uint32_t parameter;
  };
  const RoutineRow kRoutines[] = {
      {96, [](AnyGaugeHeader* g) { return g->queryRoutine(); }, 0},
      {100, [](AnyGaugeHeader* g) { return g->installRoutine(0x1234); }, 0x1234},
      {104, [](AnyGaugeHeader* g) { return g->initializeRoutine(); }, 0},
      {108, [](AnyGaugeHeader* g) { return g->updateRoutine(); }, 0},
      {112, [](AnyGaugeHeader* g) { return g->generateRoutine(0xABCD); }, 0xABCD},
      {116, [](AnyGaugeHeader* g) { return g->drawRoutine(); }, 0},
      {124, [](AnyGaugeHeader* g) { return g->killRoutine(); }, 0},
  };
  for (const RoutineRow& row : kRoutines) {
    SCOPED_TRACE(testing::Message() << "position " << row.position);
    int before = ServiceCallCount();
    EXPECT_EQ(row.call(clock), 0xC0FFEEu);
    ASSERT_EQ(ServiceCallCount(), before + 1);
    ServiceCall call = ServiceCallAt(before);
    EXPECT_EQ(call.position, row.position);
    EXPECT_EQ(call.root, Layer(clock, kBackground));
    EXPECT_EQ(call.parameter, row.parameter);
  }
  EXPECT_EQ(TrapCount(), 0);
}

// --- main hands ------------------------------------------------------------

TEST_F(ClockTest, MainHandAngles) {
  struct HandRow {
    uint32_t variable;
    double value;
    int layer;
    double angle;
  };
  const HandRow kHands[] = {
      {kTimeOfDay, 0, kHour, -90},
      {kTimeOfDay, 0, kMinute, -90},
      {kTimeOfDay, 45000, kMinute, 90},   // 12:30:00
      {kTimeOfDay, 45000, kHour, -75},
      {kTimeOfDay, 43200, kHour, 270},    // h is 12, not above it
      {kTimeOfDay, 43200, kMinute, -90},
      {kTimeOfDay, 3599.9, kMinute, 269.9},
      {kTimeOfDay, 3600, kMinute, -90},
      {kTimeOfDay, 3600, kHour, -60},
      {kTimeOfDay, 1800.5, kMinute, 90},                  // whole seconds only
      {kTimeOfDay, 1800.5, kHour, 1800.5 / 120 - 90},     // smooth
      {kTimeOfDay, 86400, kHour, 270},
      {kTimeOfDay, 90000, kHour, 300},    // one 12 off: past 270, still 1 o'clock
      {kTimeOfDay, 129600, kHour, 630},
      // The low 32 bits of the whole seconds, read unsigned.
      {kTimeOfDay, -1, kMinute, 79.5},                    // 4294967295 mod 3600 = 1695
      {kTimeOfDay, 4294967296.0 + 30, kMinute, -87},
      // Not representable: the truncation gives INT64_MIN, low 32 bits 0.
      {kTimeOfDay, kNaN, kMinute, -90},
      {kTimeOfDay, kInf, kMinute, -90},
      {kTimeOfDay, -kInf, kMinute, -90},
      {kTimeOfDay, 1e19, kMinute, -90},
      {kSecondsOfMinute, 15, kSecond, 0},  // 3 o'clock
      {kSecondsOfMinute, 0, kSecond, -90},
      {kSecondsOfMinute, 59.5, kSecond, 267},  // no rounding
      {kSecondsOfMinute, 0.25, kSecond, -88.5},
  };
  for (const HandRow& row : kHands) {
    SCOPED_TRACE(testing::Message() << "variable " << row.variable << " = " << row.value << ", layer "
                                    << row.layer);
    SetVariable(row.variable, row.value);
    EXPECT_NEAR(Evaluate(clock, row.layer), row.angle, 1e-9);
  }
  // The hands read their own sourceVariable: no service call of their own.
  EXPECT_EQ(LookupCount(kTimeOfDay), 0);
  EXPECT_EQ(LookupCount(kSecondsOfMinute), 0);
  EXPECT_EQ(ServiceCallCount(), 0);
  EXPECT_EQ(TrapCount(), 0);
}

// Exact doubles where the hands wrap, and one step of the input either side:
// the results of plain double arithmetic, each operation rounded to double.
// Wider intermediates (the x87 unit) give other last bits on several rows.
TEST_F(ClockTest, HandsAtTheirWrapPointsAreExactDoubles) {
  struct ExactRow {
    uint32_t variable;
    double value;
    int layer;
    double angle;
  };
  const ExactRow kExact[] = {
      {kTimeOfDay, 43199.99999999999, kHour, 269.99999999999994},  // the double below 43200
      {kTimeOfDay, 43200, kHour, 270},                              // h exactly 12: not taken off
      {kTimeOfDay, 43200.00000000001, kHour, -89.99999999999994},   // the double above: 12 off
      {kTimeOfDay, 86400, kHour, 270},
      {kTimeOfDay, 86400.00000000001, kHour, 270.0000000000001},
      {kTimeOfDay, 3599.9999999999995, kHour, -60},
      {kTimeOfDay, 129599.99999999999, kHour, 629.9999999999998},
      {kTimeOfDay, 129600.00000000001, kHour, 630.0000000000002},
      {kTimeOfDay, 3599.9, kMinute, 269.90000000000003},
      {kTimeOfDay, 3599.9999999999995, kMinute, 269.90000000000003},
      {kTimeOfDay, 3600, kMinute, -90},
      {kSecondsOfMinute, 14.999999999999996, kSecond, -2.842170943040401e-14},
      {kSecondsOfMinute, 14.999999999999998, kSecond, -1.4210854715202004e-14},
      {kSecondsOfMinute, 15, kSecond, 0},
      {kSecondsOfMinute, 15.000000000000002, kSecond, 1.4210854715202004e-14},
      {kSecondsOfMinute, 60, kSecond, 270},
  };
  for (const ExactRow& row : kExact) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << "variable " << row.variable << " = " << row.value
                                    << ", layer " << row.layer);
    SetVariable(row.variable, row.value);
    double angle = Evaluate(clock, row.layer);
    EXPECT_EQ(angle, row.angle) << std::hexfloat << angle << " instead of " << row.angle;
  }
}

// The sub-dials started just before the main hands wrap: the running hands
// show the whole turn back, as exact doubles.
TEST_F(ClockTest, SubDialsAcrossTheMainHandsWrap) {
  SetTime(43199.99999999999, 59.99999999999999);
  Cycle(clock);
  Cycle(clock);  // both dials reset: bases latched from these angles
  ClickLeft();
  ClickRight();
  SetTime(43200, 0);
  Cycle(clock);
  Cycle(clock);
  EXPECT_EQ(LastValue(clock, kUpperMinute), -449.90000000000003);  // 269.9... to -90
  EXPECT_EQ(LastValue(clock, kUpperHour), -89.99999999999994);     // 269.99... to 270
  EXPECT_EQ(LastValue(clock, kLowerSecond), -449.99999999999994);  // 269.99... to -90
  EXPECT_EQ(LastValue(clock, kLowerMinute), -449.90000000000003);
}

// --- sub-dials -------------------------------------------------------------

// Each row: an optional click, then two panel cycles at the row's time (the
// host evaluates the sub-dials below the main hands, so the first cycle still
// sees the last row's angles), then the four sub-dial hands and the window.
TEST_F(ClockTest, SubDialsStepThroughResetRunHold) {
  enum Button { kNone, kLeft, kRight };
  struct StepRow {
    Button click;
    double timeOfDay, secondsOfMinute;
    double upperMinute, upperHour, lowerSecond, lowerMinute;
    double window;
  };
  const StepRow kSteps[] = {
      // Both reset: bases latch at 00:45:00 and :50.
      {kNone, 2700, 50, -90, -90, -90, -90, 0},
      // Upper runs from the bases latched just before.
      {kLeft, 2700, 50, -90, -90, -90, -90, 1},
      // Lower runs; 10 s later the second hand has passed 12: -390, not -30.
      {kRight, 2710, 0, -89, 2710.0 / 120 - 90 - 22.5, -390, -89, 1},
      // Upper holds what it showed last; lower runs on (30 s, 5 min).
      {kLeft, 3000, 20, -89, 2710.0 / 120 - 90 - 22.5, -270, -60, 2},
      // Lower holds; the held upper dial does not notice the right button.
      {kRight, 3100, 0, -89, 2710.0 / 120 - 90 - 22.5, -270, -60, 2},
      // Third click: lower back to reset, new bases at 3100.
      {kRight, 3100, 0, -89, 2710.0 / 120 - 90 - 22.5, -90, -90, 2},
      {kRight, 3160, 0, -89, 2710.0 / 120 - 90 - 22.5, -90, -84, 2},
      // Third click on the left: upper reset, lower runs on.
      {kLeft, 3160, 0, -90, -90, -90, -84, 0},
      // One hour later: the long hand is round at 12, the short hand at 1.
      {kLeft, 6760, 0, -90, -60, -90, -84, 1},
  };
  int row = 0;
  for (const StepRow& step : kSteps) {
    SCOPED_TRACE(testing::Message() << "row " << row++);
    if (step.click == kLeft) ClickLeft();
    if (step.click == kRight) ClickRight();
    SetTime(step.timeOfDay, step.secondsOfMinute);
    Cycle(clock);
    Cycle(clock);
    EXPECT_NEAR(LastValue(clock, kUpperMinute), step.upperMinute, 1e-9);
    EXPECT_NEAR(LastValue(clock, kUpperHour), step.upperHour, 1e-9);
    EXPECT_NEAR(LastValue(clock, kLowerSecond), step.lowerSecond, 1e-9);
    EXPECT_NEAR(LastValue(clock, kLowerMinute), step.lowerMinute, 1e-9);
    EXPECT_EQ(LastValue(clock, kStateWindow), step.window);
  }
}

// Straight after the load no click and no main-hand call has happened: both
// dials are in reset and every sub-dial hand's source is still 0.
TEST_F(ClockTest, AfterLoadSubDialHandsPointTo12AndWindowShowsReset) {
  SetTime(45000, 15);
  // One cycle: the sub-dials (layers 4 to 7) come before the main hands.
  Cycle(clock);
  EXPECT_EQ(LastValue(clock, kStateWindow), 0);  // bitmap 4112
  for (int layer = kLowerMinute; layer <= kUpperMinute; ++layer)
    EXPECT_EQ(LastValue(clock, layer), -90) << "layer " << layer;
  EXPECT_EQ(LastValue(clock, kHour), -75);
  EXPECT_EQ(LastValue(clock, kMinute), 90);
  EXPECT_EQ(LastValue(clock, kSecond), 0);
}

// Reset also sets each hand's stored angle to -90: a dial stepped from
// reset through run to hold without a cycle in run holds at 12, not at what
// an earlier run showed.
TEST_F(ClockTest, HoldWithoutARunCycleShowsTheResetAngle) {
  auto stepBoth = [this] {
    ClickLeft();
    ClickRight();
  };
  SetTime(2000, 10);
  Cycle(clock);
  stepBoth();  // run
  SetTime(2500, 40);
  Cycle(clock);
  ASSERT_NE(LastValue(clock, kUpperMinute), -90);
  stepBoth();  // hold
  stepBoth();  // reset
  Cycle(clock);
  stepBoth();  // run, never evaluated
  stepBoth();  // hold
  SetTime(3000, 50);
  Cycle(clock);
  EXPECT_EQ(LastValue(clock, kStateWindow), 2);
  for (int layer = kLowerMinute; layer <= kUpperMinute; ++layer)
    EXPECT_EQ(LastValue(clock, layer), -90) << "layer " << layer;
}

TEST_F(ClockTest, RunningHandIsNotBroughtIntoRange) {
  SetTime(2700, 0);  // minute hand at 180
  Evaluate(clock, kMinute);
  EXPECT_EQ(Evaluate(clock, kUpperMinute), -90);  // base latches at 270
  ClickLeft();
  SetTime(4860, 0);  // 36 minutes on, past the hour: minute hand at 36
  Evaluate(clock, kMinute);
  EXPECT_NEAR(Evaluate(clock, kUpperMinute), -234, 1e-9);  // 126 modulo 360
}

TEST_F(ClockTest, OnlyClicksInsideAButtonAreaStepItsDial) {
  enum Dial { kNeither, kUpper, kLower };
  struct ClickRow {
    int32_t x, y;
    Dial steps;
  };
  constexpr ClickRow kClicks[] = {
      {0, 126, kUpper},   {30, 156, kUpper},  {15, 141, kUpper},
      {188, 126, kLower}, {218, 156, kLower}, {203, 141, kLower},
      {31, 141, kNeither}, {15, 125, kNeither}, {15, 157, kNeither},
      {187, 141, kNeither}, {219, 141, kNeither}, {203, 157, kNeither},
      {108, 102, kNeither}, {0, 0, kNeither},
  };
  for (const ClickRow& row : kClicks) {
    SCOPED_TRACE(testing::Message() << "click at (" << row.x << ", " << row.y << ")");
    Load();
    EXPECT_EQ(Click(clock, row.x, row.y), row.steps == kNeither ? -1 : 1);
    EXPECT_EQ(Evaluate(clock, kStateWindow), row.steps == kUpper ? 1 : 0);
    EXPECT_EQ(LowerDialRuns(), row.steps == kLower);
  }
}

TEST_F(ClockTest, ButtonsIgnorePositionAndMouseFlags) {
  // The host may pass the area's own coordinates and any event flags.
  const MouseArea* areas = clock->mouseAreas;
  ClickPoint point{0, 0};
  EXPECT_EQ(areas[2].mouseCallback(&point, 0), 1);  // left
  EXPECT_EQ(Evaluate(clock, kStateWindow), 1);
  point = {-5, 9999};
  EXPECT_EQ(areas[1].mouseCallback(&point, 0xFFFFFFFF), 1);  // right
  EXPECT_TRUE(LowerDialRuns());
}

TEST_F(ClockTest, GaugeCallbackAndModuleRoutinesChangeNothing) {
  // Upper running, lower held, the hands somewhere off 12.
  SetTime(2000, 10);
  Cycle(clock);
  ClickLeft();
  ClickRight();
  SetTime(2500, 40);
  Cycle(clock);
  ClickRight();
  Cycle(clock);
  double before[kLayerCount + 1];
  for (int layer = 1; layer <= kLayerCount; ++layer) before[layer] = LastValue(clock, layer);

  for (uint32_t service : {2u, 3u, 4u, 6u, 12u, 0u, 0xFFFFFFFFu}) SendService(clock, service);
  auto moduleRoutine = reinterpret_cast<ModuleRoutine>(static_cast<uintptr_t>(module.linkage[1]));
  for (int i = 0; i < 3; ++i) moduleRoutine();
  Remove(clock);
  Install(clock);

  Cycle(clock);
  for (int layer = 1; layer <= kLayerCount; ++layer)
    EXPECT_EQ(LastValue(clock, layer), before[layer]) << "layer " << layer;
  EXPECT_EQ(ServiceCallCount(), 0);
  EXPECT_EQ(KeyEventCount(), 0);
  EXPECT_EQ(TrapCount(), 0);
}

}  // namespace
