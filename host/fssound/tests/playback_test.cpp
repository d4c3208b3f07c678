// What FSSound.dll would play, through a recording twin of the audio output:
// paths taken from the root, several sounds at once, loops, stop and free,
// and nothing at all without playback or without a device.
#include "host/fssound/playback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// SCRATCH: a folder of this test, standing for the simulator's main folder.
const std::string kRoot = SCRATCH;

struct FakeVoice {
  std::string path;
  bool loop;
  uint32_t samples;
  bool done;     // the test says a sound played once has ended
  bool stopped;  // the player gave the device back
};

struct Fake {
  UINT devices = 1;
  bool failStart = false;
  std::vector<FakeVoice*> voices;  // every start, in order
};
Fake fake;

playback::Voice* FakeStart(const char* path, const playback::Wav& wav, bool loop, MMRESULT* error) {
  if (fake.failStart) {
    *error = MMSYSERR_ALLOCATED;
    return nullptr;
  }
  fake.voices.push_back(new FakeVoice{path, loop, wav.dataSize, false, false});
  return reinterpret_cast<playback::Voice*>(fake.voices.back());
}
bool FakeDone(playback::Voice* voice) { return reinterpret_cast<FakeVoice*>(voice)->done; }
void FakeStop(playback::Voice* voice) { reinterpret_cast<FakeVoice*>(voice)->stopped = true; }
UINT FakeDevices() { return fake.devices; }
const playback::AudioOps kFake = {FakeDevices, FakeStart, FakeDone, FakeStop};

// "RIFF" size "WAVE" and the chunks given.
std::string Riff(const std::string& chunks) {
  uint32_t size = static_cast<uint32_t>(4 + chunks.size());
  return "RIFF" + std::string(reinterpret_cast<const char*>(&size), 4) + "WAVE" + chunks;
}
std::string Chunk(const char* id, const std::string& body, uint32_t declared = ~0u) {
  uint32_t size = declared != ~0u ? declared : static_cast<uint32_t>(body.size());
  std::string chunk = std::string(id, 4) + std::string(reinterpret_cast<const char*>(&size), 4) + body;
  if (declared == ~0u && body.size() % 2 != 0) chunk += '\0';
  return chunk;
}
std::string PcmFormat() {
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 11025, 11025, 1, 8, 0};
  return std::string(reinterpret_cast<const char*>(&format), 16);
}
std::string Samples(size_t n) { return std::string(n, '\x80'); }

void Write(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    for (FakeVoice* voice : fake.voices) delete voice;
    fake = Fake{};
    playback::Disable();
    CreateDirectoryA(kRoot.c_str(), nullptr);
    CreateDirectoryA((kRoot + "\\SOUND").c_str(), nullptr);
    CreateDirectoryA((kRoot + "\\SOUND\\ZK8_N1").c_str(), nullptr);
    for (const char* name : {"Hol_VSU", "VSU_Act", "VSU_Shut", "VSU_Strt"})
      Write(kRoot + "\\SOUND\\ZK8_N1\\" + name + ".wav", Riff(Chunk("fmt ", PcmFormat()) + Chunk("data", Samples(100))));
  }
  void TearDown() override { playback::Disable(); }

  // As FSSound's load does: resolve, read, attach to the handle.
  void Load(SoundHandle handle, const char* path) {
    char resolved[MAX_PATH];
    ASSERT_TRUE(playback::Resolve(path, resolved, sizeof resolved)) << path;
    playback::Wav wav;
    ASSERT_TRUE(playback::Read(resolved, &wav)) << resolved;
    playback::Attach(handle, &wav, resolved);
  }

  // path as the player resolves it: under the root made absolute.
  static std::string Under(const std::string& root, const char* path) {
    char full[MAX_PATH];
    GetFullPathNameA(root.c_str(), sizeof full, full, nullptr);
    return std::string(full) + "\\" + path;
  }
};

