// The live strip's entries, keys and clicks against a fake owner: what gets
// set, what is refused, and which keys the window must act on.
#include "host/panel_host/live/live_strip.h"

#include "host/common/path_parts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Variable {
  uint32_t id;
  double value;
  bool flag;
  bool held;
};

struct Owner {
  std::vector<Variable> variables;
  std::vector<std::pair<uint32_t, double>> sets;
  std::vector<std::pair<uint32_t, bool>> holds;
  std::vector<std::pair<int, double>> tanks;
  std::vector<live_strip::EditKey> editKeys;
  std::vector<std::string> events;
  std::vector<int> windowKeys;  // Shift+N's N; 0 for F
  int snapshots = 0;
  std::string snapshotPath = "live_1.png";
  bool unwritten = false;  // moved gauges not written: Q asks first
  bool asked = false;
  bool server = true;
  bool edit = false;
  int cycle = 12;
};

Owner* OwnerOf(void* context) { return static_cast<Owner*>(context); }
int VariableCount(void* c) { return int(OwnerOf(c)->variables.size()); }
void VariableAt(void* c, int i, live_strip::VariableRow* row) {
  const Variable& v = OwnerOf(c)->variables[size_t(i)];
  *row = {v.id, v.value, "name", "", v.flag, v.held};
}
void SetVariable(void* c, uint32_t id, double value) { OwnerOf(c)->sets.push_back({id, value}); }
void HoldVariable(void* c, uint32_t id, bool hold) { OwnerOf(c)->holds.push_back({id, hold}); }
int EventCount(void* c) { return int(OwnerOf(c)->events.size()); }
void EventAt(void* c, int i, char* text, int size) {
  std::snprintf(text, size_t(size), "%s", OwnerOf(c)->events[size_t(i)].c_str());
}
void Overlay(void*, raster::Surface*) {}
bool Snapshot(void* c, char* text, int size) {
  OwnerOf(c)->snapshots += 1;
  path_parts::Shortened(OwnerOf(c)->snapshotPath.c_str(), text, size_t(size));  // as the window's owner does
  return true;
}
void RunState(void*, bool) {}
bool Quit(void* c, char* status, int size) {
  Owner* owner = OwnerOf(c);
  if (!owner->unwritten || owner->asked) return true;
  owner->asked = true;
  std::snprintf(status, size_t(size), "1 moved gauge not written");
  return false;
}
int CycleNow(void* c) { return OwnerOf(c)->cycle; }
int OffsetCount(void* c) { return OwnerOf(c)->server ? 2 : -1; }
void OffsetAt(void*, int i, char* text, int size) { std::snprintf(text, size_t(size), "offset %d", i); }
int TankCount(void*) { return 2; }
void TankAt(void*, int i, char* text, int size) { std::snprintf(text, size_t(size), "tank %d", i + 1); }
void SetTank(void* c, int i, double percent) { OwnerOf(c)->tanks.push_back({i, percent}); }
void EditMode(void* c, bool on) { OwnerOf(c)->edit = on; }
void EditPress(void*, int, int) {}
void EditDrag(void*, int, int, bool) {}
void EditRelease(void*) {}
bool EditKeyHook(void* c, live_strip::EditKey key, char* status, int size) {
  OwnerOf(c)->editKeys.push_back(key);
  std::snprintf(status, size_t(size), "done");
  return true;
}
void Title(void*, char* text, int size) { std::snprintf(text, size_t(size), "title"); }
void PaneShown(void*, bool) {}
void ToggleWindow(void* c, int number, char* status, int size) {
  OwnerOf(c)->windowKeys.push_back(number);
  std::snprintf(status, size_t(size), "opened %d", number);
}
void NextWindow(void* c, char* status, int size) {
  OwnerOf(c)->windowKeys.push_back(0);
  std::snprintf(status, size_t(size), "next");
}
constexpr live_strip::Hooks kHooks = {
    .variableCount = VariableCount,
    .variableAt = VariableAt,
    .setVariable = SetVariable,
    .holdVariable = HoldVariable,
    .eventCount = EventCount,
    .eventAt = EventAt,
    .overlay = Overlay,
    .snapshot = Snapshot,
    .runState = RunState,
    .cycle = CycleNow,
    .offsetCount = OffsetCount,
    .offsetAt = OffsetAt,
    .tankCount = TankCount,
    .tankAt = TankAt,
    .setTank = SetTank,
    .editMode = EditMode,
    .editPress = EditPress,
    .editDrag = EditDrag,
    .editRelease = EditRelease,
    .editKey = EditKeyHook,
    .title = Title,
    .paneShown = PaneShown,
    .notice = nullptr,
    .toggleWindow = ToggleWindow,
    .nextWindow = NextWindow,
    .quit = Quit,
};
constexpr int kLeft = 720;

