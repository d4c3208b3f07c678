/*
 * Keeps a flat byte array that stands for the simulator's memory and answers blocks of read and
 * write requests against it. The two version answers are held beside the bytes and copied back
 * over them, so a client's write there does not last, while a Poke there changes the answers. Poke
 * and ServeBlock both record where 8-byte stores begin, which DoubleAt reports. ResetSpace has to
 * run before the rest, as it sets the version answers.
 */
#include "host/offset_server/offset_space.h"

#include <cstring>

namespace offset_space {
namespace {

bool InSpace(uint32_t offset, uint32_t size) {
  // The sum is taken in 64 bits: offset 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits and
  // pass.
  return uint64_t{offset} + size <= kSpaceSize;
}

void StoreVersionWords(OffsetSpace* space) {
  std::memcpy(space->bytes + kIpcServerVersionOffset, &space->serverVersion, 4);
  std::memcpy(space->bytes + kIpcSimulatorVersionOffset, &space->simulatorWord, 4);
}

bool Overlaps(uint32_t offset, uint32_t size, uint32_t first, uint32_t end) {
  return size != 0 && offset < end && uint64_t{offset} + size > first;
}

void SetDouble(OffsetSpace* space, uint32_t offset, bool on) {
  uint8_t bit = uint8_t(1u << (offset % 8));
  if (on) space->doubles[offset / 8] |= bit;
  else space->doubles[offset / 8] &= uint8_t(~bit);
}

// A store of size bytes at offset: no double starts any more inside it or
// in the 7 bytes before (each overlapped), and one of 8 bytes starts there.
void NoteStore(OffsetSpace* space, uint32_t offset, uint32_t size) {
  // After 8 bytes at 0x100, a store of 4 at 0x104 clears the marks from 0xFD to 0x107, so the
  // broken double at 0x100 is forgotten.
  uint32_t first = offset < 7 ? 0 : offset - 7;
  for (uint32_t o = first; o < offset + size; ++o) SetDouble(space, o, false);
  if (size == 8) SetDouble(space, offset, true);
}

}  // namespace

bool DoubleAt(const OffsetSpace* space, uint32_t offset) {
  return offset < kSpaceSize && (space->doubles[offset / 8] >> (offset % 8) & 1) != 0;
}

void ResetSpace(OffsetSpace* space, uint16_t simulatorCode) {
  std::memset(space, 0, sizeof *space);
  space->serverVersion = kIpcMinimumServerVersion;
  space->simulatorWord = kIpcServerMarker << 16 | simulatorCode;
  StoreVersionWords(space);
}

bool Poke(OffsetSpace* space, uint32_t offset, uint32_t size, const void* source) {
  if (!InSpace(offset, size)) return false;
  std::memcpy(space->bytes + offset, source, size);
  NoteStore(space, offset, size);
  if (Overlaps(offset, size, kVersionFirst, kVersionEnd)) AdoptVersionWords(space);
  return true;
}

bool Peek(const OffsetSpace* space, uint32_t offset, uint32_t size, void* destination) {
  if (!InSpace(offset, size)) return false;
  std::memcpy(destination, space->bytes + offset, size);
  return true;
}

uint32_t ServeBlock(OffsetSpace* space, uint8_t* shared, uint32_t capacity,
                    offset_block::Block* served) {
  // A block never runs past the client's mapping; only its own length is copied.
  static uint8_t copy[kIpcMappingSize];
  uint32_t n = capacity < sizeof copy ? capacity : uint32_t(sizeof copy);
  offset_block::Block block;
  if (!offset_block::Block::CopyValidated(shared, n, copy, &block)) return 0;
  StoreVersionWords(space);
  uint32_t cursor = 0;
  offset_block::Request r;
  while (block.Next(&cursor, &r)) {
    if (r.kind == kIpcKindRead) {
      // The answer goes to shared, not to the copy, so served still shows the block as it came. A
      // read sees the writes placed before it in the block.
      std::memcpy(shared + r.dataPosition, space->bytes + r.offset, r.size);
      continue;
    }
    std::memcpy(space->bytes + r.offset, r.data, r.size);
    NoteStore(space, r.offset, r.size);
    if (Overlaps(r.offset, r.size, kVersionFirst, kVersionEnd)) {
      // The tag counts only when one write covers both its bytes, and is taken before the version
      // words are put back.
      if (r.offset <= kIpcClientTagOffset && uint64_t{r.offset} + r.size >= kIpcClientTagOffset + 2) {
        std::memcpy(&space->clientTag, space->bytes + kIpcClientTagOffset, 2);
        space->clientTagWrites += 1;
      }
      StoreVersionWords(space);
    }
  }
  if (served != nullptr) *served = block;
  return 1;
}

void AdoptVersionWords(OffsetSpace* space) {
  std::memcpy(&space->serverVersion, space->bytes + kIpcServerVersionOffset, 4);
  std::memcpy(&space->simulatorWord, space->bytes + kIpcSimulatorVersionOffset, 4);
}

}  // namespace offset_space
