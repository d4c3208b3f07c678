#include "host/common/whole_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// An allocation too large for the budget fails as it would in a 32-bit
// process that has no room, rather than being granted: a read that asks
// for room before it checks the size is seen.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=512"; }
#endif

namespace {

using whole_file::Status;

std::string Write(const char* name, const std::string& bytes) {
  std::string path = std::string(SCRATCH) + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

// A file of each length around the room: what fits is read whole with a
// NUL after it, one byte more is too large, never cut silently.
TEST(WholeFile, ReadsWhatFitsAndRefusesWhatDoesNot) {
  struct Case {
    const char* name;
    size_t bytes;
    Status wanted;
  } cases[] = {
      {"empty", 0, Status::Read}, {"short", 3, Status::Read}, {"exact", 7, Status::Read},
      {"one_over", 8, Status::TooLarge}, {"far_over", 100, Status::TooLarge},
  };
  for (const Case& c : cases) {
    std::string text(c.bytes, 'x');
    if (c.bytes > 1) text[1] = '\0';  // bytes, not a string
    std::string path = Write(c.name, text);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    size_t length = 99;
    EXPECT_EQ(whole_file::ReadInto(path.c_str(), buffer, sizeof buffer, &length), c.wanted) << c.name;
    if (c.wanted != Status::Read) continue;
    EXPECT_EQ(length, c.bytes) << c.name;
    EXPECT_EQ(std::memcmp(buffer, text.data(), c.bytes), 0) << c.name;
    EXPECT_EQ(buffer[c.bytes], '\0') << c.name;

    Status status;
    char* copy = whole_file::ReadNew(path.c_str(), 7, &length, &status);
    ASSERT_NE(copy, nullptr) << c.name;
    EXPECT_EQ(status, Status::Read);
    EXPECT_EQ(length, c.bytes);
    EXPECT_EQ(std::memcmp(copy, text.data(), c.bytes), 0) << c.name;
    EXPECT_EQ(copy[c.bytes], '\0');
    delete[] copy;
  }
}

TEST(WholeFile, TellsAFileTooLargeFromOneThatIsMissing) {
  std::string big = Write("big", std::string(64, 'b'));
  std::string missing = std::string(SCRATCH) + "/not_there";
  size_t length = 0;
  Status status;
  EXPECT_EQ(whole_file::ReadNew(big.c_str(), 63, &length, &status), nullptr);
  EXPECT_EQ(status, Status::TooLarge);
  // Refused by its size, before any room is asked for it (2 GB, sparse on disk).
  std::string huge = Write("huge", "");
  std::filesystem::resize_file(huge, (uintmax_t{1} << 31) - 1);
  EXPECT_EQ(whole_file::ReadNew(huge.c_str(), 63, &length, &status), nullptr);
  EXPECT_EQ(status, Status::TooLarge);
  std::remove(huge.c_str());
  EXPECT_EQ(whole_file::ReadNew(missing.c_str(), 63, &length, &status), nullptr);
  EXPECT_EQ(status, Status::CannotRead);
  char buffer[4];
  EXPECT_EQ(whole_file::ReadInto(missing.c_str(), buffer, sizeof buffer, &length), Status::CannotRead);
}

}  // namespace