bool EntryOpen(const live_strip::Strip& strip) { return strip.entry != live_strip::Entry::None; }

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
    bool stillOpen;  // a refused entry stays for the user to fix, and says why
    const char* why;
  } cases[] = {
      {"v769 1\r", true, 769, 1, false, nullptr},
      {"v0x301 0.25\r", true, 769, 0.25, false, nullptr},
      {"v0100 0100\r", true, 100, 100, false, nullptr},  // a leading zero is no octal
      {"v09 1\r", true, 9, 1, false, nullptr},
      {"v  5   -12.5e1 \r", true, 5, -125, false, nullptr},
      {"v7699\b 2\r", true, 769, 2, false, nullptr},     // backspace
      {"v\b\b769 1\r", true, 769, 1, false, nullptr},    // backspace on an empty entry
      {"v769 1q;!\r", true, 769, 1, false, nullptr},      // characters no number has are not taken
      {"v769 1q", false, 0, 0, true, "'q' does not belong in an entry"},  // ... and say so
      {"v769 1\x01", false, 0, 0, true, "that key does not belong in an entry"},
      // A digit past the entry's room is a full entry, not a character that does not belong.
      {"v769 123456789012345678901234567890123456789012345", false, 0, 0, true,
       "the entry is full: 47 characters at most"},
      {"v769\r", false, 0, 0, true, "no value"},
      {"v769 1x\r", false, 0, 0, true, "text after the value"},
      {"v769 1e999\r", false, 0, 0, true, "not a finite number"},
      {"v4294967296 1\r", false, 0, 0, true, "past 0xFFFFFFFF"},
      {"v 1\r", false, 0, 0, true, "no value"},             // no id: the 1 is the id
      {"v0x 1\r", false, 0, 0, true, "the id is not a number"},
      {"v\r", false, 0, 0, true, "empty"},
      {"v769 1\x1b\r", false, 0, 0, false, nullptr},     // cancelled before Enter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Owner owner;
    live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
    Type(&strip, c.keys);
    ASSERT_EQ(owner.sets.size(), c.set ? 1u : 0u);
    EXPECT_EQ(EntryOpen(strip), c.stillOpen);
    if (c.set) {
      EXPECT_EQ(owner.sets[0].first, c.id);
      EXPECT_DOUBLE_EQ(owner.sets[0].second, c.value);
    }
    if (c.why != nullptr) {
      EXPECT_NE(std::strstr(strip.status, c.why), nullptr) << strip.status;
    }
  }
}

// Keys act only outside an entry: inside one, space and N are text.
// A snapshot's path too long for the status line is cut in its middle:
// "wrote", its start and its file name still show; and Q (or the close)
// with moved gauges not written asks once, then quits.
TEST(LiveStrip, ALongSnapshotPathIsCutInItsMiddleAndQuitAsksFirst) {
  Owner owner;
  owner.snapshotPath = "Z:/" + std::string(200, 'd') + "/build/cross/live/session_1/live_1.png";
  live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
  Type(&strip, "s");
  std::string status = strip.status;
  EXPECT_EQ(status.rfind("wrote Z:/ddd", 0), 0u) << status;
  EXPECT_NE(status.find("..."), std::string::npos) << status;
  EXPECT_EQ(status.substr(status.size() - 10), "live_1.png") << status;
  EXPECT_EQ(status.size(), sizeof strip.status - 1);

  owner.unwritten = true;
  EXPECT_EQ(Type(&strip, "q"), live_strip::Action::Redraw);
  EXPECT_STREQ(strip.status, "1 moved gauge not written");
  EXPECT_EQ(live_strip::Close(&strip), live_strip::Action::Quit);
}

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
  EXPECT_EQ(Type(&strip, "q"), live_strip::Action::Quit);
  EXPECT_EQ(Type(&strip, "\x1b"), live_strip::Action::Quit);
  EXPECT_EQ(Type(&strip, "z"), live_strip::Action::Zoom);

  Type(&strip, "v1 n s o ");
  EXPECT_TRUE(EntryOpen(strip));
  EXPECT_EQ(Type(&strip, "\x1b"), live_strip::Action::Redraw);  // Escape in an entry closes it, no more
  EXPECT_FALSE(EntryOpen(strip));
  Type(&strip, "v1 n s o ");
  EXPECT_TRUE(strip.paused);
  EXPECT_TRUE(strip.overlay);
  EXPECT_EQ(owner.snapshots, 1);
}

