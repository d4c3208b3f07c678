// "Vel-Sound" driven as the host drives it. Every test starts from a freshly
// loaded module and reads one timeline of what the gauge asked of the host
// and of the sound library: variable look-ups, sound calls, key events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/simulator/module_under_test.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/sim_host.h"

namespace {

using sim_host::AnyGaugeHeader;
using sim_host::AnyIcon;
using Strings = std::vector<std::string>;

// The three tables run in parallel: index 4 is trigger 5, with variable 478, key event 65939 and
// the fifth sound. They are written out here rather than taken from the module's record, so a
// changed entry there makes a test fail.
constexpr uint32_t kVariableIds[8] = {400, 399, 439, 438, 478, 477, 517, 516};
// Each id stands twice because both triggers of a pair fire the same event.
constexpr uint32_t kKeyEvents[8] = {65927, 65927, 65933, 65933, 65939, 65939, 65945, 65945};
const char* const kPaths[8] = {"Sound\\qdx1.wav", "Sound\\qdx2.wav", "Sound\\qdx3.wav", "Sound\\qdx4.wav",
                               "Sound\\qdx5.wav", "Sound\\qdx6.wav", "Sound\\qdx7.wav", "Sound\\qdx8.wav"};

// --- the timeline -------------------------------------------------------------

// Host-side events, each stamped with the number of sound calls before it,
// so that they can be merged with the sound stand-in's own log.
struct HostEvent {
  std::string text;
  // Equal to the index of the next sound call, so this event belongs directly before that call in
  // the merged timeline.
  int soundCallsBefore;
};
// Shared by all tests and emptied by Load, so marks taken before a Load are no longer valid after
// it.
std::vector<HostEvent> hostEvents;
// The host's own look-up, saved by Load before LoggedLookup takes its place in the service table.
LookupVariableService hostLookup;

uint32_t GAUGE_CALL LoggedLookup(ModuleVariable* variable) {
  // Logged before the call is passed on, with the sound count of that moment.
  hostEvents.push_back({"lookup " + std::to_string(variable->variableId), sound_stand_in::CallCount()});
  // The real look-up must still run, as it is what brings the values set by SetVariable to the
  // gauge.
  return hostLookup(variable);
}

void LogKeyEvent(uint32_t id, uint32_t value) {
  std::string text = "key " + std::to_string(id);
  // A value other than 0 becomes part of the text, so an expected "key 65927" also checks that the
  // event was sent with 0.
  if (value != 0) text += "=" + std::to_string(value);
  hostEvents.push_back({text, sound_stand_in::CallCount()});
}

// "load 3" for the sound "Sound\qdx3.wav"; any other path as it is.
std::string SoundName(const char* path) {
  for (int i = 0; i < 8; ++i)
    if (std::strcmp(path, kPaths[i]) == 0) return std::to_string(i + 1);
  // An unknown path is shown in quotes, so it can match no expected number and is readable in the
  // failure message.
  return std::string("'") + path + "'";
}

std::string SoundCallText(const sound_stand_in::Call& call) {
  const char* op = "op?";
  switch (call.op) {
    case sound_stand_in::Op::Load: op = "load"; break;
    // A nonzero argument turns the text into "loop", so each expected "play" also checks that the
    // argument was 0.
    case sound_stand_in::Op::Play: op = call.argument == 0 ? "play" : "loop"; break;
    case sound_stand_in::Op::Free: op = "free"; break;
    case sound_stand_in::Op::IsPlaying: op = "isplaying"; break;
    case sound_stand_in::Op::SetVolume: op = "volume"; break;
    case sound_stand_in::Op::Stop: op = "stop"; break;
  }
  return std::string(op) + " " + SoundName(call.path);
}

// A position in both logs at once: how many host events and how many sound calls had happened.
struct Mark {
  size_t hostEvents;
  int soundCalls;
};

Mark Now() { return {hostEvents.size(), sound_stand_in::CallCount()}; }

// Everything since the mark, in the order it happened.
Strings Since(Mark mark) {
  Strings out;
  size_t host = mark.hostEvents;
  int sounds = sound_stand_in::CallCount();
  // Before each sound call come the host events stamped with its index or less. If a play is call
  // 8, the key event after it is stamped 9 and is written before call 9. The loop runs one step
  // past the last call so that host events after it are written too.
  for (int call = mark.soundCalls; call <= sounds; ++call) {
    while (host < hostEvents.size() && hostEvents[host].soundCallsBefore <= call) out.push_back(hostEvents[host++].text);
    if (call < sounds) out.push_back(SoundCallText(sound_stand_in::CallAt(call)));
  }
  return out;
}

// The look-ups of one cycle in trigger order. Every cycle begins with these eight, whatever the
// values are, so most expectations start from this list.
Strings Lookups() {
  Strings out;
  for (uint32_t id : kVariableIds) out.push_back("lookup " + std::to_string(id));
  return out;
}

// The first list is taken by value, so it can be extended without changing the caller's.
Strings Join(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// --- the gauge ------------------------------------------------------------------

struct Panel {
  sim_host::Module module;
  // Null when the module has no gauge of that name, so the tests assert it before use.
  AnyGaugeHeader* gauge;
};

// A freshly loaded module with a clean host and sound library; the gauge is
// not yet installed.
Panel Load() {
  Panel panel{FreshModuleUnderTest(), nullptr};
  // The resets and the emptied log must come before the hooks below, so that the timeline holds
  // nothing from an earlier test.
  sim_host::Reset(panel.module);
  sound_stand_in::Reset();
  hostEvents.clear();
  // Must be read before the next line replaces it. Were LoggedLookup already in the table here, it
  // would forward to itself without end.
  hostLookup = sim_host::Services()->lookupVariable;
  sim_host::Services()->lookupVariable = &LoggedLookup;
  sim_host::SetKeyEventHook(&LogKeyEvent);
  panel.gauge = sim_host::FindGauge(panel.module, "Vel-Sound");
  return panel;
}

Panel LoadAndInstall() {
  Panel panel = Load();
  // Without a gauge the install is skipped, and the test's own assertion reports the failure
  // instead of a crash here.
  if (panel.gauge != nullptr) sim_host::Install(panel.gauge);
  return panel;
}

void SetAll(double value) {
  for (uint32_t id : kVariableIds) sim_host::SetVariable(id, value);
}

// One cycle with trigger `index` (0-based) at value; the others at 0.
Strings CycleWith(AnyGaugeHeader* gauge, int index, double value) {
  // Clears what an earlier cycle set. The mark is taken after the values are in place, so only the
  // cycle itself is in the result.
  SetAll(0);
  sim_host::SetVariable(kVariableIds[index], value);
  Mark mark = Now();
  sim_host::Cycle(gauge);
  return Since(mark);
}

// --- records ----------------------------------------------------------------------

// Word `index` of a record.
uint32_t WordAt(const void* record, int index) { return static_cast<const uint32_t*>(record)[index]; }

// The words of a record that are not named must be 0.
void ExpectZeroExcept(const void* record, int length, std::vector<int> named, const char* what) {
  // Catches a value set in a field no test names. The words listed in named are only skipped here,
  // so their contents need checks of their own.
  for (int word = 0; word < length; ++word) {
    bool isNamed = false;
    for (int n : named) isNamed = isNamed || n == word;
    if (!isNamed) {
      EXPECT_EQ(WordAt(record, word), 0u) << what << " word " << word;
    }
  }
}

TEST(VelSoundRecords, ImportTableAndLinkage) {
  Panel panel = Load();
  const ImportTableRecord* importTable = panel.module.importTable;
  EXPECT_EQ(importTable->serviceTableId, 15u);
  EXPECT_EQ(importTable->end[0], 0u);
  EXPECT_EQ(importTable->end[1], 0u);

  // Read as plain 32-bit words; words 1 and 2 hold the addresses of the start and stop routines.
  const uint32_t* linkage = panel.module.linkage;
  EXPECT_EQ(linkage[0], 19u);
  EXPECT_NE(linkage[1], 0u);
  EXPECT_EQ(linkage[2], linkage[1]) << "one routine starts and stops the module";
  EXPECT_EQ(linkage[3], 0u);
  EXPECT_EQ(linkage[4], 0u);
  EXPECT_EQ(linkage[5], 0u) << "moduleVersion";
  ASSERT_EQ(sim_host::GaugeCount(panel.module), 1);
  ASSERT_NE(panel.gauge, nullptr);
  EXPECT_EQ(sim_host::GaugeAt(panel.module, 0), panel.gauge);

  // Start-up and shut-down do nothing, however often.
  auto startStop = reinterpret_cast<ModuleRoutine>(static_cast<uintptr_t>(linkage[1]));
  Mark mark = Now();
  for (int i = 0; i < 3; ++i) startStop();
  EXPECT_EQ(Since(mark), Strings{});
  // Counted by the host itself, so this holds independently of the logging hook.
  EXPECT_EQ(sim_host::KeyEventCount(), 0);
  EXPECT_EQ(sim_host::TrapCount(), 0);
}

TEST(VelSoundRecords, GaugeHeader) {
  Panel panel = Load();
  ASSERT_NE(panel.gauge, nullptr);
  AnyGaugeHeader* gauge = panel.gauge;
  EXPECT_EQ(gauge->headerVersion, 700u);
  EXPECT_STREQ(gauge->gaugeName, "Vel-Sound");
  EXPECT_EQ(gauge->defaultWidth, 20u);
  EXPECT_NE(gauge->gaugeCallback, nullptr);
  // The seven routine words are filled by a macro in the header record; only their presence is
  // checked, not which routine is where.
  for (int word = 3; word <= 9; ++word) EXPECT_NE(WordAt(gauge, word), 0u) << "routine word " << word;
  // The thirteen skipped words are the version, name, element list, seven routines, width, mouse
  // areas and callback, which are the fields the record sets.
  ExpectZeroExcept(gauge, 30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 20, 21}, "header");
  EXPECT_EQ(gauge->elementList[1], nullptr) << "one root";
}

TEST(VelSoundRecords, ElementChain) {
  Panel panel = Load();
  ASSERT_NE(panel.gauge, nullptr);
  struct Layer {
    uint32_t kind;
    uint32_t imageId;
    uint32_t imageFlags;
  };
  // Bottom layer first, each the only child of the one before it.
  const Layer layers[] = {
      {StaticImage, 4352, 0x3},
      {Icon, 4353, 0x3},
      {Icon, 4354, 0x40000003},
  };
  ASSERT_EQ(sim_host::LayerCount(panel.gauge), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("layer " + std::to_string(i + 1));
    // Layers are numbered from 1 here, while the table above is indexed from 0.
    ElementRecord* element = sim_host::Layer(panel.gauge, i + 1);
    EXPECT_EQ(element->elementKind, layers[i].kind);
    EXPECT_EQ(element->imageId, layers[i].imageId);
    EXPECT_EQ(element->imageFlags, layers[i].imageFlags);
    EXPECT_EQ(element->positionX, 0);
    EXPECT_EQ(element->positionY, 0);
    EXPECT_EQ(element->ownerGauge, panel.gauge);
    EXPECT_EQ(element->failureList, nullptr);
    // The top layer has no child list at all, so reading its second entry would go through a null
    // pointer. That case is checked after the loop.
    if (i < 2) {
      EXPECT_EQ(element->childList[1], nullptr) << "one child";
    }
    if (element->elementKind == StaticImage) {
      ExpectZeroExcept(element, 24, {0, 1, 8, 10, 12}, "background");
    } else {
      // The kind was compared with the table above, so an element that is not the static
      // background is taken to be an icon.
      auto* icon = reinterpret_cast<AnyIcon*>(element);
      EXPECT_EQ(icon->sourceVariable.variableId, 0u);
      EXPECT_EQ(icon->iconOption, 0u);
      EXPECT_EQ(icon->imageCount, 1u);
      EXPECT_EQ(icon->valueCallback, nullptr);
      ExpectZeroExcept(element, 34, {0, 1, 8, 10, 12, 18, 19, 28}, "icon");
    }
  }
  EXPECT_EQ(sim_host::Layer(panel.gauge, 3)->childList, nullptr);
}

TEST(VelSoundRecords, MouseAreasAndClick) {
  Panel panel = LoadAndInstall();
  ASSERT_NE(panel.gauge, nullptr);
  struct Area {
    uint32_t kind;
    int32_t x, y, width, height, cursor;
    uint32_t mouseFlags;
    bool callback;
  };
  // The begin, end and list-end entries come from macros; their cursor is -1 and they have no
  // callback. Only the second entry can be clicked.
  const Area areas[] = {
      {ParentBegin, 0, 0, 0, 0, -1, 0, false},
      {ChildArea, 0, 0, 43, 73, 1, 0x20000000, true},
      {ParentEnd, 0, 0, 0, 0, -1, 0, false},
      {ListEnd, 0, 0, 0, 0, -1, 0, false},
  };
  const MouseArea* list = panel.gauge->mouseAreas;
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("area " + std::to_string(i));
    EXPECT_EQ(list[i].areaKind, areas[i].kind);
    EXPECT_EQ(list[i].areaX, areas[i].x);
    EXPECT_EQ(list[i].areaY, areas[i].y);
    EXPECT_EQ(list[i].areaWidth, areas[i].width);
    EXPECT_EQ(list[i].areaHeight, areas[i].height);
    EXPECT_EQ(list[i].cursor, areas[i].cursor);
    EXPECT_EQ(list[i].mouseFlags, areas[i].mouseFlags);
    EXPECT_EQ(list[i].mouseCallback != nullptr, areas[i].callback);
    EXPECT_EQ(list[i].helpId, 0u);
    EXPECT_EQ(list[i].eventId, 0u);
    EXPECT_EQ(list[i].areaData, 0u);
  }

