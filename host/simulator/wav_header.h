// The one reader of a WAV file's layout: where its format and its samples
// lie, and how long it plays. It works on the file's first bytes (all of
// them, or a prefix when only the length is wanted) and the file's size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wav_header {

struct Layout {
  size_t formatAt;    // the fmt chunk's contents (a WAVEFORMATEX, at least 16 bytes)
  size_t dataAt;      // the samples
  uint32_t dataSize;  // what the file holds of them: a cut file plays what it has
  uint16_t formatTag;
  uint16_t channels;
  uint32_t rate;            // frames a second
  uint32_t bytesPerSecond;
  uint16_t blockAlign;      // bytes a frame (PCM)
};

enum class Fault { None, NotWave, NoFormat, NoSamples };
const char* FaultText(Fault fault);  // "not a RIFF WAVE file", ...

// bytes: the first size bytes of a file of fileSize bytes (size <= fileSize).
// A chunk that starts past the given bytes is not seen.
Fault Parse(const uint8_t* bytes, size_t size, uint64_t fileSize, Layout* layout);

// How many panel cycles (18 a second) the sound plays, rounded up:
// ceil(frames / rate * 18); 0 when the format gives no length (rate 0).
uint32_t LengthInCycles(const Layout& layout);

}  // namespace wav_header
