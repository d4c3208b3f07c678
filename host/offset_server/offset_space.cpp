#include "host/offset_server/offset_space.h"

#include <cstdlib>
#include <cstring>

namespace offset_space {
namespace {

constexpr uint32_t kKindRead = 1;
constexpr uint32_t kKindWrite = 2;
constexpr uint32_t kReadHeader = 16;
constexpr uint32_t kWriteHeader = 12;

uint32_t LoadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

bool InSpace(uint32_t offset, uint32_t size) {
  return uint64_t{offset} + size <= kSpaceSize;
}

void StoreVersionWords(OffsetSpace* space) {
  std::memcpy(space->bytes + 0x3304, &space->serverVersion, 4);
  std::memcpy(space->bytes + 0x3308, &space->simulatorWord, 4);
}

bool Overlaps(uint32_t offset, uint32_t size, uint32_t first, uint32_t end) {
  return size != 0 && offset < end && uint64_t{offset} + size > first;
}

}  // namespace

void ResetSpace(OffsetSpace* space, uint16_t simulatorCode) {
  std::memset(space, 0, sizeof *space);
  space->serverVersion = kServerVersion;
  space->simulatorWord = uint32_t{kMarker} << 16 | simulatorCode;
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

uint32_t MeasureBlock(const uint8_t* block, uint32_t blockSize) {
  uint32_t at = 0;
  for (;;) {
    if (blockSize - at < 4) return 0;  // no room for a kind word
    uint32_t kind = LoadWord(block + at);
    if (kind == 0) return at + 4;
    uint32_t header = kind == kKindRead ? kReadHeader : kind == kKindWrite ? kWriteHeader : 0;
    if (header == 0 || blockSize - at < header) return 0;
    uint32_t offset = LoadWord(block + at + 4);
    uint32_t size = LoadWord(block + at + 8);
    if (size > blockSize - at - header || !InSpace(offset, size)) return 0;
    at += header + size;
  }
}

uint32_t ServeBlock(OffsetSpace* space, uint8_t* block, uint32_t blockSize) {
  if (MeasureBlock(block, blockSize) == 0) return 0;
  StoreVersionWords(space);
  uint32_t at = 0;
  for (;;) {
    uint32_t kind = LoadWord(block + at);
    if (kind == 0) return 1;
    uint32_t offset = LoadWord(block + at + 4);
    uint32_t size = LoadWord(block + at + 8);
    if (kind == kKindRead) {
      std::memcpy(block + at + kReadHeader, space->bytes + offset, size);
      at += kReadHeader + size;
    } else {
      std::memcpy(space->bytes + offset, block + at + kWriteHeader, size);
      if (Overlaps(offset, size, kVersionFirst, kVersionEnd)) {
        if (offset <= 0x330A && uint64_t{offset} + size >= 0x330C) {
          std::memcpy(&space->clientTag, space->bytes + 0x330A, 2);
          space->clientTagWrites += 1;
        }
        StoreVersionWords(space);
      }
      at += kWriteHeader + size;
    }
  }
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
      std::memcpy(&space->serverVersion, space->bytes + 0x3304, 4);
      std::memcpy(&space->simulatorWord, space->bytes + 0x3308, 4);
    }
  }
  return 0;
}

}  // namespace offset_space
