// The server's decoder of a request block against any bytes a client (or
// anyone who opens the block's name) can put in the shared view. The view
// is a heap allocation of exactly the input's size (at most the mapping's),
// so that AddressSanitizer sees any access past it. Checked:
// - validating in place and copying as it validates agree on every block,
//   and the copy holds the block's bytes and nothing past its terminator;
// - every request of a sound block lies inside the block and the offset
//   space, and the walk ends on the terminator;
// - serving a refused block changes neither the view nor the space;
//   serving a sound one changes the view only in its reads' data areas.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/offset_server/offset_block.h"
#include "host/offset_server/offset_space.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "offset_block_fuzz: %s\n", what);
  std::abort();
}

uint32_t LoadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

offset_space::OffsetSpace space, before;
uint8_t copy[kIpcMappingSize];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t capacity = size < kIpcMappingSize ? uint32_t(size) : kIpcMappingSize;
  std::vector<uint8_t> view(data, data + capacity);
  const std::vector<uint8_t> sent = view;

  offset_block::Block inPlace, copied;
  bool sound = offset_block::Block::Validate(view.data(), capacity, &inPlace);
  std::memset(copy, 0xA5, sizeof copy);
  Check(offset_block::Block::CopyValidated(view.data(), capacity, copy, &copied) == sound,
        "the copying check differs from the check in place");
  if (sound) {
    Check(copied.Length() == inPlace.Length() && copied.RequestCount() == inPlace.RequestCount(),
          "the copy is another block");
    Check(copied.Length() <= capacity, "a block longer than its view");
    Check(std::memcmp(copy, view.data(), copied.Length()) == 0, "the copy differs from the block");
    for (uint32_t i = copied.Length(); i < sizeof copy; ++i) Check(copy[i] == 0xA5, "copied past the terminator");
    uint32_t cursor = 0, count = 0;
    offset_block::Request r;
    while (copied.Next(&cursor, &r)) {
      count += 1;
      Check(r.kind == kIpcKindRead || r.kind == kIpcKindWrite, "a request of no kind");
      Check(uint64_t{r.dataPosition} + r.size <= copied.Length() - kIpcTerminator, "data past the block");
      Check(uint64_t{r.offset} + r.size <= offset_block::kSpaceSize, "a request past the offset space");
    }
    Check(count == copied.RequestCount(), "the walk missed requests");
    Check(cursor + kIpcTerminator == copied.Length() && LoadWord(copy + cursor) == 0, "no terminator at the end");
  }

  offset_space::ResetSpace(&space);
  for (uint32_t i = 0; i < offset_space::kSpaceSize; i += 97) space.bytes[i] = uint8_t(i >> 3);
  before = space;
  offset_block::Block served;
  uint32_t result = offset_space::ServeBlock(&space, view.data(), capacity, &served);
  Check(result == (sound ? 1u : 0u), "served what the check refused, or refused what it passed");
  if (!sound) {
    Check(view == sent, "a refused block was written");
    Check(std::memcmp(&space, &before, sizeof space) == 0, "a refused block changed the space");
    return 0;
  }
  // Only the reads' data areas may differ from what was sent.
  std::vector<uint8_t> mayChange(capacity, 0);
  uint32_t cursor = 0;
  offset_block::Request r;
  while (served.Next(&cursor, &r))
    if (r.kind == kIpcKindRead) std::memset(mayChange.data() + r.dataPosition, 1, r.size);
  for (uint32_t i = 0; i < capacity; ++i)
    Check(mayChange[i] != 0 || view[i] == sent[i], "the server wrote outside its reads' data areas");
  return 0;
}