// A click on a flag's box flips it; elsewhere on a row it opens an entry
// for that row's variable; off the rows it does nothing.
TEST(LiveStrip, ClicksOnRowsToggleOrOpenAnEntry) {
  Owner owner;
  owner.variables = {{769, 0, true, false}, {364, 1, true, false}, {557, 3600.5, false, false}, {751, 1, false, false}};
  live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
  auto rowY = [](int row) { return live_strip::kVariableTop + row * live_strip::kRowHeight + 5; };
  int box = kLeft + live_strip::kToggleLeft + 5;

  live_strip::Click(&strip, box, rowY(0));
  live_strip::Click(&strip, box, rowY(1));
  live_strip::Click(&strip, box, rowY(3));  // 1, but no flag: an entry, no toggle
  live_strip::Click(&strip, box, rowY(2));  // not a flag: an entry for it instead
  ASSERT_EQ(owner.sets.size(), 2u);
  EXPECT_EQ(owner.sets[0], std::make_pair(uint32_t(769), 1.0));
  EXPECT_EQ(owner.sets[1], std::make_pair(uint32_t(364), 0.0));
  EXPECT_TRUE(EntryOpen(strip));
  Type(&strip, "43200\r");
  ASSERT_EQ(owner.sets.size(), 3u);
  EXPECT_EQ(owner.sets[2], std::make_pair(uint32_t(557), 43200.0));

  EXPECT_EQ(live_strip::Click(&strip, box, rowY(4)), live_strip::Action::None);
  EXPECT_EQ(live_strip::Click(&strip, box, live_strip::kVariableTop - 4), live_strip::Action::None);
  EXPECT_FALSE(EntryOpen(strip));
}

// Holding: a row's hold box, or H in an entry that names the variable.
TEST(LiveStrip, HoldsAndReleasesVariables) {
  Owner owner;
  owner.variables = {{769, 0, true, false}, {557, 3600.5, false, true}};
  live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
  auto rowY = [](int row) { return live_strip::kVariableTop + row * live_strip::kRowHeight + 5; };
  int hold = kLeft + live_strip::kHoldLeft + 5;
  live_strip::Click(&strip, hold, rowY(0));
  live_strip::Click(&strip, hold, rowY(1));
  Type(&strip, "v557h");   // held: H releases it
  Type(&strip, "v600 h");  // not read yet: held all the same
  Type(&strip, "v0100h");  // decimal, as an entry's id is
  Type(&strip, "vh");      // no id: refused, the entry stays
  std::vector<std::pair<uint32_t, bool>> expected = {{769, true}, {557, false}, {557, false}, {600, true},
                                                     {100, true}};
  EXPECT_EQ(owner.holds, expected);
  EXPECT_TRUE(EntryOpen(strip));
  EXPECT_TRUE(owner.sets.empty());

  // The first row held: H in an entry finds it and releases it.
  Owner first;
  first.variables = {{557, 1, false, true}};
  live_strip::Strip firstStrip = live_strip::Make(&kHooks, &first, kLeft, 720);
  Type(&firstStrip, "v557h");
  EXPECT_EQ(first.holds, (std::vector<std::pair<uint32_t, bool>>{{557, false}}));
}

