// The offset server's side of the exchange, without Windows: a 64 KiB
// offset space and the serving of one request block against it. Shared by
// the Windows offset server and the native test double of the client.
#pragma once

#include <cstdint>

#include "host/offset_server/offset_block.h"

namespace offset_space {

inline constexpr uint32_t kSpaceSize = offset_block::kSpaceSize;
inline constexpr uint16_t kDefaultSimulatorCode = 8;  // an FS2002-like code

// The version words (the client's offsets and values, offset_ipc.h) live
// outside the bytes so that what a client writes over them (its 1004 at
// kIpcClientTagOffset) never changes the answers.
inline constexpr uint32_t kVersionFirst = kIpcServerVersionOffset;
inline constexpr uint32_t kVersionEnd = kIpcSimulatorVersionOffset + 4;

struct OffsetSpace {
  uint8_t bytes[kSpaceSize];
  uint32_t serverVersion;  // answered at kIpcServerVersionOffset
  uint32_t simulatorWord;  // answered at kIpcSimulatorVersionOffset: marker << 16 | code
  uint16_t clientTag;      // last 16-bit value a client wrote at kIpcClientTagOffset
  uint32_t clientTagWrites;
  // A bit an offset: the last store over it was of 8 bytes, starting there
  // (a double), so that the dump names the double by its first byte, as
  // the request that wrote it does.
  uint8_t doubles[kSpaceSize / 8];
};

// Zero bytes, the least passing server version, the marker and simulatorCode.
void ResetSpace(OffsetSpace* space, uint16_t simulatorCode = kDefaultSimulatorCode);

// Stores or fetches size bytes at offset; false (nothing done) when the
// range leaves the space. A store over the version words sets the answers
// themselves (AdoptVersionWords), so a seed or a test's poke is what the
// client is told.
bool Poke(OffsetSpace* space, uint32_t offset, uint32_t size, const void* source);
bool Peek(const OffsetSpace* space, uint32_t offset, uint32_t size, void* destination);

// Serves the block that a client shares in shared[0, capacity), in one
// pass over a private copy: the copy is validated (offset_block.h) and its
// requests served in block order, each read's answer put into its data
// area in shared. What else changes shared meanwhile changes nothing here.
// Returns the message result: 1 = served, 0 = refused (shared and the
// space are left as they were). *served (if given) is the validated copy,
// as the block came, until the next call.
uint32_t ServeBlock(OffsetSpace* space, uint8_t* shared, uint32_t capacity,
                    offset_block::Block* served = nullptr);

// True when the last store over offset was of 8 bytes starting there.
bool DoubleAt(const OffsetSpace* space, uint32_t offset);

// The version answers taken from the words now in the space.
void AdoptVersionWords(OffsetSpace* space);

}  // namespace offset_space
