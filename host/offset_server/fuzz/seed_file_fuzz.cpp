// The seed-file parser against any text. The text is a heap allocation of
// exactly the input's size and its NUL, so that AddressSanitizer sees any
// access past it. Checked:
// - a refusal names a line of the text and says what is wrong, and a text
//   with a NUL byte is always refused;
// - an accepted text reads the same the second time, into the same space,
//   whose version answers are the words seeded there;
// - each field of the text read as a value fits the size it was read for.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/offset_server/seed_file.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "seed_file_fuzz: %s\n", what);
  std::abort();
}

offset_space::OffsetSpace first, second;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  int lines = 1;
  for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  bool hasNul = std::memchr(data, 0, size) != nullptr;

  offset_space::ResetSpace(&first);
  text_lines::ParseError error = {};
  bool ok = seed_file::SeedFromText(&first, text.data(), size, &error);
  if (!ok) {
    Check(error.line >= 1 && error.line <= lines, "a refusal names no line of the text");
    Check(error.message[0] != '\0' && std::memchr(error.message, 0, sizeof error.message) != nullptr,
          "a refusal says nothing");
  } else {
    Check(!hasNul, "a NUL byte was let through");
    offset_space::ResetSpace(&second);
    Check(seed_file::SeedFromText(&second, text.data(), size, &error), "accepted once, refused again");
    Check(std::memcmp(&first, &second, sizeof first) == 0, "the same text seeded differently");
    uint32_t version, simulator;
    std::memcpy(&version, first.bytes + kIpcServerVersionOffset, 4);
    std::memcpy(&simulator, first.bytes + kIpcSimulatorVersionOffset, 4);
    Check(version == first.serverVersion && simulator == first.simulatorWord, "version answers not as seeded");
  }

  // Each word of the text as a value of each size.
  char word[64];
  size_t at = 0;
  while (at < size) {
    size_t n = 0;
    while (at < size && n + 1 < sizeof word && data[at] != ' ' && data[at] != '\n' && data[at] != '\0')
      word[n++] = char(data[at++]);
    word[n] = '\0';
    ++at;
    for (uint32_t s : {1u, 2u, 4u, 8u}) {
      text_lines::SeedValue value;
      if (!text_lines::ParseSeedValue(word, s, &value)) continue;
      if (s < 8) Check(value.bits >> (8 * s) == 0, "bits past the size");
      Check(std::isfinite(value.value), "a value that is not finite");
      if (s == 4 && std::strchr(word, '.') != nullptr) {
        float f;
        uint32_t bits = uint32_t(value.bits);
        std::memcpy(&f, &bits, 4);
        Check(std::isfinite(f), "a float that is not finite");
      }
    }
  }
  return 0;
}