// The panes: tabs and keys choose; the offsets pane's tank rows take a level
// from 0 to 100 %; the event list pauses (newer lines wait) and scrolls.
TEST(LiveStrip, PanesTanksAndTheEventList) {
  Owner owner;
  live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
  live_strip::Click(&strip, kLeft + 8 + live_strip::kTabWidth + 10, live_strip::kPaneTop + 5);
  EXPECT_EQ(strip.pane, live_strip::Pane::Offsets);
  int tank2 = live_strip::kPaneRowsTop - 2 + live_strip::kPaneRowHeight + 5;
  live_strip::Click(&strip, kLeft + 20, tank2);
  Type(&strip, "101\r");
  EXPECT_NE(std::strstr(strip.status, "0 to 100"), nullptr);
  Type(&strip, "\b\b\b62.5\r");
  std::vector<std::pair<int, double>> tanks = {{1, 62.5}};
  EXPECT_EQ(owner.tanks, tanks);
  owner.server = false;  // no server: no tank rows
  EXPECT_EQ(live_strip::Click(&strip, kLeft + 20, tank2), live_strip::Action::None);
  Type(&strip, "1");
  EXPECT_EQ(strip.pane, live_strip::Pane::Events);

  for (int i = 0; i < 40; ++i) owner.events.push_back("event " + std::to_string(i));
  Type(&strip, "p");
  EXPECT_TRUE(strip.eventsPaused);
  owner.events.push_back("event 40");
  owner.events[39] = "event 39, folded again";  // the paused list shows it as it was
  EXPECT_STREQ(strip.frozen[39], "event 39");
  EXPECT_EQ(live_strip::Scroll(&strip, 5), live_strip::Action::Redraw);
  EXPECT_EQ(strip.scroll, 5);
  EXPECT_EQ(live_strip::Scroll(&strip, 100), live_strip::Action::Redraw);
  EXPECT_EQ(strip.scroll, 39);  // the oldest at the top, no further
  EXPECT_EQ(live_strip::Scroll(&strip, 1), live_strip::Action::None);
  Type(&strip, "p");  // running again: from the newest
  EXPECT_FALSE(strip.eventsPaused);
  EXPECT_EQ(strip.scroll, 0);
}

// Tab and the arrows pick and move only in edit mode; W, Ctrl+Z and R
// always reach the owner; E says so to the owner.
TEST(LiveStrip, EditKeysReachTheOwnerInEditMode) {
  Owner owner;
  live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
  EXPECT_EQ(live_strip::Key(&strip, live_strip::kKeyLeft), live_strip::Action::None);
  EXPECT_EQ(live_strip::Key(&strip, 9), live_strip::Action::None);
  Type(&strip, "e");
  EXPECT_TRUE(owner.edit);
  live_strip::Key(&strip, 9);
  live_strip::Key(&strip, live_strip::kKeyBackTab);
  for (int k : {live_strip::kKeyLeft, live_strip::kKeyRight, live_strip::kKeyUp, live_strip::kKeyDown})
    live_strip::Key(&strip, k);
  Type(&strip, "w\x1ar");
  Type(&strip, "e");
  EXPECT_FALSE(owner.edit);
  Type(&strip, "w");
  using K = live_strip::EditKey;
  std::vector<K> expected = {K::Next, K::Previous, K::Left, K::Right, K::Up, K::Down, K::Write, K::Undo, K::Reload,
                             K::Write};
  EXPECT_EQ(owner.editKeys, expected);
  EXPECT_STREQ(strip.status, "done");
}

