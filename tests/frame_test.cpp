// The frame as a host meets it: ImportTable, Linkage, the seven gauge
// routines, icons, the sound slot rule and the truncating conversions, all
// through the fixture module's records and callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/simulator/module_under_test.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/sim_host.h"
#include "tests/fixture_module/fixture_ids.h"

namespace {

using sound_stand_in::Op;
using sim_host::AnyGaugeHeader;

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = OpenModuleUnderTest();
    sim_host::Reset(module_);
    sound_stand_in::Reset();
    first_ = sim_host::FindGauge(module_, "First");
    second_ = sim_host::FindGauge(module_, "Second");
    ASSERT_NE(first_, nullptr);
    ASSERT_NE(second_, nullptr);
  }
  // No test may reach a service position that modules never call.
  void TearDown() override {
    EXPECT_EQ(sim_host::TrapCount(), 0)
        << "first trap at position " << (sim_host::TrapCount() > 0 ? sim_host::TrapPositionAt(0) : 0);
  }

  ElementRecord* FirstRoot() const { return first_->elementList[0]; }

  sim_host::Module module_{};
  AnyGaugeHeader* first_ = nullptr;
  AnyGaugeHeader* second_ = nullptr;
};

TEST_F(FrameTest, ImportTableHoldsIdAndHostTableWithZeroEnd) {
  const auto* words = reinterpret_cast<const uint32_t*>(module_.importTable);
  EXPECT_EQ(words[0], 15u);
  EXPECT_EQ(words[1], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sim_host::Services())));
  EXPECT_EQ(words[2], 0u);
  EXPECT_EQ(words[3], 0u);
}

TEST_F(FrameTest, LinkageListsBothGaugesThenNull) {
  EXPECT_EQ(module_.linkage[0], 19u);
  EXPECT_EQ(module_.linkage[5], 0x800u);
  ASSERT_EQ(sim_host::GaugeCount(module_), 2);
  EXPECT_EQ(sim_host::GaugeAt(module_, 0), first_);
  EXPECT_EQ(sim_host::GaugeAt(module_, 1), second_);
  EXPECT_EQ(module_.linkage[8], 0u);
  for (AnyGaugeHeader* gauge : {first_, second_}) EXPECT_EQ(gauge->headerVersion, 800u);
}

// The codes that records and calls carry are the host's numbers; the tests
// name them through the same header as the modules, so they are pinned
// here once against the numbers themselves.
TEST_F(FrameTest, CodesAreTheHostsNumbers) {
  const struct {
    const char* name;
    uint32_t code;
    uint32_t number;
  } codes[] = {
      {"StaticImage", StaticImage, 0}, {"Needle", Needle, 1},           {"Icon", Icon, 4},
      {"ListEnd", ListEnd, 0},         {"ParentBegin", ParentBegin, 1}, {"ChildArea", ChildArea, 2},
      {"ParentEnd", ParentEnd, 3},     {"PreInstall", PreInstall, 2},   {"PostInstall", PostInstall, 3},
      {"PreUpdate", PreUpdate, 6},     {"PreKill", PreKill, 12},        {"serviceTableId", kServiceTableId, 15},
      {"linkageId", kLinkageId, 19},
  };
  for (const auto& c : codes) EXPECT_EQ(c.code, c.number) << c.name;
}

// The number of words of every record in both versions, which the modules
// reserve and the host's own definitions expect.
TEST_F(FrameTest, RecordsHaveTheirVersionsLengths) {
  const struct {
    const char* name;
    size_t bytes;
    size_t words;
  } records[] = {
      {"GaugeHeader 700", sizeof(GaugeHeaderT<700>), 30},   {"GaugeHeader 800", sizeof(GaugeHeaderT<800>), 50},
      {"StaticImage", sizeof(StaticImageElement), 24},      {"Needle 700", sizeof(NeedleElementT<700>), 59},
      {"Needle 800", sizeof(NeedleElementT<800>), 60},      {"Icon 700", sizeof(IconElementT<700>), 34},
      {"Icon 800", sizeof(IconElementT<800>), 36},          {"MouseArea", sizeof(MouseArea), 11},
      {"ModuleVariable", sizeof(ModuleVariable), 7},        {"CalibrationPoint", sizeof(CalibrationPoint), 6},
      {"FailureEntry", sizeof(FailureEntry), 3},            {"ImportTable", sizeof(ImportTableRecord), 4},
      {"PanelServices", sizeof(PanelServices), 41},
  };
  for (const auto& r : records) EXPECT_EQ(r.bytes, r.words * 4) << r.name;
}

