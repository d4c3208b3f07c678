// The trace's sound column against the stand-in's call log: a row that
// comes after more calls than the log keeps says how many it lost, and
// shows every call that was kept. Each column of a row stands alone: what
// one shows never runs into the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/sound_library.h"
#include "host/panel_host/trace.h"
#include "host/simulator/sim_host.h"
#include "host/simulator/sound_stand_in.h"

namespace {

// The row, as written to a file, without its newline.
std::string RowOf(panel_host::Trace* trace, const char* label) {
  trace->file = std::tmpfile();
  EXPECT_NE(trace->file, nullptr);
  if (trace->file == nullptr) return "";
  panel_host::WriteRow(trace, label, false);
  std::string row;
  std::rewind(trace->file);
  for (int c; (c = std::fgetc(trace->file)) != EOF && c != '\n';) row += char(c);
  std::fclose(trace->file);
  trace->file = nullptr;
  return row;
}

// The sound operations: the second last column (no gauge columns here).
std::string SoundsOf(const std::string& row) {
  size_t end = row.rfind(',');
  size_t start = row.rfind(',', end - 1);
  return row.substr(start + 1, end - start - 1);
}

int Count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(TraceSounds, ARowPastTheLogSaysHowManyCallsWereLost) {
  struct Case {
    const char* name;
    int plays;         // after one load
    int playingPolls;  // is-playing calls after the plays: counted, never shown
    int lost;
  } cases[] = {
      {"within the log", 100, 0, 0},
      {"exactly the log", sound_stand_in::kKeptCalls - 1, 0, 0},
      {"one past", sound_stand_in::kKeptCalls, 0, 1},
      {"70,000 plays", 70000, 0, 70001 - sound_stand_in::kKeptCalls},
      {"lost among polls", 10, 70000, 70011 - sound_stand_in::kKeptCalls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sound_stand_in::Reset();
    static panel_host::Trace trace;
    trace = {};
    SoundHandle handle = 0;
    ASSERT_EQ(SoundLoad(&handle, "SOUND\\ZK8_N1\\VSU_Strt.wav"), 1);
    for (int i = 0; i < c.plays; ++i) SoundPlay(handle, 0);
    for (int i = 0; i < c.playingPolls; ++i) SoundIsPlaying(handle);
    std::string sounds = SoundsOf(RowOf(&trace, "1"));
    std::string lost = "(" + std::to_string(c.lost) + " not kept)";
    if (c.lost > 0) {
      EXPECT_EQ(sounds.rfind(lost, 0), 0u) << sounds.substr(0, 80);
      EXPECT_EQ(Count(sounds, "not kept"), 1);
    } else {
      EXPECT_EQ(Count(sounds, "not kept"), 0) << sounds.substr(0, 80);
    }
    // Every kept call shown: the load and plays that the log still holds.
    int kept = c.plays + 1 + c.playingPolls - c.lost;
    int keptPlays = kept - c.playingPolls < c.plays ? kept - c.playingPolls : c.plays;
    if (keptPlays < 0) keptPlays = 0;
    EXPECT_EQ(Count(sounds, "play SOUND"), keptPlays);
    EXPECT_EQ(Count(sounds, "load SOUND"), c.lost == 0 ? 1 : 0);
    // The next row starts where this one ended: nothing lost, nothing twice.
    SoundStop(handle);
    EXPECT_EQ(SoundsOf(RowOf(&trace, "2")), "stop SOUND\\ZK8_N1\\VSU_Strt.wav");
  }
}

// A row's reads, key events and sound calls, each column from its own first
// entry: a key event in the row never puts a separator before its sounds.
TEST(TraceRow, EachColumnStartsAtItsOwnFirstEntry) {
  struct Case {
    const char* name;
    bool read, keys, sounds;
    const char* row;
  } cases[] = {
      {"keys alone", false, true, false, "1,,65793:1 65794:0,,"},
      {"sounds alone", false, false, true, "1,,,load SOUND\\ZK8_N1\\VSU_Strt.wav play SOUND\\ZK8_N1\\VSU_Strt.wav loop1,"},
      {"all three", true, true, true,
       "1,557=45015.5,65793:1 65794:0,load SOUND\\ZK8_N1\\VSU_Strt.wav play SOUND\\ZK8_N1\\VSU_Strt.wav loop1,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_host::Reset(sim_host::Module{});
    sound_stand_in::Reset();
    static panel_host::Trace trace;
    trace = {};
    if (c.read) panel_host::RecordRead(&trace, 557, 45015.5);
    if (c.keys) {
      sim_host::Services()->triggerKeyEvent(65793, 1);
      sim_host::Services()->triggerKeyEvent(65794, 0);
    }
    if (c.sounds) {
      SoundHandle handle = 0;
      ASSERT_EQ(SoundLoad(&handle, "SOUND\\ZK8_N1\\VSU_Strt.wav"), 1);
      SoundPlay(handle, 1);
    }
    EXPECT_EQ(RowOf(&trace, "1"), c.row);
  }
}

// The key events' column, past what its log keeps: how many were lost, then
// every one kept.
TEST(TraceKeys, ARowPastTheLogSaysHowManyKeyEventsWereLost) {
  sim_host::Reset(sim_host::Module{});
  sound_stand_in::Reset();
  static panel_host::Trace trace;
  trace = {};
  constexpr int kEvents = sim_host::kKeptEntries + 100;
  for (int i = 0; i < kEvents; ++i) sim_host::Services()->triggerKeyEvent(65793, uint32_t(i));
  std::string row = RowOf(&trace, "1");
  // "1,," then the key events' column.
  std::string keys = row.substr(3, row.find(',', 3) - 3);
  EXPECT_EQ(keys.rfind("(100 not kept) 65793:100 65793:101 ", 0), 0u) << keys.substr(0, 80);
  EXPECT_EQ(Count(keys, "not kept"), 1);
  EXPECT_EQ(Count(keys, "65793:"), sim_host::kKeptEntries);
}

}  // namespace
