#include "host/offset_server/offset_block.h"

#include <cstring>

namespace offset_block {
namespace {

uint32_t LoadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint32_t HeaderOf(uint32_t kind) {
  return kind == kIpcKindRead ? kIpcReadHeader : kind == kIpcKindWrite ? kIpcWriteHeader : 0;
}

// The request at position of a block already known to be sound.
Request Decode(const uint8_t* bytes, uint32_t position) {
  Request r;
  r.kind = LoadWord(bytes + position);
  r.position = position;
  r.offset = LoadWord(bytes + position + 4);
  r.size = LoadWord(bytes + position + 8);
  r.destination = r.kind == kIpcKindRead ? LoadWord(bytes + position + 12) : 0;
  r.dataPosition = position + HeaderOf(r.kind);
  r.data = bytes + r.dataPosition;
  return r;
}

// The one walk of both: with a copy, source is read only to fill it and
// every check is made on the copy; without, on source in place.
bool Walk(const uint8_t* source, uint32_t capacity, uint8_t* copy, uint32_t* length, uint32_t* requests) {
  const uint8_t* checked = copy != nullptr ? copy : source;
  auto take = [&](uint32_t at, uint32_t n) {
    if (copy != nullptr) std::memcpy(copy + at, source + at, n);
  };
  uint32_t at = 0;
  uint32_t count = 0;
  for (;;) {
    if (capacity - at < kIpcTerminator) return false;  // no room for a kind word
    take(at, 4);
    uint32_t kind = LoadWord(checked + at);
    if (kind == 0) break;
    uint32_t header = HeaderOf(kind);
    if (header == 0 || capacity - at < header) return false;
    take(at + 4, header - 4);
    uint32_t offset = LoadWord(checked + at + 4);
    uint32_t size = LoadWord(checked + at + 8);
    if (size > capacity - at - header || uint64_t{offset} + size > kSpaceSize) return false;
    take(at + header, size);
    at += header + size;
    count += 1;
  }
  *length = at + kIpcTerminator;
  *requests = count;
  return true;
}

}  // namespace

bool Block::Validate(const uint8_t* bytes, uint32_t capacity, Block* block) {
  uint32_t length = 0, requests = 0;
  if (!Walk(bytes, capacity, nullptr, &length, &requests)) return false;
  *block = Block(bytes, length, requests);
  return true;
}

bool Block::CopyValidated(const uint8_t* shared, uint32_t capacity, uint8_t* copy, Block* block) {
  uint32_t length = 0, requests = 0;
  if (!Walk(shared, capacity, copy, &length, &requests)) return false;
  *block = Block(copy, length, requests);
  return true;
}

bool Block::Next(uint32_t* cursor, Request* request) const {
  if (bytes_ == nullptr || *cursor + kIpcTerminator > length_ || LoadWord(bytes_ + *cursor) == 0)
    return false;
  *request = Decode(bytes_, *cursor);
  *cursor = request->dataPosition + request->size;
  return true;
}

}  // namespace offset_block