TEST_F(FrameTest, ModuleRoutinesCanBeCalledRepeatedly) {
  auto* linkage = reinterpret_cast<ModuleLinkageT<800, 2>*>(module_.linkage);
  for (int i = 0; i < 3; ++i) {
    linkage->moduleInit();
    linkage->moduleDeinit();
  }
  EXPECT_EQ(sim_host::ServiceCallCount(), 0);
  EXPECT_EQ(sim_host::KeyEventCount(), 0);
}

// Each routine calls one service with the first gauge's root, whichever
// header it is taken from, and hands the result back untouched.
TEST_F(FrameTest, RoutinesPassRootParameterAndResultUnchanged) {
  struct Routine {
    const char* name;
    uint32_t position;
    bool takesParameter;
  };
  const Routine routines[] = {
      {"query", 96, false},     {"install", 100, true}, {"initialize", 104, false}, {"update", 108, false},
      {"generate", 112, true},  {"draw", 116, false},   {"kill", 124, false},
  };
  const uint32_t results[] = {0u, 1u, 0x80000000u, 0xFFFFFFFFu};
  const uint32_t parameters[] = {0u, 7u, 0x80000001u, 0xFFFFFFFFu};

  for (AnyGaugeHeader* header : {first_, second_}) {
    for (const Routine& routine : routines) {
      for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << header->gaugeName << " " << routine.name << " #" << i);
        sim_host::SetServiceResult(results[i]);
        int before = sim_host::ServiceCallCount();
        uint32_t result = 0;
        switch (routine.position) {
          case 96: result = header->queryRoutine(); break;
          case 100: result = header->installRoutine(parameters[i]); break;
          case 104: result = header->initializeRoutine(); break;
          case 108: result = header->updateRoutine(); break;
          case 112: result = header->generateRoutine(parameters[i]); break;
          case 116: result = header->drawRoutine(); break;
          case 124: result = header->killRoutine(); break;
        }
        EXPECT_EQ(result, results[i]);
        ASSERT_EQ(sim_host::ServiceCallCount(), before + 1);
        sim_host::ServiceCall call = sim_host::ServiceCallAt(before);
        EXPECT_EQ(call.position, routine.position);
        EXPECT_EQ(call.root, FirstRoot());
        EXPECT_EQ(call.parameter, routine.takesParameter ? parameters[i] : 0u);
      }
    }
  }
}

// The host may move its table: every routine reads ImportTable word 1 at
// its call, so a table written there later serves the next call.
int movedCalls = 0;
uint32_t GAUGE_CALL MovedQuery(ElementRecord*) {
  ++movedCalls;
  return 0x5EED;
}

TEST_F(FrameTest, RoutinesReadTheServiceTableAtEveryCall) {
  movedCalls = 0;
  PanelServices moved = *sim_host::Services();
  moved.elementListQuery = MovedQuery;
  EXPECT_EQ(first_->queryRoutine(), 0u);  // the host stand-in's table, result 0 after Reset
  module_.importTable->panelServices = &moved;
  EXPECT_EQ(first_->queryRoutine(), 0x5EEDu);
  EXPECT_EQ(second_->queryRoutine(), 0x5EEDu);
  EXPECT_EQ(movedCalls, 2);
  sim_host::Reset(module_);
}

TEST_F(FrameTest, IconsShowTheirImageIndex) {
  EXPECT_EQ(sim_host::Evaluate(first_, kPlainIconLayer), 0.0);   // imageId itself
  EXPECT_EQ(sim_host::Evaluate(first_, kPickedIconLayer), 2.0);  // imageId + 2
}

