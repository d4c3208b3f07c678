// A module that does not load, in words: each fixture is loaded as the host
// loads a .gau, and the words must say why.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/simulator/load_error.h"

namespace {

// SCRATCH: an empty folder of this test; GAUGES: the built modules, where
// no FSSound.dll lies (the test program does not load one either).
const std::string kScratch = SCRATCH;
const std::string kGauges = GAUGES;

std::string LoadAndDescribe(const std::string& path) {
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module != nullptr) {
    FreeLibrary(module);
    return "loaded";
  }
  DWORD error = GetLastError();
  char text[512];
  load_error::DescribeLoadError(path.c_str(), error, text, sizeof text);
  return text;
}

void Write(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

class LoadError : public ::testing::Test {
 protected:
  void SetUp() override { CreateDirectoryA(kScratch.c_str(), nullptr); }
};

TEST_F(LoadError, SaysWhyAModuleDoesNotLoad) {
  std::string fixture = ReadAll(kGauges + "\\Fixture.gau");
  ASSERT_GT(fixture.size(), 0x200u);

  Write(kScratch + "\\notes.gau", "a text file, not a module\r\n");
  Write(kScratch + "\\empty.gau", "");
  // The same module marked as made for x86-64 (the machine word of its file header).
  std::string wide = fixture;
  uint32_t peAt = 0;
  std::memcpy(&peAt, wide.data() + 0x3C, 4);
  wide[peAt + 4] = '\x64';
  wide[peAt + 5] = '\x86';
  Write(kScratch + "\\wide.gau", wide);

  // A folder where FSSound.dll lies beside the module, but itself needs a
  // DLL that is nowhere (the module's bytes, its import renamed).
  std::string chained = kScratch + "\\chained";
  CreateDirectoryA(chained.c_str(), nullptr);
  Write(chained + "\\Fixture.gau", fixture);
  std::string needy = fixture;
  for (size_t at = needy.find("FSSound.dll"); at != std::string::npos; at = needy.find("FSSound.dll", at))
    needy.replace(at, 11, "NoSound.dll");
  Write(chained + "\\FSSound.dll", needy);

  struct Case {
    std::string path;
    std::string words;  // the start of the words
  };
  const Case cases[] = {
      {kScratch + "\\no_such.gau", "not found"},
      {kScratch + "\\no_such_folder\\Fixture.gau", "not found"},
      {kScratch + "\\notes.gau", "not a 32-bit Windows DLL (no Windows program header)"},
      {kScratch + "\\empty.gau", "not a 32-bit Windows DLL (no Windows program header)"},
      {kScratch + "\\wide.gau", "not a 32-bit Windows DLL (a 64-bit one)"},
      {kGauges + "\\Fixture.gau", "needs FSSound.dll, which cannot be found"},
      {chained + "\\Fixture.gau", "needs FSSound.dll, which needs NoSound.dll, which cannot be found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string words = LoadAndDescribe(c.path);
    EXPECT_EQ(words.rfind(c.words, 0), 0u) << words;
  }
  // The module itself is sound: with its library loaded first it loads.
  HMODULE library = LoadLibraryA((kGauges + "\\..\\bin\\FSSound.dll").c_str());
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(LoadAndDescribe(kGauges + "\\Fixture.gau"), "loaded");
  FreeLibrary(library);
}

TEST_F(LoadError, AnyOtherFailureGivesTheSystemsWordsAndTheNumber) {
  // A sound module whose imports all exist: only the error itself is left to tell.
  HMODULE library = LoadLibraryA((kGauges + "\\..\\bin\\FSSound.dll").c_str());
  ASSERT_NE(library, nullptr);
  char text[512];
  load_error::DescribeLoadError((kGauges + "\\Fixture.gau").c_str(), ERROR_DLL_INIT_FAILED, text, sizeof text);
  FreeLibrary(library);
  std::string words = text;
  const std::string number = " (error 1114)";
  ASSERT_GT(words.size(), number.size()) << words;
  EXPECT_EQ(words.substr(words.size() - number.size()), number) << words;
  EXPECT_EQ(words.find("no message"), std::string::npos) << words;
}

}  // namespace
