// The stand-ins' logs: the last entries kept, every one counted, and a
// reader told how many it missed, in all, however often it fell behind.
#include <gtest/gtest.h>

#include <vector>

#include "host/simulator/ring_log.h"

namespace {

using Log = sim_host::RingLog<int, 4>;

Log log;  // as the stand-ins keep theirs: static, zero at start

void Add(int from, int to) {
  for (int i = from; i < to; ++i) log.Add(i);
}

// Every entry the reader is handed, in order, as one number per entry.
std::vector<int> ReadAll(sim_host::LogCursor* cursor) {
  std::vector<int> seen;
  for (int entry = 0; log.Next(cursor, &entry);) seen.push_back(entry);
  return seen;
}

TEST(RingLog, AReaderBehindTwiceIsToldTheTotalItMissed) {
  log = {};
  sim_host::LogCursor cursor = {};
  Add(0, 3);
  EXPECT_EQ(ReadAll(&cursor), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(cursor.dropped, 0);
  Add(3, 10);  // 3..9: 3, 4, 5 are gone
  EXPECT_EQ(ReadAll(&cursor), (std::vector<int>{6, 7, 8, 9}));
  EXPECT_EQ(cursor.dropped, 3);
  Add(10, 15);  // 10 is gone
  EXPECT_EQ(ReadAll(&cursor), (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(cursor.dropped, 4);
  EXPECT_EQ(log.total, 15);
}

TEST(RingLog, AReaderThatKeepsUpMissesNothing) {
  log = {};
  sim_host::LogCursor cursor = {};
  for (int i = 0; i < 9; ++i) {
    Add(i, i + 1);
    EXPECT_EQ(ReadAll(&cursor), (std::vector<int>{i}));
  }
  Add(9, 13);  // exactly what the log keeps
  EXPECT_EQ(ReadAll(&cursor), (std::vector<int>{9, 10, 11, 12}));
  EXPECT_EQ(cursor.dropped, 0);
}

// Entries by index: only the last four are kept; an overwritten one reads
// as a zero entry, never as the one that took its place.
TEST(RingLog, OnlyTheKeptEntriesAreFoundByIndex) {
  log = {};
  Add(100, 106);  // indices 0..5; 2..5 kept
  EXPECT_EQ(log.Oldest(), 2);
  const struct {
    int index;
    bool kept;
    int entry;
  } cases[] = {{0, false, 0}, {1, false, 0}, {2, true, 102}, {5, true, 105}, {6, false, 0}, {-1, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(log.Kept(c.index), c.kept);
    EXPECT_EQ(log.At(c.index), c.entry);
  }
  Log fresh = {};
  EXPECT_EQ(fresh.Oldest(), 0);
  fresh.Add(7);
  EXPECT_EQ(fresh.Oldest(), 0);
  EXPECT_TRUE(fresh.Kept(0));
}

}  // namespace