// The sound slot rule, through the fixture's slot: pre-install loads it and
// every click plays it with PlaySoundSlot (looped in the area's right half).
// Any nonzero load counts as loaded and any nonzero play as played; only a
// reload of exactly 1 replays.
TEST_F(FrameTest, PlaySoundSlotOutcomes) {
  struct Case {
    const char* name;
    int32_t loadResult;    // at install
    int32_t playResult;
    int32_t reloadResult;  // of a load after the play failed
    int32_t loop;          // the flag the click plays with
    Op ops[3];             // calls of one click, up to three
    int opCount;
    int32_t loadedAfter;   // the slot's state, as the click returns it
  };
  const Case cases[] = {
      {"not loaded: silent", 0, 1, 1, 0, {}, 0, 0},
      {"play succeeds", 1, 1, 1, 0, {Op::Play}, 1, 1},
      {"looped play succeeds", 1, 1, 1, 1, {Op::Play}, 1, 1},
      {"loaded by 2: plays", 2, 1, 1, 0, {Op::Play}, 1, 2},
      {"loaded by -2: plays", -2, 1, 1, 0, {Op::Play}, 1, -2},
      {"play gives 2: played", 1, 2, 1, 0, {Op::Play}, 1, 1},
      {"play gives -2: played", 1, -2, 1, 0, {Op::Play}, 1, 1},
      {"play fails, reload 1: replays", 1, 0, 1, 0, {Op::Play, Op::Load, Op::Play}, 3, 1},
      {"looped play fails, reload 1: replays looped", 1, 0, 1, 1, {Op::Play, Op::Load, Op::Play}, 3, 1},
      {"play fails, reload 0: unloaded", 1, 0, 0, 0, {Op::Play, Op::Load}, 2, 0},
      {"play fails, reload 2: loaded, no replay", 1, 0, 2, 0, {Op::Play, Op::Load}, 2, 2},
      {"play fails, reload -2: loaded, no replay", 1, 0, -2, 1, {Op::Play, Op::Load}, 2, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sound_stand_in::Reset();
    sound_stand_in::SetLoadResult(kFixtureSoundPath, c.loadResult);
    sound_stand_in::SetPlayResult(kFixtureSoundPath, c.playResult);
    sim_host::Install(first_);
    sound_stand_in::SetLoadResult(kFixtureSoundPath, c.reloadResult);
    int start = sound_stand_in::CallCount();
    int32_t x = c.loop != 0 ? 90 : 10;

    EXPECT_EQ(sim_host::Click(first_, x, 10), c.loadedAfter);

    ASSERT_EQ(sound_stand_in::CallCount() - start, c.opCount);
    for (int i = 0; i < c.opCount; ++i) {
      sound_stand_in::Call call = sound_stand_in::CallAt(start + i);
      EXPECT_EQ(call.op, c.ops[i]) << "call " << i;
      EXPECT_STREQ(call.path, kFixtureSoundPath);
      if (call.op == Op::Play) {
        EXPECT_EQ(call.argument, c.loop) << "loop flag of call " << i;
      }
    }
    EXPECT_EQ(sound_stand_in::CountOf(Op::SetVolume, nullptr), 0);

    // An unloaded slot stays silent at the next click too.
    int playsBefore = sound_stand_in::CountOf(Op::Play, kFixtureSoundPath);
    sim_host::Click(first_, x, 10);
    EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kFixtureSoundPath) > playsBefore, c.loadedAfter != 0);
    sim_host::Remove(first_);
  }
}

// The conversions behave as the 32-bit x86 truncating conversion: toward
// zero, and the lowest integer of the width wherever the value does not fit.
TEST_F(FrameTest, TruncationMatchesX86) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kTwo31 = 2147483648.0;
  constexpr double kTwo63 = 9223372036854775808.0;
  struct Case {
    double value;
    int32_t int32;
    int32_t int64High;
    uint32_t low32;
  };
  const Case cases[] = {
      {kNaN, INT32_MIN, INT32_MIN, 0},
      {kInf, INT32_MIN, INT32_MIN, 0},
      {-kInf, INT32_MIN, INT32_MIN, 0},
      {1e300, INT32_MIN, INT32_MIN, 0},
      {-1e300, INT32_MIN, INT32_MIN, 0},
      {kTwo31 - 0.5, 2147483647, 0, 0x7FFFFFFFu},
      {kTwo31, INT32_MIN, 0, 0x80000000u},
      {-kTwo31, INT32_MIN, -1, 0x80000000u},
      {-kTwo31 - 0.5, INT32_MIN, -1, 0x80000000u},
      {-kTwo31 - 1.0, INT32_MIN, -1, 0x7FFFFFFFu},
      {4294967301.0, INT32_MIN, 1, 5u},
      {kTwo63, INT32_MIN, INT32_MIN, 0},
      {-kTwo63, INT32_MIN, INT32_MIN, 0},
      {9.3e18, INT32_MIN, INT32_MIN, 0},   // just past either end of 64 bits
      {-9.3e18, INT32_MIN, INT32_MIN, 0},
      {-2.9, -2, -1, 0xFFFFFFFEu},
      {2.9, 2, 0, 2u},
      {0.7, 0, 0, 0u},
      {-1.0, -1, -1, 0xFFFFFFFFu},
      {std::numeric_limits<double>::denorm_min(), 0, 0, 0u},
      {-0.0, 0, 0, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value);
    sim_host::SetVariable(kInt32Variable, c.value);
    sim_host::SetVariable(kInt64Variable, c.value);
    sim_host::SetVariable(kLow32Variable, c.value);
    EXPECT_EQ(sim_host::Evaluate(first_, kInt32Layer), static_cast<double>(c.int32));
    EXPECT_EQ(sim_host::Evaluate(first_, kInt64HighLayer), static_cast<double>(c.int64High));
    EXPECT_EQ(sim_host::Evaluate(first_, kLow32Layer), static_cast<double>(c.low32));
  }
}

}  // namespace