  // The click does nothing, not even to an armed trigger's next cycle.
  CycleWith(panel.gauge, 0, 1);
  // The cycle before this armed trigger 1, and the mark leaves its look-ups and startup event out
  // of the result.
  Mark mark = Now();
  EXPECT_EQ(sim_host::Click(panel.gauge, 0, 0), 0);
  // The area is 43 by 73 from 0, so 42, 72 is its last point and x = 43 is the first column
  // outside.
  EXPECT_EQ(sim_host::Click(panel.gauge, 42, 72), 0);
  EXPECT_EQ(sim_host::Click(panel.gauge, 43, 0), -1) << "outside the area";
  EXPECT_EQ(Since(mark), Strings{});
  // The play shows that the clicks neither disarmed trigger 1 nor used up its turn.
  EXPECT_EQ(CycleWith(panel.gauge, 0, 1), Join(Lookups(), {"play 1", "key 65927"}));
}

// --- install, cycles and kill --------------------------------------------------------

TEST(VelSound, InstallLoadsTheEightSoundsInOrder) {
  Panel panel = Load();
  ASSERT_NE(panel.gauge, nullptr);
  Mark mark = Now();
  // Sent alone rather than through Install, so that the loads can be tied to this service and not
  // to the one that follows.
  sim_host::SendService(panel.gauge, PreInstall);
  EXPECT_EQ(Since(mark), (Strings{"load 1", "load 2", "load 3", "load 4", "load 5", "load 6", "load 7", "load 8"}));
  mark = Now();
  sim_host::SendService(panel.gauge, PostInstall);
  EXPECT_EQ(Since(mark), Strings{});
}

