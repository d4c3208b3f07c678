#include "host/offset_server/offset_space.h"

#include <cstdlib>
#include <cstring>

namespace offset_space {
namespace {

bool InSpace(uint32_t offset, uint32_t size) {
  return uint64_t{offset} + size <= kSpaceSize;
}

void StoreVersionWords(OffsetSpace* space) {
  std::memcpy(space->bytes + kIpcServerVersionOffset, &space->serverVersion, 4);
  std::memcpy(space->bytes + kIpcSimulatorVersionOffset, &space->simulatorWord, 4);
}

bool Overlaps(uint32_t offset, uint32_t size, uint32_t first, uint32_t end) {
  return size != 0 && offset < end && uint64_t{offset} + size > first;
}

}  // namespace

void ResetSpace(OffsetSpace* space, uint16_t simulatorCode) {
  std::memset(space, 0, sizeof *space);
  space->serverVersion = kIpcMinimumServerVersion;
  space->simulatorWord = kIpcServerMarker << 16 | simulatorCode;
  StoreVersionWords(space);
}

bool Poke(OffsetSpace* space, uint32_t offset, uint32_t size, const void* source) {
  if (!InSpace(offset, size)) return false;
  std::memcpy(space->bytes + offset, source, size);
  return true;
}

bool Peek(const OffsetSpace* space, uint32_t offset, uint32_t size, void* destination) {
  if (!InSpace(offset, size)) return false;
  std::memcpy(destination, space->bytes + offset, size);
  return true;
}

uint32_t ServeBlock(OffsetSpace* space, uint8_t* shared, uint32_t capacity,
                    offset_block::Block* served) {
  // A block never runs past the client's mapping.
  static uint8_t copy[kIpcMappingSize];
  uint32_t n = capacity < sizeof copy ? capacity : uint32_t(sizeof copy);
  std::memcpy(copy, shared, n);
  offset_block::Block block;
  if (!offset_block::Block::Validate(copy, n, &block)) return 0;
  StoreVersionWords(space);
  uint32_t cursor = 0;
  offset_block::Request r;
  while (block.Next(&cursor, &r)) {
    if (r.kind == kIpcKindRead) {
      std::memcpy(shared + r.dataPosition, space->bytes + r.offset, r.size);
      continue;
    }
    std::memcpy(space->bytes + r.offset, r.data, r.size);
    if (Overlaps(r.offset, r.size, kVersionFirst, kVersionEnd)) {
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

uint32_t SeedFromText(OffsetSpace* space, const char* text) {
  uint32_t line = 0;
  const char* p = text;
  while (*p != '\0') {
    line += 1;
    const char* end = std::strchr(p, '\n');
    size_t length = end ? size_t(end - p) : std::strlen(p);
    char buffer[128];
    if (length >= sizeof buffer) return line;
    std::memcpy(buffer, p, length);
    buffer[length] = '\0';
    p += length + (end ? 1 : 0);
    if (char* hash = std::strchr(buffer, '#')) *hash = '\0';

    char* cursor = buffer;
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r') ++cursor;
    if (*cursor == '\0') continue;
    char* after;
    unsigned long long offset = std::strtoull(cursor, &after, 0);
    if (after == cursor) return line;
    cursor = after;
    unsigned long size = std::strtoul(cursor, &after, 0);
    if (after == cursor) return line;
    cursor = after;
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    uint8_t bytes[8];
    if (std::strchr(cursor, '.') != nullptr) {
      double value = std::strtod(cursor, &after);
      if (after == cursor) return line;
      if (size == 8) {
        std::memcpy(bytes, &value, 8);
      } else if (size == 4) {
        float single = static_cast<float>(value);
        std::memcpy(bytes, &single, 4);
      } else {
        return line;
      }
    } else {
      long long value = std::strtoll(cursor, &after, 0);
      if (after == cursor) return line;
      if (value < 0) {
        std::memcpy(bytes, &value, 8);
      } else {
        unsigned long long u = std::strtoull(cursor, &after, 0);
        std::memcpy(bytes, &u, 8);
      }
    }
    if (size != 1 && size != 2 && size != 4 && size != 8) return line;
    if (offset > 0xFFFFFFFFull || !Poke(space, uint32_t(offset), uint32_t(size), bytes)) return line;
    if (Overlaps(uint32_t(offset), uint32_t(size), kVersionFirst, kVersionEnd)) {
      // Seeding the version words sets the answers themselves.
      std::memcpy(&space->serverVersion, space->bytes + kIpcServerVersionOffset, 4);
      std::memcpy(&space->simulatorWord, space->bytes + kIpcSimulatorVersionOffset, 4);
    }
  }
  return 0;
}

}  // namespace offset_space
