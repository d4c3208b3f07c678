// Any bytes as a WAV file, whole and as the prefix the sound stand-in reads
// of a longer file: a layout that is accepted lies inside the file, and its
// length in cycles is computed without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/simulator/wav_header.h"

namespace {

void Check(const uint8_t* data, size_t size, uint64_t fileSize) {
  wav_header::Layout layout;
  if (wav_header::Parse(data, size, fileSize, &layout) != wav_header::Fault::None) return;
  if (layout.formatAt + 16 > size) std::abort();
  if (layout.dataSize == 0 || layout.dataAt + uint64_t(layout.dataSize) > fileSize) std::abort();
  (void)wav_header::LengthInCycles(layout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size, size);
  Check(data, size / 2, size);           // only the first half read
  Check(data, size, uint64_t(size) << 20);  // a file far longer than what was read
  return 0;
}