TEST(VelSound, FirstUpdateFiresTheStartupEventAfterTheLookups) {
  Panel panel = LoadAndInstall();
  ASSERT_NE(panel.gauge, nullptr);
  Mark mark = Now();
  sim_host::Cycle(panel.gauge);  // every variable 0
  // The startup event does not depend on any trigger: it goes out though all eight values are 0.
  EXPECT_EQ(Since(mark), Join(Lookups(), {"key 65927"}));
  // One look-up per variable also shows that drawing the layers does not ask for these variables
  // again.
  for (uint32_t id : kVariableIds) EXPECT_EQ(sim_host::LookupCount(id), 1) << id;

  mark = Now();
  sim_host::Cycle(panel.gauge);
  EXPECT_EQ(Since(mark), Lookups()) << "once per module load";
  EXPECT_EQ(sim_host::TrapCount(), 0);
}

TEST(VelSound, FirstUpdateArmsButDoesNotFire) {
  Panel panel = LoadAndInstall();
  ASSERT_NE(panel.gauge, nullptr);
  SetAll(1);
  Mark mark = Now();
  sim_host::Cycle(panel.gauge);
  // The one key event is the startup one, which has the same id as the first pair's. Without a
  // play beside it, it cannot be trigger 1 firing.
  EXPECT_EQ(Since(mark), Join(Lookups(), {"key 65927"}));
}

