// The live strip's entries, keys and clicks against a fake owner: what gets
// set, what is refused, and which keys the window must act on.
#include "host/pictures/live_strip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Owner {
  std::vector<std::pair<uint32_t, double>> variables;
  std::vector<std::pair<uint32_t, double>> sets;
  int snapshots = 0;
};

Owner* OwnerOf(void* context) { return static_cast<Owner*>(context); }
int VariableCount(void* c) { return int(OwnerOf(c)->variables.size()); }
void VariableAt(void* c, int i, uint32_t* id, double* value) {
  *id = OwnerOf(c)->variables[size_t(i)].first;
  *value = OwnerOf(c)->variables[size_t(i)].second;
}
void SetVariable(void* c, uint32_t id, double value) { OwnerOf(c)->sets.push_back({id, value}); }
int EventCount(void*) { return 0; }
void EventAt(void*, int, char* text, int) { text[0] = '\0'; }
void Overlay(void*, raster::Surface*) {}
bool Snapshot(void* c, char* text, int size) {
  OwnerOf(c)->snapshots += 1;
  std::snprintf(text, size_t(size), "live_1.png");
  return true;
}
void RunState(void*, bool) {}
constexpr live_strip::Hooks kHooks = {VariableCount, VariableAt, SetVariable, EventCount, EventAt, Overlay, Snapshot,
                                      RunState};
constexpr int kLeft = 720;

live_strip::Action Type(live_strip::Strip* strip, const char* keys) {
  live_strip::Action last = live_strip::Action::None;
  for (const char* k = keys; *k != '\0'; ++k) last = live_strip::Key(strip, *k);
  return last;
}

// A typed entry sets one variable only when it reads as ID VALUE.
TEST(LiveStrip, EntriesSetOnlyWellFormedValues) {
  struct Case {
    const char* keys;
    bool set;
    uint32_t id;
    double value;
    bool stillOpen;  // a refused entry stays for the user to fix
  } cases[] = {
      {"v769 1\r", true, 769, 1, false},
      {"v0x301 0.25\r", true, 769, 0.25, false},
      {"v  5   -12.5e1 \r", true, 5, -125, false},
      {"v7699\b 2\r", true, 769, 2, false},     // backspace
      {"v\b\b769 1\r", true, 769, 1, false},    // backspace on an empty entry
      {"v769 1q;!\r", true, 769, 1, false},      // characters no number has are not taken
      {"v769\r", false, 0, 0, true},            // no value
      {"v769 1x\r", false, 0, 0, true},
      {"v769 1e999\r", false, 0, 0, true},      // infinite
      {"v4294967296 1\r", false, 0, 0, true},
      {"v 1\r", false, 0, 0, true},             // no id
      {"v769 1\x1b\r", false, 0, 0, false},     // cancelled before Enter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Owner owner;
    live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
    Type(&strip, c.keys);
    ASSERT_EQ(owner.sets.size(), c.set ? 1u : 0u);
    EXPECT_EQ(strip.editing, c.stillOpen);
    if (c.set) {
      EXPECT_EQ(owner.sets[0].first, c.id);
      EXPECT_DOUBLE_EQ(owner.sets[0].second, c.value);
    }
    if (c.stillOpen) {
      EXPECT_NE(std::strstr(strip.status, "not ID VALUE"), nullptr);
    }
  }
}

// Keys act only outside an entry: inside one, space and N are text.
TEST(LiveStrip, KeysPauseStepOverlayAndSnapshotOutsideAnEntry) {
  Owner owner;
  live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
  EXPECT_EQ(Type(&strip, " "), live_strip::Action::Redraw);
  EXPECT_TRUE(strip.paused);
  Type(&strip, " ");
  EXPECT_FALSE(strip.paused);
  EXPECT_EQ(Type(&strip, "n"), live_strip::Action::Step);
  EXPECT_TRUE(strip.paused);  // a step holds the run
  Type(&strip, "o");
  EXPECT_TRUE(strip.overlay);
  Type(&strip, "s");
  EXPECT_EQ(owner.snapshots, 1);
  EXPECT_NE(std::strstr(strip.status, "live_1.png"), nullptr);
  EXPECT_EQ(Type(&strip, "q"), live_strip::Action::None);

  Type(&strip, "v1 n s o ");
  EXPECT_TRUE(strip.editing);
  EXPECT_TRUE(strip.paused);
  EXPECT_TRUE(strip.overlay);
  EXPECT_EQ(owner.snapshots, 1);
}

// A click on a 0/1 value's box flips it; elsewhere on a row it opens an
// entry for that row's variable; off the rows it does nothing.
TEST(LiveStrip, ClicksOnRowsToggleOrOpenAnEntry) {
  Owner owner;
  owner.variables = {{769, 0}, {751, 1}, {557, 3600.5}};
  live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
  auto rowY = [](int row) { return live_strip::kVariableTop + row * live_strip::kRowHeight + 5; };
  int box = kLeft + live_strip::kToggleLeft + 5;

  live_strip::Click(&strip, box, rowY(0));
  live_strip::Click(&strip, box, rowY(1));
  live_strip::Click(&strip, box, rowY(2));  // not 0/1: an entry, no toggle
  ASSERT_EQ(owner.sets.size(), 2u);
  EXPECT_EQ(owner.sets[0], std::make_pair(uint32_t(769), 1.0));
  EXPECT_EQ(owner.sets[1], std::make_pair(uint32_t(751), 0.0));
  EXPECT_TRUE(strip.editing);
  Type(&strip, "43200\r");
  ASSERT_EQ(owner.sets.size(), 3u);
  EXPECT_EQ(owner.sets[2], std::make_pair(uint32_t(557), 43200.0));

  EXPECT_EQ(live_strip::Click(&strip, box, rowY(3)), live_strip::Action::None);
  EXPECT_EQ(live_strip::Click(&strip, box, live_strip::kVariableTop - 4), live_strip::Action::None);
  EXPECT_FALSE(strip.editing);
}

}  // namespace
