// The resources of the built Orvane.gau, read as Windows reads them: the
// twelve SOUND resources, the three bitmaps of "Vel-Sound" and the version.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The module is mapped once, on the first call, and stays mapped for the whole run; a failed load
// is kept as null, so tests assert on it first. Loading as a data file runs no module code and
// resolves no imports.
HMODULE Module() {
  static HMODULE module = LoadLibraryExA(GAUGE_MODULE_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return module;
}

// Points into the mapped module and owns nothing. A resource that is not found gives null data and
// size 0.
struct Blob {
  const uint8_t* data;
  DWORD size;
};

Blob Resource(const char* name, const char* type) {
  HRSRC found = FindResourceA(Module(), name, type);
  if (found == nullptr) return {nullptr, 0};
  HGLOBAL loaded = LoadResource(Module(), found);
  return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(Module(), found)};
}

// Little-endian, as RIFF stores numbers: bytes 10 26 00 00 (hex) give 9744. The cast keeps a top
// byte of 0x80 or more from being shifted into the sign bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct WaveFormat {
  uint16_t format, channels, bits, blockAlign;
  uint32_t rate, byteRate, dataBytes;
  bool complete;  // RIFF size matches and both chunks are inside the blob
};

// Walks the RIFF chunks and collects the fields of "fmt " and "data", in whichever order they
// come. Any early return leaves complete false. A missing resource has size 0, so its null data is
// never read.
WaveFormat ReadWave(Blob blob) {
  WaveFormat wave{};
  if (blob.size < 12 || std::memcmp(blob.data, "RIFF", 4) != 0 || std::memcmp(blob.data + 8, "WAVE", 4) != 0)
    return wave;
  bool haveFormat = false, haveData = false;
  // The first chunk follows the 12 bytes of "RIFF", size and "WAVE".
  for (DWORD at = 12; at + 8 <= blob.size;) {
    const uint8_t* chunk = blob.data + at;
    uint32_t size = U32(chunk + 4);
    if (at + 8 + size > blob.size) return wave;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      wave.format = U16(chunk + 8);
      wave.channels = U16(chunk + 10);
      wave.rate = U32(chunk + 12);
      wave.byteRate = U32(chunk + 16);
      wave.blockAlign = U16(chunk + 20);
      wave.bits = U16(chunk + 22);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      wave.dataBytes = size;
      haveData = true;
    }
    // Chunks start at even offsets, and the pad byte is not counted in size: a chunk of 5 bytes
    // advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  // The RIFF size leaves out its own 8-byte header, so a blob of 9788 bytes must state 9780.
  wave.complete = haveFormat && haveData && U32(blob.data + 4) == blob.size - 8;
  return wave;
}

TEST(OrvaneResources, ModuleLoadsAsData) { ASSERT_NE(Module(), nullptr) << GAUGE_MODULE_PATH; }

TEST(OrvaneResources, TwelveSoundsOfTheirFormats) {
  ASSERT_NE(Module(), nullptr);
  struct Sound {
    uint16_t bits;
    uint32_t rate;
    uint32_t dataBytes;
  };
  // Entry i describes SOUND_OUTER(i + 1).
  const Sound sounds[12] = {
      {16, 11025, 9744},  {8, 22050, 34400}, {8, 22050, 38528}, {8, 22050, 28896},
      {8, 22050, 28896},  {8, 22050, 33024}, {8, 22050, 31648}, {8, 22050, 35776},
      {8, 22050, 37152},  {8, 22050, 30272}, {8, 22050, 34400}, {16, 11025, 9744},
  };
  for (int i = 0; i < 12; ++i) {
    std::string name = "SOUND_OUTER" + std::to_string(i + 1);
    SCOPED_TRACE(name);
    Blob blob = Resource(name.c_str(), "SOUND");
    ASSERT_NE(blob.data, nullptr);
    WaveFormat wave = ReadWave(blob);
    EXPECT_TRUE(wave.complete);
    EXPECT_EQ(wave.format, 1) << "PCM";
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.bits, sounds[i].bits);
    EXPECT_EQ(wave.rate, sounds[i].rate);
    EXPECT_EQ(wave.blockAlign, sounds[i].bits / 8);
    EXPECT_EQ(wave.byteRate, sounds[i].rate * sounds[i].bits / 8);
    EXPECT_EQ(wave.dataBytes, sounds[i].dataBytes);
  }
  EXPECT_EQ(Resource("SOUND_OUTER13", "SOUND").data, nullptr);

  Blob first = Resource("SOUND_OUTER1", "SOUND");
  Blob twelfth = Resource("SOUND_OUTER12", "SOUND");
  ASSERT_NE(first.data, nullptr);
  ASSERT_NE(twelfth.data, nullptr);
  // Equal sizes must be certain before memcmp reads first.size bytes from both.
  ASSERT_EQ(first.size, twelfth.size);
  EXPECT_EQ(std::memcmp(first.data, twelfth.data, first.size), 0) << "the twelfth is the first, byte for byte";
}

TEST(OrvaneResources, ThreeBlackBitmaps) {
  ASSERT_NE(Module(), nullptr);
  for (int id : {4352, 4353, 4354}) {
    SCOPED_TRACE("bitmap " + std::to_string(id));
    Blob blob = Resource(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    ASSERT_NE(blob.data, nullptr);
    ASSERT_GE(blob.size, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, blob.data, sizeof header);
    EXPECT_EQ(header.biWidth, 29);
    // A negative height only means that rows are stored top-down.
    EXPECT_EQ(std::abs(header.biHeight), 29);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    // Rows are padded to four bytes: 29 * 3 = 87 bytes of pixels take 88. The loop below skips the
    // pad byte.
    const DWORD stride = (29 * 3 + 3) / 4 * 4;
    ASSERT_GE(blob.size, header.biSize + stride * 29);
    const uint8_t* pixels = blob.data + header.biSize;
    for (int row = 0; row < 29; ++row)
      for (int byte = 0; byte < 29 * 3; ++byte) ASSERT_EQ(pixels[row * stride + byte], 0) << row << "/" << byte;
  }
}

TEST(OrvaneResources, VersionResource) {
  ASSERT_NE(Module(), nullptr);
  EXPECT_NE(Resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16) /* RT_VERSION */).data, nullptr);
}

}  // namespace
