/*
 * Keeps surfaces in a fixed table that is searched linearly by key. One rising tick stamps each
 * use and also marks where the current drawing began, so comparing lastUse with drawingFrom tells
 * both which entry is oldest and which are held. A caller tries Find first, and on a miss either
 * mends the old picture through Reuse or hands a new one to Keep.
 */
#include "host/pictures/picture_cache.h"

#include <cstring>

namespace picture_cache {

namespace {

struct Entry {
  bool used;
  Key key;
  State state;
  raster::Surface surface;
  size_t bytes;
  uint64_t lastUse;  // tick of its last Find or Keep
};

constinit Entry entries[kMaxEntries] = {};
constinit uint64_t tick = 0;
constinit uint64_t drawingFrom = 1;  // entries used at or after this tick are held
constinit size_t bytesHeld = 0;
constinit Counts counts = {};

bool SameKey(const Key& a, const Key& b) { return std::memcmp(a.words, b.words, sizeof a.words) == 0; }

bool SameState(const State& a, const State& b) {
  // The counts are compared first, so words past count never matter.
  return a.count == b.count && std::memcmp(a.words, b.words, sizeof(uint64_t) * size_t(a.count)) == 0;
}

size_t BytesOf(const raster::Surface& s) { return size_t(s.width) * size_t(s.height) * sizeof(uint32_t); }

void Drop(Entry* e) {
  raster::FreeSurface(&e->surface);
  bytesHeld -= e->bytes;
  e->used = false;
  e->bytes = 0;
}

Entry* EntryOf(const Key& key) {
  for (Entry& e : entries)
    if (e.used && SameKey(e.key, key)) return &e;
  return nullptr;
}

// The least recently used entry that this drawing does not hold; null when
// every one is held.
Entry* Oldest() {
  Entry* oldest = nullptr;
  for (Entry& e : entries)
    if (e.used && e.lastUse < drawingFrom && (oldest == nullptr || e.lastUse < oldest->lastUse)) oldest = &e;
  return oldest;
}

}  // namespace

// Goes past every stamp given so far: with tick at 7, drawingFrom becomes 8 and the next use is
// stamped 9, hence held.
void BeginDrawing() { drawingFrom = ++tick; }

const raster::Surface* Find(const Key& key, const State& state) {
  Entry* e = EntryOf(key);
  if (e == nullptr || !SameState(e->state, state)) return nullptr;
  e->lastUse = ++tick;
  counts.found += 1;
  return &e->surface;
}

const raster::Surface* Keep(const Key& key, const State& state, raster::Surface surface) {
  size_t bytes = BytesOf(surface);
  // Tested before anything is dropped; the bounds on count also protect the memcpy below.
  if (surface.pixels == nullptr || bytes > kMaxBytes || state.count < 0 || state.count > kStateWords) return nullptr;
  Entry* slot = EntryOf(key);
  if (slot != nullptr) {
    if (slot->lastUse >= drawingFrom) return nullptr;  // handed out in this drawing: keep it as it is
    // Its bytes leave the budget before the loop below measures it, and slot stays chosen for the
    // new picture.
    Drop(slot);
  }
  while (bytesHeld + bytes > kMaxBytes) {
    Entry* oldest = Oldest();
    if (oldest == nullptr) return nullptr;
    Drop(oldest);
    counts.evicted += 1;
  }
  if (slot == nullptr) {
    for (Entry& e : entries)
      if (!e.used) {
        slot = &e;
        break;
      }
  }
  // All 256 entries can be in use while the bytes still fit, so the entry limit evicts separately.
  if (slot == nullptr) {
    slot = Oldest();
    if (slot == nullptr) return nullptr;
    Drop(slot);
    counts.evicted += 1;
  }
  slot->used = true;
  slot->key = key;
  slot->state = State{};
  std::memcpy(slot->state.words, state.words, sizeof(uint64_t) * size_t(state.count));
  slot->state.count = state.count;
  slot->surface = surface;
  slot->bytes = bytes;
  slot->lastUse = ++tick;
  bytesHeld += bytes;
  counts.kept += 1;
  return &slot->surface;
}

// Records the new state before the pixels match it, so from here on Find hits: the caller has to
// finish the mending. The byte count is not taken again, so the surface must keep its size.
raster::Surface* Reuse(const Key& key, const State& state, State* was) {
  Entry* e = EntryOf(key);
  if (e == nullptr || e->lastUse >= drawingFrom || state.count < 0 || state.count > kStateWords) return nullptr;
  *was = e->state;
  e->state = State{};
  std::memcpy(e->state.words, state.words, sizeof(uint64_t) * size_t(state.count));
  e->state.count = state.count;
  e->lastUse = ++tick;
  counts.reused += 1;
  return &e->surface;
}

// Leaves lastUse alone, so asking does not hold the entry.
bool StateOf(const Key& key, State* state) {
  const Entry* e = EntryOf(key);
  if (e == nullptr) return false;
  *state = e->state;
  return true;
}

// Drops held entries too, which ends every pointer handed out.
void Clear() {
  for (Entry& e : entries)
    if (e.used) Drop(&e);
  bytesHeld = 0;
  counts = Counts{};
}

Counts Stats() {
  Counts c = counts;
  c.entries = 0;
  for (const Entry& e : entries) c.entries += e.used ? 1 : 0;
  c.bytes = bytesHeld;
  return c;
}

}  // namespace picture_cache
