// A log that never stops: it keeps the last N entries and counts all of
// them, so totals stay exact however long a run is. Readers walk it with a
// cursor, which hands out each kept entry once, in order, and counts the
// ones that were overwritten before the reader got to them.
#pragma once

namespace sim_host {

struct LogCursor {
  int next;     // index of the next entry, counted from the first ever logged
  int dropped;  // entries overwritten before this reader saw them
};

template <typename Entry, int N>
struct RingLog {
  static_assert(N > 0 && (N & (N - 1)) == 0, "a power of two, so that the index wraps cleanly");
  static constexpr int kKept = N;

  Entry entries[N];
  int total;

  void Add(const Entry& entry) {
    entries[total & (N - 1)] = entry;
    total += 1;
  }
  int Oldest() const { return total > N ? total - N : 0; }
  bool Kept(int index) const { return index >= Oldest() && index < total; }
  // The entry of index, or a zero entry once it has been overwritten.
  Entry At(int index) const { return Kept(index) ? entries[index & (N - 1)] : Entry{}; }

  bool Next(LogCursor* cursor, Entry* entry) const {
    if (cursor->next < Oldest()) {
      cursor->dropped += Oldest() - cursor->next;
      cursor->next = Oldest();
    }
    if (cursor->next >= total) return false;
    *entry = entries[cursor->next & (N - 1)];
    cursor->next += 1;
    return true;
  }
};

}  // namespace sim_host
