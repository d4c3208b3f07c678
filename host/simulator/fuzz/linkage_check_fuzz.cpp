// Any bytes as a module's image: the loader's check of its records must
// read nothing outside the image, whatever the words hold. Addresses inside
// the image cannot be written into a file, so a word 0xEEnnnnnn stands for
// the image's base + nnnnnn (the corpus's records point with them); the
// first two words are the offsets of the ImportTable and Linkage records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/simulator/linkage_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMostWords = 4096;
  if (size < 8) return 0;
  uint32_t offsets[2];
  std::memcpy(offsets, data, sizeof offsets);
  size_t words = (size - 8) / 4;
  if (words == 0 || words > kMostWords) return 0;
  // An image of its own size exactly, so that a read past it is caught.
  auto* image = static_cast<uint32_t*>(std::malloc(words * 4));
  std::memcpy(image, data + 8, words * 4);
  auto base = reinterpret_cast<uintptr_t>(image);
  for (size_t w = 0; w < words; ++w)
    if ((image[w] & 0xFF000000u) == 0xEE000000u) image[w] = static_cast<uint32_t>(base + (image[w] & 0x00FFFFFFu));
  auto place = [&](uint32_t offset) { return base + (offset % (words * 4) & ~uintptr_t(3)); };
  const auto* import = reinterpret_cast<const ImportTableRecord*>(place(offsets[0]));
  const auto* linkage = reinterpret_cast<const uint32_t*>(place(offsets[1]));
  char why[256];
  bool sound = sim_host::CheckRecords({base, words * 4}, import, linkage, why, sizeof why);
  if (!sound && why[0] == '\0') std::abort();  // a refusal always says why
  std::free(image);
  return 0;
}
