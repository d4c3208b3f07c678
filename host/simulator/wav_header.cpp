/*
 * Finds the format and the samples in a WAV file and works out how long it plays. Parse walks the
 * chunks and fills a Layout, from which LengthInCycles computes the length without the bytes.
 * Chunk sizes are held against the whole file's size, so a prefix serves if it holds the fmt
 * contents and the data chunk's header.
 */
#include "host/simulator/wav_header.h"

#include <cstring>

#include "host/common/panel_constants.h"

namespace wav_header {
namespace {

// The top byte is cast first because as an int it could be shifted into the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
constexpr uint64_t kCyclesPerSecond = panel_constants::kCyclesPerSecond;

}  // namespace

const char* FaultText(Fault fault) {
  switch (fault) {
    case Fault::None: return "a WAV file";
    case Fault::NotWave: return "not a RIFF WAVE file";
    case Fault::NoFormat: return "no format chunk";
    case Fault::NoSamples: return "no samples";
  }
  return "?";
}

Fault Parse(const uint8_t* bytes, size_t size, uint64_t fileSize, Layout* layout) {
  *layout = Layout{};
  // Keeps body within fileSize, so that the subtraction giving room cannot wrap.
  if (size > fileSize) size = static_cast<size_t>(fileSize);
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return Fault::NotWave;
  bool format = false, data = false;
  for (uint64_t at = 12; at + 8 <= size;) {
    uint32_t chunk = Le32(bytes + at + 4);
    uint64_t body = at + 8;
    uint64_t room = fileSize - body;  // what the file holds past the chunk's header
    if (std::memcmp(bytes + at, "fmt ", 4) == 0 && chunk >= 16 && chunk <= room && body + 16 <= size) {
      const uint8_t* f = bytes + body;
      layout->formatAt = static_cast<size_t>(body);
      layout->formatTag = Le16(f);
      layout->channels = Le16(f + 2);
      layout->rate = Le32(f + 4);
      layout->bytesPerSecond = Le32(f + 8);
      layout->blockAlign = Le16(f + 12);
      format = true;
    } else if (std::memcmp(bytes + at, "data", 4) == 0) {
      layout->dataAt = static_cast<size_t>(body);
      layout->dataSize = static_cast<uint32_t>(chunk <= room ? chunk : room);
      data = true;
    }
    if (chunk > room) break;
    // Chunks are padded to an even length: after one of 5 bytes the next starts 6 bytes past body.
    at = body + chunk + (chunk & 1);
  }
  if (!format) return Fault::NoFormat;
  if (!data || layout->dataSize == 0) return Fault::NoSamples;
  return Fault::None;
}

uint32_t LengthInCycles(const Layout& layout) {
  // PCM counts frames; a compressed format only says its bytes a second.
  bool frames = layout.formatTag == kPcm || layout.formatTag == kFloat || layout.formatTag == kExtensible;
  uint64_t perSecond = frames ? uint64_t(layout.rate) * layout.blockAlign : layout.bytesPerSecond;
  if (perSecond == 0) return 0;
  uint64_t units = frames ? layout.dataSize / layout.blockAlign * uint64_t(layout.blockAlign) : layout.dataSize;
  // Rounds up: at 44100 frames a second and 4 bytes a frame, 176400 bytes give 18 cycles and one
  // frame more gives 19.
  uint64_t cycles = (units * kCyclesPerSecond + perSecond - 1) / perSecond;
  return cycles > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(cycles);
}

}  // namespace wav_header