// Shift and a number reaches the owner with its number, in edit mode too,
// and F; in an entry they do not act, and a strip without the hooks
// does nothing with them.
TEST(LiveStrip, ShiftAndANumberOpensAndClosesWindows) {
  Owner owner;
  live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
  EXPECT_EQ(live_strip::Key(&strip, live_strip::kKeyShiftDigit + 1), live_strip::Action::Redraw);
  EXPECT_STREQ(strip.status, "opened 1");
  EXPECT_EQ(live_strip::Key(&strip, live_strip::kKeyShiftDigit + 9), live_strip::Action::Redraw);
  Type(&strip, "f");
  EXPECT_STREQ(strip.status, "next");
  Type(&strip, "E");
  live_strip::Key(&strip, live_strip::kKeyShiftDigit + 3);
  Type(&strip, "E");
  Type(&strip, "v");
  live_strip::Key(&strip, live_strip::kKeyShiftDigit + 4);
  EXPECT_TRUE(EntryOpen(strip));
  EXPECT_EQ(owner.windowKeys, (std::vector<int>{1, 9, 0, 3}));
  EXPECT_EQ(live_strip::Key(&strip, live_strip::kKeyShiftDigit), live_strip::Action::Redraw) << "in the entry";

  live_strip::Hooks bare = kHooks;
  bare.toggleWindow = nullptr;
  bare.nextWindow = nullptr;
  live_strip::Strip plain = live_strip::Make(&bare, &owner, kLeft, 720);
  EXPECT_EQ(live_strip::Key(&plain, live_strip::kKeyShiftDigit + 2), live_strip::Action::None);
  EXPECT_EQ(Type(&plain, "F"), live_strip::Action::None);
  EXPECT_EQ(owner.windowKeys.size(), 4u);
}

// The key rows: a letter acts in either case; the table for people has a
// line for every row, the keys the strip acts on among them.
TEST(LiveStrip, KeysActInEitherCaseAsTheirTableSays) {
  Owner owner;
  live_strip::Strip strip = live_strip::Make(&kHooks, &owner, kLeft, 720);
  EXPECT_EQ(Type(&strip, "N"), live_strip::Action::Step);
  EXPECT_EQ(Type(&strip, "Z"), live_strip::Action::Zoom);
  Type(&strip, "SE");
  EXPECT_EQ(owner.snapshots, 1);
  EXPECT_TRUE(owner.edit);
  Type(&strip, "WR");
  using K = live_strip::EditKey;
  EXPECT_EQ(owner.editKeys, (std::vector<K>{K::Write, K::Reload}));
  EXPECT_EQ(Type(&strip, "Q"), live_strip::Action::Quit);
  EXPECT_EQ(live_strip::Key(&strip, '#'), live_strip::Action::None);

  char table[8192];
  text_builder::TextBuilder out(table, sizeof table);
  ASSERT_TRUE(live_strip::WriteKeyTable(&out, live_strip::KeyTableFormat::Markdown));
  for (const char* key : {"| space |", "| `N` |", "| `H` (in an entry) |", "| `Tab`, `Shift+Tab` |", "| arrows |",
                          "| `Ctrl+Z` |", "| `PageUp`, `PageDown` |", "| `Q`, `Escape` |",
                          "| `Shift+1` ... `Shift+9` |", "| `F` |"})
    EXPECT_NE(std::strstr(table, key), nullptr) << key;
  text_builder::TextBuilder plain(table, sizeof table);
  ASSERT_TRUE(live_strip::WriteKeyTable(&plain, live_strip::KeyTableFormat::Usage));
  EXPECT_EQ(std::strchr(table, '`'), nullptr) << "code marks left out of the usage";
  for (const char* line = table; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    ASSERT_NE(end, nullptr);
    EXPECT_LE(end - line, 79) << std::string(line, end);
    line = end + 1;
  }
}

