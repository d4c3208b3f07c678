// The stand-ins as the simulator behaves: a one-shot sound ends after the
// length its WAV file gives, counted in panel cycles; a looped one plays
// until stopped; a sound whose file cannot be read fails its load. The logs keep exact totals past what they keep, and their readers
// are told what they missed. Variables are found whatever their ids.
//
// Through the fixture module (its "First" gauge loads Sound\fixture.wav at
// install; a click plays it, looped in the area's right half), natively and
// under Wine against Fixture.gau and FSSound.dll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "host/simulator/module_under_test.h"
#include "host/simulator/sim_host.h"
#include "host/simulator/sound_stand_in.h"
#include "tests/fixture_module/fixture_ids.h"

#ifndef _WIN32
// The fixture's one piece of state, its sound slot, is written anew by
// every install.
void RestoreModuleState() {}
#endif

namespace {

using sound_stand_in::Op;

// SCRATCH: a folder of this test, standing for the simulator's main folder.
const std::string kRoot = SCRATCH;

void MakeFolder(const std::string& path) {
#ifdef _WIN32
  CreateDirectoryA(path.c_str(), nullptr);
#else
  mkdir(path.c_str(), 0755);
#endif
}

std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Le16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

std::string Chunk(const char* id, const std::string& body, uint32_t declared = ~0u) {
  std::string chunk = std::string(id, 4) + Le32(declared != ~0u ? declared : uint32_t(body.size())) + body;
  if (body.size() % 2 != 0) chunk += '\0';
  return chunk;
}
std::string Riff(const std::string& chunks) { return "RIFF" + Le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }
std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bytesPerFrame, uint32_t perSecond = 0) {
  return Le16(tag) + Le16(channels) + Le32(rate) + Le32(perSecond != 0 ? perSecond : rate * bytesPerFrame) +
         Le16(bytesPerFrame) + Le16(uint16_t(8 * bytesPerFrame / channels));
}
std::string Pcm(uint16_t channels, uint32_t rate, uint16_t bytesPerFrame, size_t dataBytes) {
  return Riff(Chunk("fmt ", Format(1, channels, rate, bytesPerFrame)) + Chunk("data", std::string(dataBytes, '\x80')));
}

class SoundStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = FreshModuleUnderTest();
    sim_host::Reset(module_);
    sound_stand_in::Reset();
    MakeFolder(kRoot);
    MakeFolder(kRoot + "/Sound");
    sound_stand_in::SetRoot(kRoot.c_str());
    first_ = sim_host::FindGauge(module_, "First");
    ASSERT_NE(first_, nullptr);
  }
  void TearDown() override {
    sim_host::Remove(first_);
    std::remove(SoundFile().c_str());
    EXPECT_EQ(sim_host::TrapCount(), 0);
  }

  static std::string SoundFile() { return kRoot + "/Sound/fixture.wav"; }
  static void WriteSound(const std::string& bytes) {
    FILE* file = std::fopen(SoundFile().c_str(), "wb");
    ASSERT_NE(file, nullptr) << SoundFile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  void PlayOnce() { sim_host::Click(first_, 10, 10); }
  void PlayLooped() { sim_host::Click(first_, 60, 10); }
  bool Playing() const { return sound_stand_in::IsPlaying(kFixtureSoundPath); }
  // Panel cycles until the sound has ended, at most limit.
  int CyclesUntilEnded(int limit) {
    int cycles = 0;
    while (Playing() && cycles < limit) {
      sim_host::PanelCycle(module_);
      ++cycles;
    }
    return cycles;
  }

  sim_host::Module module_{};
  sim_host::AnyGaugeHeader* first_ = nullptr;
};

