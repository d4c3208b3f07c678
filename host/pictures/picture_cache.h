// The pictures the bench keeps between drawings: decoded bitmaps, and each
// gauge's composed and scaled picture per size, so that a snapshot decodes
// and scales a bitmap once, not again for every placement and every frame.
//
// An entry is found by its key (what it is: a module's bitmap, a gauge at a
// size) and is good only for the state it was made from (the bitmaps and
// needle angles drawn); a key met with another state is made again in the
// same entry. Bounded in entries and in bytes, the least recently used
// giving way; what was found or kept since the last BeginDrawing is never
// evicted, so pointers handed out stay good until the next BeginDrawing.
// One thread, the panel's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pictures/raster.h"

namespace picture_cache {

inline constexpr int kMaxEntries = 256;
inline constexpr size_t kMaxBytes = size_t(96) << 20;
inline constexpr int kKeyWords = 8;
inline constexpr int kStateWords = 100;

struct Key {
  uint64_t words[kKeyWords];
};
struct State {
  uint64_t words[kStateWords];
  int count;
};

// One drawing begins (a gauge on a canvas): what it finds or keeps stays.
void BeginDrawing();

// The surface kept under key for state; null when none is (then, for the
// state, the entry of that key is stale and will be replaced by Keep).
const raster::Surface* Find(const Key& key, const State& state);

// Takes surface over under key and state (replacing an entry of that key);
// the kept surface, or null when it cannot be kept (larger than the
// budget, or everything held in this drawing): the surface is then still
// the caller's.
const raster::Surface* Keep(const Key& key, const State& state, raster::Surface surface);

// The surface kept under key whatever state it was made for, now recorded
// as made for state: the caller brings its pixels up to date (a picture
// changed in a few places is mended there, not made again). *was receives
// the state it was made for. Null when key holds nothing, or what it holds
// was handed out in this drawing.
raster::Surface* Reuse(const Key& key, const State& state, State* was);

// The state the surface kept under key was made for; false when key holds
// nothing.
bool StateOf(const Key& key, State* state);

// Frees everything: at the end of a run, and before a module whose bitmaps
// are kept is unloaded.
void Clear();

struct Counts {
  uint64_t found;     // Find that hit
  uint64_t kept;      // Keep that took the surface
  uint64_t reused;    // Reuse that handed out a surface to mend
  uint64_t evicted;   // entries given way for others
  int entries;
  size_t bytes;
};
Counts Stats();

}  // namespace picture_cache