// Zoom 2x keeps the window and the strip on a screen 1400 pixels wide: the
// panel at twice its size where that fits, else as wide as the room left
// (its aspect kept), never below 1x.
TEST(LiveStrip, ZoomTwoFitsTheScreen) {
  struct Case {
    int width, height, frame;
    bool strip;
    int w, h;
  } cases[] = {
      {720, 270, 16, true, 944, 354},    // the APU panel: 1440 would not fit
      {200, 100, 16, true, 400, 200},    // twice fits
      {720, 270, 16, false, 1384, 519},  // no strip: more room
      {1300, 400, 16, true, 1300, 400},  // wider than the room: stays at 1x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.strip ? " with strip" : ""));
    int w = 0, h = 0;
    live_strip::PanelAtTwice(c.width, c.height, c.frame, c.strip, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    if (w > c.width) {
      EXPECT_LE(w + c.frame + (c.strip ? live_strip::kWidth : 0), live_strip::kScreenWidth);
    }
  }
}

// A frame drawn over the last one only where a line changed is the frame
// drawn whole, pixel for pixel, and every pixel it changed lies in a box it
// names; a frame that changed nothing draws nothing, and the cycle number
// going on redraws its line, not the strip.
TEST(LiveStrip, AFrameDrawnWhereItChangedIsTheWholeFrame) {
  struct Case {
    const char* what;
    void (*change)(Owner* owner, live_strip::Strip* strip);
    int mostRows;  // rows the boxes may span; 0: any
  } cases[] = {
      {"nothing", [](Owner*, live_strip::Strip*) {}, 0},
      {"the next cycle", [](Owner* o, live_strip::Strip*) { o->cycle += 1; }, 30},
      {"a value", [](Owner* o, live_strip::Strip*) { o->variables[1].value = 1234.5; }, 30},
      {"a flag turned on", [](Owner* o, live_strip::Strip*) { o->variables[0].value = 1; }, 30},
      {"a new event line", [](Owner* o, live_strip::Strip*) { o->events.push_back("play s.wav"); }, 0},
      {"a variable more", [](Owner* o, live_strip::Strip*) { o->variables.push_back({900, 7, false, false}); }, 30},
      {"paused", [](Owner*, live_strip::Strip* s) { live_strip::Key(s, ' '); }, 0},
      {"an entry opened", [](Owner*, live_strip::Strip* s) { live_strip::Key(s, 'v'); }, 0},
      {"the offsets pane", [](Owner*, live_strip::Strip* s) { live_strip::Key(s, '2'); }, 0},
      {"edit mode", [](Owner*, live_strip::Strip* s) { live_strip::Key(s, 'E'); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owner owner;
    owner.variables = {{769, 0, true, false}, {557, 42.25, false, true}, {5, 13, false, false}};
    owner.events = {"key event 66241:0", "play a.wav"};
    live_strip::Strip strip = live_strip::Make(&kHooks, &owner, 0, live_strip::kMinHeight);
    raster::Surface shown = raster::MakeSurface(live_strip::kWidth, live_strip::kMinHeight, 0);
    raster::Surface before = raster::MakeSurface(live_strip::kWidth, live_strip::kMinHeight, 0);
    raster::Surface whole = raster::MakeSurface(live_strip::kWidth, live_strip::kMinHeight, 0);
    ASSERT_NE(whole.pixels, nullptr);
    live_strip::Draw(&strip, &shown);
    c.change(&owner, &strip);
    std::memcpy(before.pixels, shown.pixels, sizeof(uint32_t) * size_t(shown.width) * size_t(shown.height));
    raster::Box boxes[live_strip::kMostChanged];
    int count = live_strip::DrawChanged(&strip, &shown, false, boxes, live_strip::kMostChanged);
    live_strip::Strip fresh = strip;
    live_strip::Draw(&fresh, &whole);
    int differ = 0, outside = 0, rows = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x) {
        size_t i = size_t(y) * size_t(shown.width) + size_t(x);
        differ += shown.pixels[i] != whole.pixels[i];
        if (shown.pixels[i] == before.pixels[i]) continue;
        bool in = false;
        for (int b = 0; b < count; ++b)
          in |= x >= boxes[b].x0 && x < boxes[b].x1 && y >= boxes[b].y0 && y < boxes[b].y1;
        outside += !in;
      }
    for (int b = 0; b < count; ++b) rows += boxes[b].y1 - boxes[b].y0;
    EXPECT_EQ(differ, 0) << "pixels unlike the frame drawn whole";
    EXPECT_EQ(outside, 0) << "changed pixels outside the boxes";
    EXPECT_EQ(count > 0, std::strcmp(c.what, "nothing") != 0);
    if (c.mostRows > 0) {
      EXPECT_LE(rows, c.mostRows);
    }
    // Drawn again with nothing changed: nothing.
    EXPECT_EQ(live_strip::DrawChanged(&strip, &shown, false, boxes, live_strip::kMostChanged), 0);
    raster::FreeSurface(&shown);
    raster::FreeSurface(&before);
    raster::FreeSurface(&whole);
  }
}

}  // namespace