TEST_F(SoundStandIn, AOneShotSoundEndsAfterItsLengthInPanelCycles) {
  // Length = ceil(frames / rate * 18): the sound is heard in that many cycles.
  struct Case {
    const char* what;
    std::string file;
    int cycles;
  } cases[] = {
      {"one second, 22050 Hz mono 16-bit", Pcm(1, 22050, 2, 44100), 18},
      {"a single frame", Pcm(1, 22050, 2, 2), 1},
      {"one frame past a second rounds up", Pcm(1, 11025, 1, 11026), 19},
      {"2.5 s of 44100 Hz stereo 16-bit", Pcm(2, 44100, 4, 441000), 45},
      {"half a frame at the end is no frame", Pcm(1, 22050, 2, 44101), 18},
      {"the samples after a LIST chunk of odd size",
       Riff(Chunk("fmt ", Format(1, 1, 11025, 1)) + Chunk("LIST", "abc") + Chunk("data", std::string(11025, 'x'))), 18},
      {"a cut file plays what it holds",
       Riff(Chunk("fmt ", Format(1, 1, 11025, 1)) + Chunk("data", std::string(11024, 'x'), 22050)), 18},
      {"a compressed format by its bytes a second",
       Riff(Chunk("fmt ", Format(2, 1, 22050, 512, 11155)) + Chunk("data", std::string(11155 * 2, 'x'))), 36},
      // 12 + 24 + 8 + 4044: the data chunk's header is the last 8 of the 4096 bytes read.
      {"a data chunk whose header ends the first 4096 bytes",
       Riff(Chunk("fmt ", Format(1, 1, 11025, 1)) + Chunk("LIST", std::string(4044, 'i')) +
            Chunk("data", std::string(11025, 'x'))), 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSound(c.file);
    sound_stand_in::Reset();
    sim_host::Install(first_);
    EXPECT_EQ(sound_stand_in::LengthInCycles(kFixtureSoundPath), c.cycles);
    PlayOnce();
    ASSERT_TRUE(Playing());
    EXPECT_EQ(CyclesUntilEnded(1000), c.cycles);
    // Played again, it plays its whole length again.
    PlayOnce();
    EXPECT_EQ(CyclesUntilEnded(1000), c.cycles);
    sim_host::Remove(first_);
  }
}

TEST_F(SoundStandIn, PlayedAgainBeforeItEndsASoundStartsFromItsBeginning) {
  WriteSound(Pcm(1, 22050, 2, 44100));  // 18 cycles
  sim_host::Install(first_);
  PlayOnce();
  for (int i = 0; i < 10; ++i) sim_host::PanelCycle(module_);
  PlayOnce();
  EXPECT_EQ(CyclesUntilEnded(1000), 18);
}

TEST_F(SoundStandIn, ALoopedSoundPlaysUntilStopped) {
  WriteSound(Pcm(1, 22050, 2, 2));  // one cycle long
  sim_host::Install(first_);
  PlayLooped();
  for (int i = 0; i < 500; ++i) sim_host::PanelCycle(module_);
  EXPECT_TRUE(Playing());
  // Played once after the loop, it ends after its length again.
  PlayOnce();
  EXPECT_EQ(CyclesUntilEnded(10), 1);
}

// As the simulator's library: a file that is not there, or that is no
// sound that plays for a time, fails its load. The module sees the failure
// and plays nothing; each file is named once, however often it is loaded.
TEST_F(SoundStandIn, ASoundWhoseFileCannotBeReadFailsItsLoad) {
  struct Case {
    const char* what;
    std::string file;  // "" : no file at all
    const char* said;
  } cases[] = {
      {"no file", "", "no such file"},
      {"not a RIFF WAVE file", "RIFX....WAVEfmt ", "not a RIFF WAVE file"},
      {"no format chunk", Riff(Chunk("data", std::string(100, 'x'))), "no format chunk"},
      {"no samples", Riff(Chunk("fmt ", Format(1, 1, 22050, 2)) + Chunk("data", "")), "no samples"},
      {"a rate of 0", Riff(Chunk("fmt ", Format(1, 1, 0, 2)) + Chunk("data", std::string(100, 'x'))), "no length"},
      {"a data chunk past the first 4096 bytes",
       Riff(Chunk("fmt ", Format(1, 1, 11025, 1)) + Chunk("LIST", std::string(4046, 'i')) +
            Chunk("data", std::string(11025, 'x'))),
       "no samples (in its first 4096 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(SoundFile().c_str());
    if (!c.file.empty()) WriteSound(c.file);
    sound_stand_in::Reset();
    testing::internal::CaptureStderr();
    sim_host::Install(first_);
    sim_host::Remove(first_);
    sim_host::Install(first_);
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(sound_stand_in::CountOf(Op::Load, kFixtureSoundPath), 2);
    EXPECT_EQ(sound_stand_in::CallAt(0).result, 0);
    EXPECT_EQ(sound_stand_in::CallAt(sound_stand_in::CallCount() - 1).result, 0);
    // One line, naming the module's path, the file looked for and why.
    EXPECT_NE(said.find("the sound Sound\\fixture.wav does not load: "), std::string::npos) << said;
    EXPECT_NE(said.find("fixture.wav: "), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    PlayOnce();
    EXPECT_FALSE(Playing());
    EXPECT_EQ(sound_stand_in::CountOf(Op::Play, kFixtureSoundPath), 0);
    sim_host::Remove(first_);
  }
}

// A file that is there but cannot be read (here one of 3 GB, past what a
// 32-bit long or open reaches, sparse on disk) is not called missing, and
// its line names a reason.
TEST_F(SoundStandIn, AFileThatIsThereButCannotBeReadSaysWhy) {
  WriteSound("");
  std::filesystem::resize_file(SoundFile(), uintmax_t{3} << 30);
  testing::internal::CaptureStderr();
  sim_host::Install(first_);
  std::string said = testing::internal::GetCapturedStderr();
  std::remove(SoundFile().c_str());
  EXPECT_EQ(sound_stand_in::CallAt(0).result, 0);
  size_t at = said.find("fixture.wav: ");
  ASSERT_NE(at, std::string::npos) << said;
  std::string why = said.substr(at + std::strlen("fixture.wav: "));
  EXPECT_GT(why.size(), 1u) << said;  // more than the line's end
  EXPECT_EQ(why.find("no such file"), std::string::npos) << said;
  sim_host::Remove(first_);
}

// A load result a test gives wins over the file; without a main folder no
// file is read at all (a unit test's double): loads succeed and a sound
// plays until a test ends it.
TEST_F(SoundStandIn, ATestsLoadResultAndNoMainFolderReadNoFile) {
  std::remove(SoundFile().c_str());
  sound_stand_in::SetLoadResult(kFixtureSoundPath, 1);
  testing::internal::CaptureStderr();
  sim_host::Install(first_);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sound_stand_in::CallAt(0).result, 1);
  sim_host::Remove(first_);

  sound_stand_in::Reset();
  sound_stand_in::SetRoot("");
  testing::internal::CaptureStderr();
  sim_host::Install(first_);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sound_stand_in::CallAt(0).result, 1);
  PlayOnce();
  for (int i = 0; i < 1000; ++i) sim_host::PanelCycle(module_);
  EXPECT_TRUE(Playing());
  sound_stand_in::SetPlaying(kFixtureSoundPath, false);
  EXPECT_FALSE(Playing());
  sound_stand_in::SetRoot(kRoot.c_str());
}

TEST_F(SoundStandIn, OnlyAPanelCycleMovesASoundOn) {
  WriteSound(Pcm(1, 22050, 2, 2 * 2450));  // 2 cycles
  sim_host::Install(first_);
  PlayOnce();
  // Cycling one gauge, or evaluating, is not a panel cycle.
  for (int i = 0; i < 50; ++i) sim_host::Cycle(first_);
  EXPECT_TRUE(Playing());
  sim_host::BeginPanelCycle();
  EXPECT_TRUE(Playing());
  sim_host::BeginPanelCycle();
  EXPECT_FALSE(Playing());
}

// More calls than the logs keep, as in a long run: the totals stay exact,
// the last entries are there, and a reader that fell behind is told how
// many it missed, while one that kept up misses none.
TEST_F(SoundStandIn, LongRunsKeepExactTotalsAndTheLastEntries) {
  constexpr int kRounds = sound_stand_in::kKeptCalls + 4464;
  static_assert(sim_host::kKeptEntries == sound_stand_in::kKeptCalls);
  WriteSound(Pcm(1, 22050, 2, 44100));
  sim_host::Install(first_);
  sim_host::LogCursor keptUpCalls = {sound_stand_in::CallCount(), 0};
  sim_host::LogCursor keptUpEvents = {0, 0};
  int readCalls = 0, readEvents = 0;
  sound_stand_in::Call call;
  sim_host::KeyEvent event;
  for (int i = 0; i < kRounds; ++i) {
    PlayOnce();
    sim_host::Services()->triggerKeyEvent(uint32_t(i), uint32_t(i) ^ 0x5A5Au);  // as a module calls it
    if (i % 1000 == 999) {
      while (sound_stand_in::NextCall(&keptUpCalls, &call)) ++readCalls;
      while (sim_host::NextKeyEvent(&keptUpEvents, &event)) ++readEvents;
    }
  }
  while (sound_stand_in::NextCall(&keptUpCalls, &call)) ++readCalls;
  while (sim_host::NextKeyEvent(&keptUpEvents, &event)) ++readEvents;

  int plays = sound_stand_in::CountOf(Op::Play, kFixtureSoundPath);
  EXPECT_GE(plays, kRounds);
  EXPECT_EQ(sound_stand_in::CallCount(), sound_stand_in::CountOf(Op::Load, nullptr) + sound_stand_in::CountOf(Op::Play, nullptr) +
                                             sound_stand_in::CountOf(Op::IsPlaying, nullptr) +
                                             sound_stand_in::CountOf(Op::Stop, nullptr));
  EXPECT_EQ(readCalls, sound_stand_in::CallCount() - 1);  // all but the install's load
  EXPECT_EQ(keptUpCalls.dropped, 0);
  EXPECT_EQ(sim_host::KeyEventCount(), kRounds);
  EXPECT_EQ(readEvents, kRounds);
  EXPECT_EQ(keptUpEvents.dropped, 0);

  // The last entries, by index; the first ones are no longer kept.
  sim_host::KeyEvent last = sim_host::KeyEventAt(kRounds - 1);
  EXPECT_EQ(last.id, uint32_t(kRounds - 1));
  EXPECT_EQ(last.value, uint32_t(kRounds - 1) ^ 0x5A5Au);
  EXPECT_EQ(sim_host::KeyEventAt(0).id, 0u);
  EXPECT_EQ(sim_host::KeyEventAt(0).value, 0u);
  call = sound_stand_in::CallAt(sound_stand_in::CallCount() - 1);
  EXPECT_EQ(call.op, Op::Play);
  EXPECT_STREQ(call.path, kFixtureSoundPath);
  EXPECT_EQ(sound_stand_in::CallAt(0).op, Op{});

  // A reader from the start: the oldest kept entry first, the rest counted.
  sim_host::LogCursor late = {0, 0};
  ASSERT_TRUE(sim_host::NextKeyEvent(&late, &event));
  EXPECT_EQ(late.dropped, kRounds - sim_host::kKeptEntries);
  EXPECT_EQ(event.id, uint32_t(kRounds - sim_host::kKeptEntries));
  sim_host::LogCursor lateCalls = {0, 0};
  int kept = 0;
  while (sound_stand_in::NextCall(&lateCalls, &call)) ++kept;
  EXPECT_EQ(kept, sound_stand_in::kKeptCalls);
  EXPECT_EQ(lateCalls.dropped + kept, sound_stand_in::CallCount());
}

// Ids that all land on one index entry, and more of them than the host
// keeps: each keeps its own value and count, and the one too many is not kept.
TEST_F(SoundStandIn, VariablesAreFoundWhateverTheirIds) {
  constexpr int kKept = 256;
  auto id = [](int i) { return uint32_t(i) * 512u + 7u; };
  for (int i = 0; i < kKept; ++i) sim_host::SetVariable(id(i), i + 0.5);
  for (int round = 0; round < 2; ++round)
    for (int i = kKept - 1; i >= 0; --i) {
      ModuleVariable variable = {};
      variable.variableId = id(i);
      sim_host::Services()->lookupVariable(&variable);
      ASSERT_EQ(variable.value, i + 0.5) << i;
    }
  for (int i = 0; i < kKept; ++i) EXPECT_EQ(sim_host::LookupCount(id(i)), 2) << i;
  sim_host::SetVariable(id(kKept), 1.0);
  EXPECT_EQ(sim_host::Variable(id(kKept)), 0.0);
  EXPECT_EQ(sim_host::Variable(id(kKept - 1)), kKept - 0.5);
}

}  // namespace

// As many placements as the largest panel holds, each with a header of its
// own: every one keeps the values of its own last cycle, the 256th and the
// last as much as the first.
TEST_F(SoundStandIn, EveryGaugeUpToTheLimitKeepsItsValues) {
  constexpr int kPlacements = 1024;
  std::vector<sim_host::AnyGaugeHeader> placed(kPlacements, *first_);
  for (int i = 0; i < kPlacements; ++i) {
    sim_host::SetVariable(kInt32Variable, i);
    sim_host::Cycle(&placed[i]);
  }
  for (int i = 0; i < kPlacements; ++i) ASSERT_EQ(sim_host::LastValue(&placed[i], kInt32Layer), i) << "placement " << i;
  // Cycled again, each is found, not given a slot anew.
  sim_host::SetVariable(kInt32Variable, -1);
  sim_host::Cycle(&placed[kPlacements - 1]);
  EXPECT_EQ(sim_host::LastValue(&placed[kPlacements - 1], kInt32Layer), -1);
  EXPECT_EQ(sim_host::LastValue(&placed[255], kInt32Layer), 255);
}