// What a cycle of one trigger shows, apart from its look-ups.
enum Outcome { Quiet, Fires };

// The two lists must be equally long, as the test walks values and uses the same index in expect.
struct Sequence {
  const char* name;
  std::vector<double> values;   // one per cycle
  std::vector<Outcome> expect;  // one per cycle
};

TEST(VelSound, ArmThenFireSequencesOfEveryTrigger) {
  // In the last sequence the 7 arms in cycle 3 and the 0 after it does not disarm, so the first
  // -3, in cycle 5, fires at once.
  const Sequence sequences[] = {
      {"set three cycles", {1, 1, 1}, {Quiet, Fires, Fires}},
      {"set, clear, set", {1, 0, 0, 0, 1}, {Quiet, Quiet, Quiet, Quiet, Fires}},
      {"set only once", {1, 0, 0, 0}, {Quiet, Quiet, Quiet, Quiet}},
      {"set later, cleared, set again", {0, 0, 7, 0, -3, -3, 0}, {Quiet, Quiet, Quiet, Quiet, Fires, Fires, Quiet}},
  };
  for (const Sequence& sequence : sequences) {
    for (int trigger = 0; trigger < 8; ++trigger) {
      SCOPED_TRACE(std::string(sequence.name) + ", trigger " + std::to_string(trigger + 1));
      // A new module for every trigger and sequence: armed and the first-update flag would
      // otherwise carry over and change the first cycle.
      Panel panel = LoadAndInstall();
      ASSERT_NE(panel.gauge, nullptr);
      for (size_t cycle = 0; cycle < sequence.values.size(); ++cycle) {
        Strings expect = Lookups();
        // Placed after the look-ups and before anything a trigger does, the same order as in the
        // pre-update.
        if (cycle == 0) expect.push_back("key 65927");
        if (sequence.expect[cycle] == Fires) {
          expect.push_back("play " + std::to_string(trigger + 1));
          expect.push_back("key " + std::to_string(kKeyEvents[trigger]));
        }
        EXPECT_EQ(CycleWith(panel.gauge, trigger, sequence.values[cycle]), expect) << "cycle " << cycle + 1;
      }
    }
  }
}

