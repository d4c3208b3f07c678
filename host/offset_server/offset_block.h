// The one decoder of the offset client's request block: reads and writes
// back to back from the start of the block up to a zero terminator (the
// layout's sizes and kinds are the client's, apu/offset_ipc/offset_ipc.h).
//
// A block is decoded only once it is validated: Validate checks every
// request (kind 1 or 2, header and data inside the block, offset + size
// inside the 64 KiB offset space) and the terminator, and only then hands
// out a Block, which walks its requests with Next. Validate a copy that
// no one else can change: a block in the shared mapping can be rewritten
// by its other holders between the check and the walk. CopyValidated
// makes that copy and validates it in one pass: each request's header is
// copied, checked from the copy, and then only its data, so every byte of
// the block is read from the shared mapping once and nothing past the
// terminator is copied.
#pragma once

#include <cstdint>

#include "apu/offset_ipc/offset_ipc.h"

namespace offset_block {

// Size of the offset space that requests address.
inline constexpr uint32_t kSpaceSize = 0x10000;

struct Request {
  uint32_t kind;          // kIpcKindRead or kIpcKindWrite
  uint32_t position;      // of the request's first byte, from the block's start
  uint32_t offset;        // in the offset space
  uint32_t size;          // bytes read or written
  uint32_t dataPosition;  // of the data area, from the block's start
  uint32_t destination;   // a read's destination word (0 for a write)
  const uint8_t* data;    // the data area: what a write stores, a read's answer
};

class Block {
 public:
  Block() = default;

  // Checks bytes[0, capacity); true and *block when every request is sound.
  static bool Validate(const uint8_t* bytes, uint32_t capacity, Block* block);
  // Copies the block in shared[0, capacity) into copy (room for capacity
  // bytes) as it validates it; true and *block (over copy) when sound.
  // What shared holds meanwhile changes nothing but the copy.
  static bool CopyValidated(const uint8_t* shared, uint32_t capacity, uint8_t* copy, Block* block);

  // The block's bytes, up to and with its terminator.
  const uint8_t* Bytes() const { return bytes_; }
  uint32_t Length() const { return length_; }
  uint32_t RequestCount() const { return requests_; }

  // The request at *cursor (0 = the first), then *cursor moves past it;
  // false at the terminator.
  bool Next(uint32_t* cursor, Request* request) const;

 private:
  Block(const uint8_t* bytes, uint32_t length, uint32_t requests)
      : bytes_(bytes), length_(length), requests_(requests) {}

  const uint8_t* bytes_ = nullptr;
  uint32_t length_ = 0;
  uint32_t requests_ = 0;
};

}  // namespace offset_block
