// The record words of the twenty APU gauges, read from the loaded module as
// the host reads them.
#include <gtest/gtest.h>

#include <cstring>

#include "host/simulator/module_under_test.h"
#include "host/simulator/sim_host.h"

namespace {

using sim_host::AnyGaugeHeader;
using sim_host::AnyIcon;
using sim_host::AnyNeedle;

// Rows stand in linkage order, so a row's index is also its gauge's index in the loaded module. An
// areaWidth of 0 makes the mouse list test expect a list without a click area, and a count of 0 is
// never compared, since the needle takes a branch of its own.
struct GaugeRow {
  const char* name;
  uint32_t width;
  uint32_t background;
  uint32_t image;      // top element's first bitmap
  uint32_t count;      // icon images (0: the needle)
  uint32_t variable;   // top element's variable
  int32_t areaWidth;   // 0: no click area
  int32_t areaHeight;
  // Selects the lamp expectations: no gaugeCallback, no mouse list, image flags 0x7 instead of
  // 0x3, and a failure list on the top element.
  bool lamp;
};

// The tests rely on positions as well as on names: row 0 is the only needle, rows 0 to 9 must have
// a mouse list, and rows 10 to 19 are the lamps. Moving or inserting a row means changing those
// fixed bounds too.
constexpr GaugeRow kGauges[] = {
    {"RI", 186, 6144, 6400, 0, 769, 0, 0, false},
    {"MainSwitch", 10, 8194, 8192, 2, 0, 10, 32, false},
    {"FuelSwitch", 16, 12800, 13056, 2, 0, 16, 38, false},
    {"BatterySwitch", 10, 8194, 8192, 2, 0, 10, 32, false},
    {"GeneratorSwitch", 10, 8194, 8192, 3, 0, 10, 32, false},
    {"BleedairSwitch", 10, 8194, 8192, 3, 0, 10, 32, false},
    {"RezhimSwitch", 10, 8194, 8192, 2, 0, 10, 32, false},
    {"StartButton", 20, 8448, 8448, 2, 0, 20, 20, false},
    {"StopButton", 20, 8448, 8448, 2, 0, 20, 20, false},
    {"LampCheckButton", 20, 8448, 8448, 2, 0, 20, 20, false},
    {"ReadyLamp", 42, 9216, 9216, 2, 0, 0, 0, true},
    {"BatteryLoadLamp", 42, 8704, 8704, 2, 751, 0, 0, true},
    {"FuelLamp", 42, 8960, 8960, 2, 0, 0, 0, true},
    {"RezhimLamp", 42, 9472, 9472, 2, 0, 0, 0, true},
    {"ZabornikLamp", 42, 9728, 9728, 2, 0, 0, 0, true},
    {"OilPressureLamp", 42, 9984, 9984, 2, 0, 0, 0, true},
    {"ThresholdRILamp", 42, 10240, 10240, 2, 0, 0, 0, true},
    {"ThresholdTemperatureLamp", 42, 10496, 10496, 2, 0, 0, 0, true},
    {"TCA6FailLamp", 42, 12288, 12288, 2, 0, 0, 0, true},
    {"OilLevelLamp", 42, 12544, 12544, 2, 0, 0, 0, true},
};

// Views a record as an array of 32-bit words, so words that have no field checked by name can
// still be tested. Word w lies 4 * w bytes from the record's start.
const uint32_t* Words(const void* record) { return static_cast<const uint32_t*>(record); }

// Every word from first to last (inclusive) is 0, except those in keep.
void ExpectZeroWords(const void* record, int first, int last, std::initializer_list<int> keep,
                     const char* what) {
  for (int w = first; w <= last; ++w) {
    bool kept = false;
    for (int k : keep) kept = kept || k == w;
    if (!kept) {
      // EXPECT rather than ASSERT, so one run reports every stray word in the range and not just
      // the first.
      EXPECT_EQ(Words(record)[w], 0u) << what << " word " << w;
    }
  }
}

// Expects one entry for code 20, followed by an entry of zeros. The ASSERT on a null list leaves
// only this helper; the calling test goes on.
void ExpectFailureList(const FailureEntry* list, uint32_t action, const char* gauge) {
  ASSERT_NE(list, nullptr) << gauge;
  EXPECT_EQ(list[0].failureCode, 20u) << gauge;
  EXPECT_EQ(list[0].failureAction, action) << gauge;
  EXPECT_EQ(list[0].reserved2, 0u) << gauge;
  EXPECT_EQ(list[1].failureCode, 0u) << gauge;
  EXPECT_EQ(list[1].failureAction, 0u) << gauge;
  EXPECT_EQ(list[1].reserved2, 0u) << gauge;
}

// Checks an entry that opens or closes a list and has no area of its own. The zero sweep leaves
// out word 5, because the cursor is -1 here and not 0.
void ExpectFraming(const MouseArea& area, uint32_t kind, const char* gauge) {
  EXPECT_EQ(area.areaKind, kind) << gauge;
  EXPECT_EQ(area.cursor, -1) << gauge;
  ExpectZeroWords(&area, 1, 4, {}, gauge);
  ExpectZeroWords(&area, 6, 10, {}, gauge);
}

class ApuRecords : public ::testing::Test {
 protected:
  // Each test gets a fresh module and no gauge is installed, so the records are read as the module
  // brings them.
  void SetUp() override {
    module_ = FreshModuleUnderTest();
    sim_host::Reset(module_);
  }
  sim_host::Module module_{};
};

TEST_F(ApuRecords, LinkageListsTwentyGaugesInOrder) {
  const uint32_t* linkage = module_.linkage;
  EXPECT_EQ(linkage[0], 19u);
  EXPECT_NE(linkage[1], 0u);
  EXPECT_NE(linkage[2], 0u);
  EXPECT_NE(linkage[1], linkage[2]) << "moduleInit and moduleDeinit are routines apart";
  EXPECT_EQ(linkage[3], 0u);
  EXPECT_EQ(linkage[4], 0u);
  EXPECT_EQ(linkage[5], 0x800u);
  // Fatal on a mismatch, because the loop below indexes all twenty gauges. Their entries begin at
  // word 6, so the word after the last one is 6 + 20 = 26 and must be 0.
  ASSERT_EQ(sim_host::GaugeCount(module_), 20);
  EXPECT_EQ(linkage[6 + 20], 0u);
  for (int i = 0; i < 20; ++i) EXPECT_STREQ(sim_host::GaugeAt(module_, i)->gaugeName, kGauges[i].name);
  // Both do nothing, however often they are called.
  reinterpret_cast<ModuleRoutine>(linkage[1])();
  reinterpret_cast<ModuleRoutine>(linkage[2])();
  // A second call of the first routine, after the other has run. No expectation follows: the calls
  // only have to return.
  reinterpret_cast<ModuleRoutine>(linkage[1])();
  EXPECT_EQ(module_.importTable->serviceTableId, 15u);
  EXPECT_EQ(module_.importTable->end[0], 0u);
  EXPECT_EQ(module_.importTable->end[1], 0u);
}

TEST_F(ApuRecords, HeadersMatchTheGaugeTable) {
  AnyGaugeHeader* first = sim_host::GaugeAt(module_, 0);
  for (int i = 0; i < 20; ++i) {
    const GaugeRow& row = kGauges[i];
    AnyGaugeHeader* h = sim_host::GaugeAt(module_, i);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(h->headerVersion, 800u);
    EXPECT_EQ(h->defaultWidth, row.width);
    // One set of seven routines for the module.
    for (int w = 3; w <= 9; ++w) {
      EXPECT_NE(Words(h)[w], 0u);
      // Comparing with gauge 0 shows that the routines are shared without needing to know their
      // addresses; for gauge 0 itself only the non-zero check tells anything.
      EXPECT_EQ(Words(h)[w], Words(first)[w]);
    }
    // Words 11, 20 and 21 are left out of the sweep; the other words from 10 to 49 must be 0.
    ExpectZeroWords(h, 10, 49, {11, 20, 21}, row.name);
    // Compares two truth values, so it fails both for a lamp with a callback and for any other
    // gauge without one.
    EXPECT_EQ(h->gaugeCallback == nullptr, row.lamp);
    if (row.lamp) {
      EXPECT_EQ(h->mouseAreas, nullptr);
    }
    ASSERT_NE(h->elementList, nullptr);
    // One element and then the null that ends the list: everything a gauge draws hangs from a
    // single root.
    EXPECT_EQ(h->elementList[1], nullptr);
  }
}

TEST_F(ApuRecords, ElementChainsMatchTheGaugeTable) {
  for (int i = 0; i < 20; ++i) {
    const GaugeRow& row = kGauges[i];
    AnyGaugeHeader* h = sim_host::GaugeAt(module_, i);
    SCOPED_TRACE(row.name);
    // Must hold before layers 1 and 2 are fetched, as both are dereferenced below.
    ASSERT_EQ(sim_host::LayerCount(h), 2);
    ElementRecord* root = sim_host::Layer(h, 1);
    ElementRecord* top = sim_host::Layer(h, 2);
    EXPECT_EQ(root->elementKind, static_cast<uint32_t>(StaticImage));
    EXPECT_EQ(root->imageId, row.background);
    EXPECT_EQ(root->positionX, 0);
    EXPECT_EQ(root->positionY, 0);
    EXPECT_EQ(root->ownerGauge, h);
    EXPECT_EQ(root->childList[1], nullptr);
    EXPECT_EQ(root->imageFlags, i == 0 ? 0x4001u : 0x11u);
    ExpectZeroWords(root, 4, 7, {}, "background");
    ExpectZeroWords(root, 13, 23, {}, "background");
    // Only the RI's background carries a failure list; for the other gauges the pointer must be
    // null.
    EXPECT_EQ(root->failureList == nullptr, i != 0);
    EXPECT_EQ(top->imageId, row.image);
    EXPECT_EQ(top->ownerGauge, h);
    EXPECT_EQ(top->childList, nullptr);
    if (i == 0) {
      auto* needle = reinterpret_cast<AnyNeedle*>(top);
      EXPECT_EQ(top->elementKind, static_cast<uint32_t>(Needle));
      EXPECT_EQ(top->positionX, 93);
      EXPECT_EQ(top->positionY, 93);
      EXPECT_EQ(top->pivotX, 25);
      EXPECT_EQ(top->pivotY, 4);
      EXPECT_EQ(top->imageFlags, 0x4083u);
      EXPECT_EQ(needle->sourceVariable.variableId, 769u);
      EXPECT_EQ(needle->calibrationCount, 11u);
      EXPECT_EQ(needle->needleOption, 3u);
      EXPECT_NE(needle->valueCallback, nullptr);
      // Compares addresses, not contents: two equal but separate lists would fail.
      EXPECT_EQ(top->failureList, root->failureList) << "the dial and the needle share one list";
      ExpectFailureList(top->failureList, 2, row.name);
      ExpectZeroWords(needle, 22, 59, {28, 29, 30, 56}, "needle");
    } else {
      auto* icon = reinterpret_cast<AnyIcon*>(top);
      EXPECT_EQ(top->elementKind, static_cast<uint32_t>(Icon));
      EXPECT_EQ(top->positionX, 0);
      EXPECT_EQ(top->positionY, 0);
      EXPECT_EQ(top->imageFlags, row.lamp ? 0x7u : 0x3u);
      EXPECT_EQ(icon->sourceVariable.variableId, row.variable);
      EXPECT_EQ(icon->iconOption, 3u);
      EXPECT_EQ(icon->imageCount, row.count);
      EXPECT_NE(icon->valueCallback, nullptr);
      ExpectZeroWords(icon, 22, 35, {23, 28, 33}, "icon");
      if (row.lamp) {
        ExpectFailureList(top->failureList, 3, row.name);
      } else {
        EXPECT_EQ(top->failureList, nullptr);
      }
    }
    ExpectZeroWords(top, 4, 5, {}, "top");
    // The needle is exempt because its pivot of 25 and 4 is not zero; icons leave these two words
    // at 0.
    if (i != 0) ExpectZeroWords(top, 6, 7, {}, "icon pivot");
    ExpectZeroWords(top, 13, 14, {}, "top");
    // The module's data carry no variable values.
    EXPECT_EQ(Words(top)[16], 0u);
    EXPECT_EQ(Words(top)[17], 0u);
    EXPECT_EQ(Words(top)[20], 0u);
    // Words 15, 18 and 19 are not looked at in this group.
    EXPECT_EQ(Words(top)[21], 0u);
  }
}

// Compares the list addresses of all 45 pairs of lamps. The contents are the same for each lamp,
// so only the addresses can tell the lists apart.
TEST_F(ApuRecords, EachLampHasAFailureListOfItsOwn) {
  for (int i = 10; i < 20; ++i)
    for (int j = i + 1; j < 20; ++j)
      EXPECT_NE(sim_host::Layer(sim_host::GaugeAt(module_, i), 2)->failureList,
                sim_host::Layer(sim_host::GaugeAt(module_, j), 2)->failureList);
}

TEST_F(ApuRecords, RiCalibrationTable) {
  struct Point {
    int32_t x, y;
    double value;
  };
  // Values rise from 0 to 100 in uneven steps, 20 at the low end and 5 from 75 upwards. All are
  // whole numbers, which a double holds exactly, so the comparison below needs no tolerance.
  constexpr Point kPoints[] = {{153, 45, 0},  {165, 122, 20}, {102, 170, 40}, {45, 152, 55},
                               {21, 118, 65}, {19, 77, 75},   {26, 58, 80},   {38, 41, 85},
                               {54, 29, 90},  {73, 19, 95},   {89, 16, 100}};
  auto* needle = reinterpret_cast<AnyNeedle*>(sim_host::Layer(sim_host::GaugeAt(module_, 0), 2));
  ASSERT_NE(needle->calibrationTable, nullptr);
  for (int i = 0; i < 11; ++i) {
    const CalibrationPoint& p = needle->calibrationTable[i];
    EXPECT_EQ(p.pointX, kPoints[i].x) << i;
    EXPECT_EQ(p.pointY, kPoints[i].y) << i;
    EXPECT_EQ(p.pointValue, kPoints[i].value) << i;
    EXPECT_EQ(p.reserved4[0], 0u);
    EXPECT_EQ(p.reserved4[1], 0u);
  }
}

TEST_F(ApuRecords, MouseAreaLists) {
  for (int i = 0; i < 10; ++i) {
    const GaugeRow& row = kGauges[i];
    const MouseArea* areas = sim_host::GaugeAt(module_, i)->mouseAreas;
    SCOPED_TRACE(row.name);
    ASSERT_NE(areas, nullptr);
    ExpectFraming(areas[0], ParentBegin, row.name);
    // Index of the entry after the opening one. With a click area the list runs begin 0, child 1,
    // end 2, list end 3; for the RI, which has none, next stays 1 and the closing entries are 1
    // and 2.
    int next = 1;
    if (row.areaWidth != 0) {
      const MouseArea& child = areas[next++];
      EXPECT_EQ(child.areaKind, static_cast<uint32_t>(ChildArea));
      EXPECT_EQ(child.areaX, 0);
      EXPECT_EQ(child.areaY, 0);
      EXPECT_EQ(child.areaWidth, row.areaWidth);
      EXPECT_EQ(child.areaHeight, row.areaHeight);
      EXPECT_EQ(child.cursor, 5);
      EXPECT_EQ(child.helpId, 0u);
      EXPECT_EQ(child.mouseFlags, 0x20000000u);
      EXPECT_EQ(child.eventId, 0u);
      EXPECT_NE(child.mouseCallback, nullptr);
      EXPECT_EQ(child.areaData, 0u);
    }
    ExpectFraming(areas[next], ParentEnd, row.name);
    ExpectFraming(areas[next + 1], ListEnd, row.name);
  }
}

}  // namespace
