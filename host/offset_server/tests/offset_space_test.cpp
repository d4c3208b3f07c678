// Serving of request blocks against the 64 KiB offset space, and seeding.
#include <gtest/gtest.h>

#include <cstring>

#include "host/offset_server/offset_space.h"

namespace {

using namespace offset_space;

struct Block {
  alignas(4) uint8_t bytes[256] = {};
  uint32_t end = 0;
  Block& Word(uint32_t v) {
    std::memcpy(bytes + end, &v, 4);
    end += 4;
    return *this;
  }
  Block& Read(uint32_t offset, uint32_t size) {
    Word(1).Word(offset).Word(size).Word(0);
    end += size;
    return *this;
  }
  Block& Write(uint32_t offset, uint32_t size, uint8_t fill) {
    Word(2).Word(offset).Word(size);
    std::memset(bytes + end, fill, size);
    end += size;
    return *this;
  }
};

class OffsetSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSpace(&space); }
  static OffsetSpace space;
};
OffsetSpace OffsetSpaceTest::space;

TEST_F(OffsetSpaceTest, ServesInBlockOrder) {
  std::memset(space.bytes + 0x100, 0x11, 4);
  Block b;
  b.Read(0x100, 4).Write(0x100, 4, 0x22).Read(0x100, 4).Write(0xFFFC, 4, 0x33).Word(0);
  ASSERT_EQ(ServeBlock(&space, b.bytes, sizeof b.bytes), 1u);
  EXPECT_EQ(b.bytes[16], 0x11);          // before the write
  EXPECT_EQ(b.bytes[20 + 16 + 16], 0x22);  // after it
  EXPECT_EQ(space.bytes[0xFFFF], 0x33);    // last byte of the space
}