// Truncation toward zero decides whether a value sets a trigger; values that
// fit no 32-bit integer become INT32_MIN and so count as set.
TEST(VelSound, ValuesAreTruncatedTowardZero) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    bool sets;
  };
  // The fractions on both sides of 0 become 0 and never arm, while -2147483648 is the lowest value
  // that fits and counts as set in its own right.
  const Case cases[] = {
      {0.0, false},  {-0.0, false},      {0.7, false},          {-0.7, false},      {0.999999, false},
      {1.0, true},   {-1.0, true},       {2.5, true},           {-2147483648.0, true},
      {std::nan(""), true}, {inf, true}, {-inf, true},          {1e10, true},
      {4294967296.0, true},  // 2^32: a conversion through the low 32 bits would give 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    Panel panel = LoadAndInstall();
    ASSERT_NE(panel.gauge, nullptr);
    Strings quiet = Lookups();
    Strings fires = Join(Lookups(), {"play 5", "key 65939"});
    // The first cycle looks the same for both kinds of value, since arming is silent. Only the
    // second cycle tells them apart.
    EXPECT_EQ(CycleWith(panel.gauge, 4, c.value), Join(Lookups(), {"key 65927"}));
    EXPECT_EQ(CycleWith(panel.gauge, 4, c.value), c.sets ? fires : quiet);
    EXPECT_EQ(CycleWith(panel.gauge, 4, c.value), c.sets ? fires : quiet);
  }
}

TEST(VelSound, AllTriggersInOneCycleActInOrderAfterAllLookups) {
  Panel panel = LoadAndInstall();
  ASSERT_NE(panel.gauge, nullptr);
  SetAll(1);
  sim_host::Cycle(panel.gauge);  // arms all
  Mark mark = Now();
  sim_host::Cycle(panel.gauge);
  // Each sound comes directly before its own key event, and a pair's event is sent twice when both
  // its triggers are set.
  EXPECT_EQ(Since(mark), Join(Lookups(), {"play 1", "key 65927", "play 2", "key 65927",  //
                                          "play 3", "key 65933", "play 4", "key 65933",  //
                                          "play 5", "key 65939", "play 6", "key 65939",  //
                                          "play 7", "key 65945", "play 8", "key 65945"}));
}