TEST_F(Playback, PathsAreTakenFromTheRoot) {
  char current[MAX_PATH];
  GetCurrentDirectoryA(sizeof current, current);
  struct Case {
    const char* root;
    const char* path;
    std::string resolved;
  };
  const Case cases[] = {
      {"C:\\sim", "SOUND\\ZK8_N1\\Hol_VSU.wav", "C:\\sim\\SOUND\\ZK8_N1\\Hol_VSU.wav"},
      {"C:\\sim\\", "Sound\\qdx1.wav", "C:\\sim\\Sound\\qdx1.wav"},
      {"C:\\", "Sound\\qdx1.wav", "C:\\\\Sound\\qdx1.wav"},
      {"C:\\sim", "D:\\elsewhere\\x.wav", "D:\\elsewhere\\x.wav"},
      {"C:\\sim", "\\top\\x.wav", "\\top\\x.wav"},
      {"sim", "Sound\\qdx1.wav", std::string(current) + "\\sim\\Sound\\qdx1.wav"},
      {nullptr, "Sound\\qdx1.wav", std::string(current) + "\\Sound\\qdx1.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root != nullptr ? c.root : "(no root)");
    ASSERT_TRUE(playback::Enable(c.root, &kFake));
    char resolved[MAX_PATH];
    ASSERT_TRUE(playback::Resolve(c.path, resolved, sizeof resolved));
    EXPECT_STREQ(resolved, c.resolved.c_str());
  }
  ASSERT_TRUE(playback::Enable("C:\\sim", &kFake));
  char small[16];
  EXPECT_FALSE(playback::Resolve("SOUND\\ZK8_N1\\Hol_VSU.wav", small, sizeof small));
}

TEST_F(Playback, SeveralSoundsPlayAtOnceLoopedOnesUntilStopped) {
  ASSERT_TRUE(playback::Enable(kRoot.c_str(), &kFake));
  Load(1, "SOUND\\ZK8_N1\\Hol_VSU.wav");
  Load(2, "SOUND\\ZK8_N1\\VSU_Act.wav");
  Load(3, "SOUND\\ZK8_N1\\VSU_Strt.wav");

  playback::Play(3, false);
  playback::Play(2, true);
  playback::Play(1, false);
  ASSERT_EQ(fake.voices.size(), 3u);
  EXPECT_EQ(fake.voices[0]->path, Under(kRoot, "SOUND\\ZK8_N1\\VSU_Strt.wav"));
  EXPECT_EQ(fake.voices[0]->samples, 100u);
  EXPECT_EQ(fake.voices[1]->path, Under(kRoot, "SOUND\\ZK8_N1\\VSU_Act.wav"));
  EXPECT_TRUE(fake.voices[1]->loop);
  EXPECT_FALSE(fake.voices[0]->loop);
  for (SoundHandle handle : {1u, 2u, 3u}) EXPECT_TRUE(playback::Playing(handle)) << handle;
  EXPECT_TRUE(playback::Looping(2));
  EXPECT_FALSE(playback::Looping(3));

  // A sound played once ends by itself and gives its device back.
  fake.voices[2]->done = true;
  EXPECT_FALSE(playback::Playing(1));
  EXPECT_TRUE(fake.voices[2]->stopped);

  // Played again while it plays: from the beginning, on a fresh device.
  playback::Play(3, false);
  ASSERT_EQ(fake.voices.size(), 4u);
  EXPECT_TRUE(fake.voices[0]->stopped);
  EXPECT_FALSE(fake.voices[3]->stopped);

  // Stop silences only its own sound; free forgets it, so a later play is silent.
  playback::Stop(2);
  EXPECT_TRUE(fake.voices[1]->stopped);
  EXPECT_FALSE(playback::Playing(2));
  EXPECT_TRUE(playback::Playing(3));
  playback::Free(3);
  EXPECT_TRUE(fake.voices[3]->stopped);
  playback::Play(3, false);
  EXPECT_EQ(fake.voices.size(), 4u);
  EXPECT_FALSE(playback::Playing(3));
  // The looped sound plays again after its stop.
  playback::Play(2, true);
  EXPECT_TRUE(playback::Looping(2));
}

TEST_F(Playback, ResetSilencesAndForgetsEverySound) {
  ASSERT_TRUE(playback::Enable(kRoot.c_str(), &kFake));
  Load(1, "SOUND\\ZK8_N1\\VSU_Act.wav");
  Load(2, "SOUND\\ZK8_N1\\VSU_Strt.wav");
  playback::Play(1, true);
  playback::Play(2, false);
  playback::Reset();
  ASSERT_EQ(fake.voices.size(), 2u);
  EXPECT_TRUE(fake.voices[0]->stopped);
  EXPECT_TRUE(fake.voices[1]->stopped);
  // Playback stays on, but the sounds are gone until they are loaded again.
  EXPECT_TRUE(playback::Enabled());
  playback::Play(1, true);
  EXPECT_EQ(fake.voices.size(), 2u);
  Load(1, "SOUND\\ZK8_N1\\VSU_Act.wav");
  playback::Play(1, true);
  EXPECT_TRUE(playback::Looping(1));
}

TEST_F(Playback, HandlesWithoutASoundAreLeftAlone) {
  ASSERT_TRUE(playback::Enable(kRoot.c_str(), &kFake));
  Load(1, "SOUND\\ZK8_N1\\VSU_Act.wav");
  playback::Play(1, true);
  for (SoundHandle stranger : {0u, 2u, 64u, 65u, 0xFFFFFFFFu}) {
    playback::Stop(stranger);
    playback::Free(stranger);
    playback::Play(stranger, false);
  }
  ASSERT_EQ(fake.voices.size(), 1u);
  EXPECT_FALSE(fake.voices[0]->stopped);
  EXPECT_TRUE(playback::Looping(1));
}

TEST_F(Playback, NothingPlaysWithoutPlaybackOrWithoutADevice) {
  // Off: a sound attached anyway is never started.
  playback::Wav wav;
  ASSERT_TRUE(playback::Read(Under(kRoot, "SOUND\\ZK8_N1\\VSU_Act.wav").c_str(), &wav));
  playback::Attach(1, &wav, "VSU_Act.wav");
  playback::Play(1, true);
  EXPECT_FALSE(playback::Playing(1));

  // No device: Enable says so and playback stays off.
  fake.devices = 0;
  EXPECT_FALSE(playback::Enable(kRoot.c_str(), &kFake));
  EXPECT_FALSE(playback::Enabled());
  Load(2, "SOUND\\ZK8_N1\\VSU_Act.wav");
  playback::Play(2, true);
  EXPECT_FALSE(playback::Playing(2));
  EXPECT_TRUE(fake.voices.empty());

  // A device that refuses a sound: that play is silent, the next one plays.
  fake.devices = 1;
  ASSERT_TRUE(playback::Enable(kRoot.c_str(), &kFake));
  Load(3, "SOUND\\ZK8_N1\\VSU_Act.wav");
  fake.failStart = true;
  playback::Play(3, false);
  EXPECT_FALSE(playback::Playing(3));
  fake.failStart = false;
  playback::Play(3, false);
  EXPECT_TRUE(playback::Playing(3));
}

TEST_F(Playback, OnlyReadableWaveFilesLoad) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file at all
    bool loads;
    uint32_t samples;
  };
  const Case cases[] = {
      {"missing", "", false, 0},
      {"text", "a text file, not a sound\r\n", false, 0},
      {"no_format", Riff(Chunk("data", Samples(10))), false, 0},
      {"short_format", Riff(Chunk("fmt ", PcmFormat().substr(0, 14)) + Chunk("data", Samples(10))), false, 0},
      {"no_samples", Riff(Chunk("fmt ", PcmFormat()) + Chunk("data", "")), false, 0},
      // An odd-sized chunk is padded to an even length before the next.
      {"odd_chunk_first", Riff(Chunk("LIST", std::string(70001, 'x')) + Chunk("fmt ", PcmFormat()) + Chunk("data", Samples(7))),
       true, 7},
      // A data chunk that claims more than the file holds plays what is there.
      {"cut_short", Riff(Chunk("fmt ", PcmFormat()) + Chunk("data", Samples(40), 4000)), true, 40},
      {"huge_chunk", Riff(Chunk("JUNK", "", 0xFFFFFFF0u) + Chunk("fmt ", PcmFormat())), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kRoot + "\\" + c.name + ".wav";
    DeleteFileA(path.c_str());
    if (!c.bytes.empty()) Write(path, c.bytes);
    playback::Wav wav;
    EXPECT_EQ(playback::Read(path.c_str(), &wav), c.loads);
    if (c.loads) {
      EXPECT_EQ(wav.dataSize, c.samples);
    }
  }
}

}  // namespace