// Bad blocks are refused whole: nothing served, nothing written anywhere.
TEST_F(OffsetSpaceTest, RefusesUnsoundBlocks) {
  const struct {
    const char* what;
    void (*build)(Block&);
    uint32_t blockSize;
  } cases[] = {
      {"unknown kind", [](Block& b) { b.Write(0x200, 4, 1).Word(3).Word(0).Word(0).Word(0); }, 256},
      {"read past the space", [](Block& b) { b.Write(0x200, 4, 1).Read(0xFFFE, 4).Word(0); }, 256},
      {"write past the space", [](Block& b) { b.Write(0x200, 4, 1).Write(0x10000, 1, 9).Word(0); }, 256},
      {"offset wraps", [](Block& b) { b.Write(0x200, 4, 1).Write(0xFFFFFFFF, 2, 9).Word(0); }, 256},
      {"read size past the block", [](Block& b) { b.Write(0x200, 4, 1).Word(1).Word(0).Word(0xFFFFFFF0).Word(0); }, 256},
      {"write size past the block", [](Block& b) { b.Write(0x200, 4, 1).Word(2).Word(0).Word(250); }, 256},
      {"header past the block", [](Block& b) { b.Write(0x200, 4, 1).Word(1).Word(0); }, 24},
      {"no terminator", [](Block& b) { b.Write(0x200, 4, 1); }, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetSpace(&space);
    Block b;
    c.build(b);
    Block before = b;
    offset_block::Block decoded;
    EXPECT_FALSE(offset_block::Block::Validate(b.bytes, c.blockSize, &decoded));
    EXPECT_EQ(ServeBlock(&space, b.bytes, c.blockSize), 0u);
    EXPECT_EQ(space.bytes[0x200], 0);
    EXPECT_EQ(std::memcmp(before.bytes, b.bytes, sizeof b.bytes), 0);
  }
}

// What the server, the client's double and the bench read of a block:
// each request as queued, at unaligned positions, reads as they came.
TEST(OffsetBlock, DecodesEachRequestInOrder) {
  Block b;
  b.Write(0x0B7C, 3, 0xAB).Read(0x1234, 5).Write(0x20, 0, 0).Read(0x40, 0).Word(0);
  std::memcpy(b.bytes + 15 + 12, "\x78\x56\x34\x12", 4);  // the first read's destination
  offset_block::Block block;
  ASSERT_TRUE(offset_block::Block::Validate(b.bytes, sizeof b.bytes, &block));
  EXPECT_EQ(block.Length(), b.end);
  EXPECT_EQ(block.RequestCount(), 4u);
  const struct { uint32_t kind, position, offset, size, dataPosition, destination; } want[] = {
      {2, 0, 0x0B7C, 3, 12, 0},
      {1, 15, 0x1234, 5, 31, 0x12345678},
      {2, 36, 0x20, 0, 48, 0},
      {1, 48, 0x40, 0, 64, 0},
  };
  uint32_t cursor = 0;
  offset_block::Request r;
  for (const auto& w : want) {
    ASSERT_TRUE(block.Next(&cursor, &r));
    EXPECT_EQ(r.kind, w.kind);
    EXPECT_EQ(r.position, w.position);
    EXPECT_EQ(r.offset, w.offset);
    EXPECT_EQ(r.size, w.size);
    EXPECT_EQ(r.dataPosition, w.dataPosition);
    EXPECT_EQ(r.destination, w.destination);
    EXPECT_EQ(r.data, b.bytes + w.dataPosition);
  }
  EXPECT_FALSE(block.Next(&cursor, &r));
  offset_block::Block unvalidated;
  cursor = 0;
  EXPECT_FALSE(unvalidated.Next(&cursor, &r));
}

TEST_F(OffsetSpaceTest, VersionAnswersSurviveTheClientTag) {
  const uint16_t tag = 1004;
  Block b;
  b.Read(0x3304, 4).Read(0x3308, 4).Word(2).Word(0x330A).Word(2);
  std::memcpy(b.bytes + b.end, &tag, 2);
  b.end += 2;
  b.Read(0x3308, 4).Word(0);
  ASSERT_EQ(ServeBlock(&space, b.bytes, sizeof b.bytes), 1u);
  uint32_t v[3];
  std::memcpy(&v[0], b.bytes + 16, 4);
  std::memcpy(&v[1], b.bytes + 36, 4);
  std::memcpy(&v[2], b.bytes + 54 + 16, 4);
  EXPECT_EQ(v[0], 0x19980005u);
  EXPECT_EQ(v[1], 0xFADE0000u | kDefaultSimulatorCode);
  EXPECT_EQ(v[2], v[1]);
  EXPECT_EQ(space.clientTag, 1004);
}

TEST_F(OffsetSpaceTest, SeedText) {
  EXPECT_EQ(SeedFromText(&space,
                         "# tanks\n"
                         "0x0B7C 4 4194304   # centre level\n"
                         "0x0B80 4 0x1234\r\n"
                         "\n"
                         "0x282C 8 12.5\n"
                         "0x2870 4 -2\n"
                         "0x3308 4 0xFADE0009\n"
                         "0xFFFF 1 255"),
            0u);
  uint32_t w;
  double d;
  std::memcpy(&w, space.bytes + 0x0B7C, 4);
  EXPECT_EQ(w, 4194304u);
  std::memcpy(&w, space.bytes + 0x0B80, 4);
  EXPECT_EQ(w, 0x1234u);
  std::memcpy(&d, space.bytes + 0x282C, 8);
  EXPECT_EQ(d, 12.5);
  std::memcpy(&w, space.bytes + 0x2870, 4);
  EXPECT_EQ(int32_t(w), -2);
  EXPECT_EQ(space.simulatorWord, 0xFADE0009u);
  EXPECT_EQ(space.serverVersion, 0x19980005u);
  EXPECT_EQ(space.bytes[0xFFFF], 255);

  const struct { const char* text; uint32_t line; } bad[] = {
      {"0x10 3 1", 1}, {"0x10 4", 1}, {"\n0xFFFE 4 1", 2}, {"0x10 2 1.5", 1}, {"zz 4 1", 1},
  };
  for (const auto& c : bad) EXPECT_EQ(SeedFromText(&space, c.text), c.line) << c.text;
}

}  // namespace