// The simulator clearing a variable in answer to a key event does not reach
// the other triggers of the same cycle: all values were read beforehand.
TEST(VelSound, KeyEventCannotChangeAValueWithinTheCycle) {
  Panel panel = LoadAndInstall();
  ASSERT_NE(panel.gauge, nullptr);
  SetAll(1);
  sim_host::Cycle(panel.gauge);  // arms all
  // Still logs through LogKeyEvent, so the timeline stays complete. Trigger 1 sends 65927 just
  // before trigger 2 has its turn, which makes 399 the variable where a late read would show.
  sim_host::SetKeyEventHook([](uint32_t id, uint32_t value) {
    LogKeyEvent(id, value);
    if (id == 65927) sim_host::SetVariable(399, 0);  // trigger 2's variable
  });
  Mark mark = Now();
  sim_host::Cycle(panel.gauge);
  EXPECT_EQ(Since(mark), Join(Lookups(), {"play 1", "key 65927", "play 2", "key 65927",  //
                                          "play 3", "key 65933", "play 4", "key 65933",  //
                                          "play 5", "key 65939", "play 6", "key 65939",  //
                                          "play 7", "key 65945", "play 8", "key 65945"}));
  mark = Now();
  sim_host::Cycle(panel.gauge);  // now trigger 2 reads 0
  // The 0 written during the last cycle is seen now, so trigger 2 is skipped and 65927 is sent
  // once, by trigger 1.
  EXPECT_EQ(Since(mark), Join(Lookups(), {"play 1", "key 65927",                         //
                                          "play 3", "key 65933", "play 4", "key 65933",  //
                                          "play 5", "key 65939", "play 6", "key 65939",  //
                                          "play 7", "key 65945", "play 8", "key 65945"}));
}

TEST(VelSound, ReinstallKeepsArmedTriggersAndTheStartupEventDone) {
  Panel panel = LoadAndInstall();
  ASSERT_NE(panel.gauge, nullptr);
  CycleWith(panel.gauge, 2, 1);  // arms trigger 3, fires 65927

  Mark mark = Now();
  sim_host::Remove(panel.gauge);
  sim_host::Install(panel.gauge);
  // The kill must free all eight before the install loads them again; a load that came first would
  // replace handles not yet freed.
  EXPECT_EQ(Since(mark), (Strings{"free 1", "free 2", "free 3", "free 4", "free 5", "free 6", "free 7", "free 8",
                                  "load 1", "load 2", "load 3", "load 4", "load 5", "load 6", "load 7", "load 8"}));

  // Firing in the first cycle after the reinstall shows that trigger 3 stayed armed, and the
  // missing startup event shows that its flag stayed set.
  EXPECT_EQ(CycleWith(panel.gauge, 2, 1), Join(Lookups(), {"play 3", "key 65933"}));
  EXPECT_EQ(CycleWith(panel.gauge, 3, 1), Lookups()) << "trigger 4 only arms";
}

TEST(VelSound, KillFreesEverySlotInOrderLoadedOrNot) {
  Panel panel = Load();
  ASSERT_NE(panel.gauge, nullptr);
  // Sounds 3 and 7 fail to load. The results must be set before the install, which is when they
  // are used.
  sound_stand_in::SetLoadResult(kPaths[2], 0);
  sound_stand_in::SetLoadResult(kPaths[6], 0);
  sim_host::Install(panel.gauge);
  SoundHandle handles[8];
  // Load emptied the sound log, so calls 0 to 7 are the loads of this install in slot order.
  for (int i = 0; i < 8; ++i) handles[i] = sound_stand_in::CallAt(i).handle;

  Mark mark = Now();
  sim_host::Remove(panel.gauge);
  EXPECT_EQ(Since(mark), (Strings{"free 1", "free 2", "free 3", "free 4", "free 5", "free 6", "free 7", "free 8"}));
  // Each free must be given the handle its own slot got at load, the two failed slots included.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sound_stand_in::CallAt(mark.soundCalls + i).handle, handles[i]) << i;
}

