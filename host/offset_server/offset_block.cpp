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

}  // namespace

bool Block::Validate(const uint8_t* bytes, uint32_t capacity, Block* block) {
  uint32_t at = 0;
  uint32_t requests = 0;
  for (;;) {
    if (capacity - at < kIpcTerminator) return false;  // no room for a kind word
    uint32_t kind = LoadWord(bytes + at);
    if (kind == 0) break;
    uint32_t header = HeaderOf(kind);
    if (header == 0 || capacity - at < header) return false;
    uint32_t offset = LoadWord(bytes + at + 4);
    uint32_t size = LoadWord(bytes + at + 8);
    if (size > capacity - at - header || uint64_t{offset} + size > kSpaceSize) return false;
    at += header + size;
    requests += 1;
  }
  block->bytes_ = bytes;
  block->length_ = at + kIpcTerminator;
  block->requests_ = requests;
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