TEST(VelSound, WithoutSoundFilesTheKeyEventsStillFire) {
  Panel panel = Load();
  ASSERT_NE(panel.gauge, nullptr);
  for (const char* path : kPaths) sound_stand_in::SetLoadResult(path, 0);
  sim_host::Install(panel.gauge);
  SetAll(1);
  sim_host::Cycle(panel.gauge);  // arms
  for (int cycle = 0; cycle < 3; ++cycle) {
    Mark mark = Now();
    sim_host::Cycle(panel.gauge);
    // A slot that never loaded gets no play call and no new load attempt, so only the key events
    // are left.
    EXPECT_EQ(Since(mark), Join(Lookups(), {"key 65927", "key 65927", "key 65933", "key 65933",  //
                                            "key 65939", "key 65939", "key 65945", "key 65945"}));
  }
  // The eight loads are those of the one install; three firing cycles have added none.
  EXPECT_EQ(sound_stand_in::CountOf(sound_stand_in::Op::Load, nullptr), 8) << "no load until the next install";

  // The files are there at the next install.
  for (const char* path : kPaths) sound_stand_in::SetLoadResult(path, 1);
  sim_host::Remove(panel.gauge);
  sim_host::Install(panel.gauge);
  // Trigger 8 was armed before the reinstall, so its sound plays in the first cycle after it.
  EXPECT_EQ(CycleWith(panel.gauge, 7, 1), Join(Lookups(), {"play 8", "key 65945"}));
}

// A failed play reloads the slot once; only a reload giving exactly 1 is
// played again, and a reload giving 0 silences the slot until next install.
TEST(VelSound, FailedPlayReloadsAndRetriesOnce) {
  struct Case {
    const char* name;
    // What the load at install returns; reload is what later loads return, and play is what every
    // play returns, the retry included.
    int32_t installLoad;
    int32_t play;
    int32_t reload;
    Strings firstFire;
    Strings secondFire;
  };
  // With play at 0 the retry fails as well and is not followed by a third attempt. A reload giving
  // 2 is not retried, yet the slot counts as loaded, so the next firing tries to play it again.
  const Case cases[] = {
      {"plays", 1, 1, 1, {"play 6", "key 65939"}, {"play 6", "key 65939"}},
      {"any nonzero load counts", 2, 1, 1, {"play 6", "key 65939"}, {"play 6", "key 65939"}},
      {"reload succeeds", 1, 0, 1, {"play 6", "load 6", "play 6", "key 65939"}, {"play 6", "load 6", "play 6", "key 65939"}},
      {"reload fails", 1, 0, 0, {"play 6", "load 6", "key 65939"}, {"key 65939"}},
      {"reload gives 2", 1, 0, 2, {"play 6", "load 6", "key 65939"}, {"play 6", "load 6", "key 65939"}},
      {"load failed", 0, 1, 1, {"key 65939"}, {"key 65939"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel panel = Load();
    ASSERT_NE(panel.gauge, nullptr);
    sound_stand_in::SetLoadResult(kPaths[5], c.installLoad);
    sim_host::Install(panel.gauge);
    // Set only after the install, which would otherwise already use the reload result.
    sound_stand_in::SetLoadResult(kPaths[5], c.reload);
    sound_stand_in::SetPlayResult(kPaths[5], c.play);
    // Arms trigger 6, so that the two cycles below are its first and second firing.
    CycleWith(panel.gauge, 5, 1);
    EXPECT_EQ(CycleWith(panel.gauge, 5, 1), Join(Lookups(), c.firstFire));
    // Shows what the first firing left in the slot: after a reload that gave 0, only the key event
    // remains.
    EXPECT_EQ(CycleWith(panel.gauge, 5, 1), Join(Lookups(), c.secondFire));
  }
}

TEST(VelSound, OtherServiceCodesChangeNothing) {
  Panel panel = LoadAndInstall();
  ASSERT_NE(panel.gauge, nullptr);
  SetAll(1);
  sim_host::Cycle(panel.gauge);  // arms all
  Mark mark = Now();
  // The codes 2, 6 and 12 are left out of the run from 0 to 14, as the callback acts on those
  // three. The two large values stand for codes beyond the host's range.
  for (uint32_t code : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 10u, 11u, 13u, 14u, 100u, 0xFFFFFFFFu})
    sim_host::SendService(panel.gauge, code);
  EXPECT_EQ(Since(mark), Strings{});
  EXPECT_EQ(sim_host::TrapCount(), 0);

  // Still armed, still loaded.
  EXPECT_EQ(CycleWith(panel.gauge, 0, 1), Join(Lookups(), {"play 1", "key 65927"}));
}

}  // namespace
