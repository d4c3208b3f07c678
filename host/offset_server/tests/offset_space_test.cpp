// Serving of request blocks against the 64 KiB offset space, and seeding.
#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/offset_server/default_world.h"
#include "host/offset_server/offset_space.h"
#include "host/offset_server/request_text.h"
#include "host/offset_server/seed_file.h"

namespace {

using namespace offset_space;

// Builds a request block word by word. The fields follow one another with no padding, so a request
// may start at an unaligned position. end is both the write position and the length so far.
// Nothing here checks it against the 256 bytes, so a test must keep its requests within them.
struct Block {
  alignas(4) uint8_t bytes[256] = {};
  uint32_t end = 0;
  Block& Word(uint32_t v) {
    std::memcpy(bytes + end, &v, 4);
    end += 4;
    return *this;
  }
  // Appends the 16-byte read header (kind 1, offset, size, destination 0) and leaves size bytes
  // for the answer. With Read(0x100, 4) at position 0 the answer lands at bytes 16 to 19 and the
  // next request starts at 20.
  Block& Read(uint32_t offset, uint32_t size) {
    Word(1).Word(offset).Word(size).Word(0);
    end += size;
    return *this;
  }
  // Appends the 12-byte write header and its data. There is no destination word, so the data
  // starts four bytes earlier than in a read. The fill is one repeated byte; a value with
  // differing bytes has to be copied in by hand.
  Block& Write(uint32_t offset, uint32_t size, uint8_t fill) {
    Word(2).Word(offset).Word(size);
    std::memset(bytes + end, fill, size);
    end += size;
    return *this;
  }
};

class OffsetSpaceTest : public ::testing::Test {
 protected:
  // The space is static and shared by the fixture's tests, so this reset keeps one test's stores,
  // client tag and version words out of the next.
  void SetUp() override { ResetSpace(&space); }
  static OffsetSpace space;
};
OffsetSpace OffsetSpaceTest::space;

TEST_F(OffsetSpaceTest, ServesInBlockOrder) {
  std::memset(space.bytes + 0x100, 0x11, 4);
  Block b;
  // The positions are 0 for the first read, 20 for the write, 36 for the second read and 56 for
  // the last write. The last write covers 0xFFFC to 0xFFFF, which is the highest place where four
  // bytes still fit.
  b.Read(0x100, 4).Write(0x100, 4, 0x22).Read(0x100, 4).Write(0xFFFC, 4, 0x33).Word(0);
  ASSERT_EQ(ServeBlock(&space, b.bytes, sizeof b.bytes), 1u);
  EXPECT_EQ(b.bytes[16], 0x11);          // before the write
  // The second read starts at 20 + 16 = 36 and its answer follows the 16-byte header, at 52.
  EXPECT_EQ(b.bytes[20 + 16 + 16], 0x22);  // after it
  EXPECT_EQ(space.bytes[0xFFFF], 0x33);    // last byte of the space
}

// Bad blocks are refused whole: nothing served, nothing written anywhere.
TEST_F(OffsetSpaceTest, RefusesUnsoundBlocks) {
  // Each case opens with a sound write of 1s to 0x200, so a server that served requests while
  // still checking would leave a mark there. The wrapping case matters because 0xFFFFFFFF + 2 is 1
  // in 32 bits, which a plain check of the sum would let through. In the 24-byte case the block
  // ends after the second word of a header, and in the 16-byte case there is no room for a
  // terminator.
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
    // Taken after build and before serving, to show that a refused block gets no answers written
    // into it.
    Block before = b;
    offset_block::Block decoded;
    EXPECT_FALSE(offset_block::Block::Validate(b.bytes, c.blockSize, &decoded));
    EXPECT_EQ(ServeBlock(&space, b.bytes, c.blockSize), 0u);
    // The sound write at the front would have stored 1 here; 0 shows that checking ends before
    // serving begins.
    EXPECT_EQ(space.bytes[0x200], 0);
    EXPECT_EQ(std::memcmp(before.bytes, b.bytes, sizeof b.bytes), 0);
  }
}

// What the server, the client's double and the bench read of a block:
// each request as queued, at unaligned positions, reads as they came.
TEST(OffsetBlock, DecodesEachRequestInOrder) {
  Block b;
  // The sizes 3 and 5 push later headers off 4-byte boundaries: the requests start at 0, 15, 36
  // and 48, and the terminator at 64 makes the length 68. The two requests of size 0 check that an
  // empty request still counts and still moves the cursor past its header.
  b.Write(0x0B7C, 3, 0xAB).Read(0x1234, 5).Write(0x20, 0, 0).Read(0x40, 0).Word(0);
  // The destination is the fourth word of a read header, hence position 15 plus 12. The bytes are
  // little-endian and decode as 0x12345678.
  std::memcpy(b.bytes + 15 + 12, "\x78\x56\x34\x12", 4);  // the first read's destination
  offset_block::Block block;
  ASSERT_TRUE(offset_block::Block::Validate(b.bytes, sizeof b.bytes, &block));
  EXPECT_EQ(block.Length(), b.end);
  EXPECT_EQ(block.RequestCount(), 4u);
  // dataPosition is position plus 12 for a write and plus 16 for a read, so the read at 15 has its
  // data at 31. A write has no destination word and must report 0.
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
    // The data pointer goes into the validated buffer itself, so that buffer must outlive the
    // requests decoded from it.
    EXPECT_EQ(r.data, b.bytes + w.dataPosition);
  }
  EXPECT_FALSE(block.Next(&cursor, &r));
  offset_block::Block unvalidated;
  // The cursor goes back to 0 so that the refusal comes from the block not being validated, and
  // not from a cursor already at the end.
  cursor = 0;
  EXPECT_FALSE(unvalidated.Next(&cursor, &r));
}

// The server's copy of a shared block: the block's own bytes and nothing
// past its terminator, decoded from the copy whatever shared holds later.
TEST(OffsetBlock, CopiesTheBlockAndNothingPastIt) {
  Block b;
  b.Read(0x0B7C, 4).Write(0x2870, 8, 0x5A).Word(0);
  // The block is 44 bytes long: 16 + 4 for the read, 12 + 8 for the write and 4 for the
  // terminator. The 0x77 bytes after it differ from the 0xEE in the copy, so copying too much
  // would show.
  std::memset(b.bytes + b.end, 0x77, sizeof b.bytes - b.end);  // what follows the terminator
  uint8_t copy[sizeof b.bytes];
  std::memset(copy, 0xEE, sizeof copy);
  offset_block::Block block;
  ASSERT_TRUE(offset_block::Block::CopyValidated(b.bytes, sizeof b.bytes, copy, &block));
  ASSERT_EQ(block.Length(), b.end);
  EXPECT_EQ(block.Bytes(), copy);
  EXPECT_EQ(std::memcmp(copy, b.bytes, b.end), 0);
  for (uint32_t i = b.end; i < sizeof copy; ++i) ASSERT_EQ(copy[i], 0xEE) << "copied past the block at " << i;
  // Overwriting the source after the copy shows that Next decodes from the copy: the offset and
  // size below must still be the old ones.
  std::memset(b.bytes, 0xFF, b.end);
  uint32_t cursor = 0;
  offset_block::Request r;
  ASSERT_TRUE(block.Next(&cursor, &r));
  EXPECT_EQ(r.offset, 0x0B7Cu);
  ASSERT_TRUE(block.Next(&cursor, &r));
  EXPECT_EQ(r.size, 8u);
  // The source now starts with kind 0xFFFFFFFF, so the same call has to refuse it.
  EXPECT_FALSE(offset_block::Block::CopyValidated(b.bytes, sizeof b.bytes, copy, &block));
}

TEST_F(OffsetSpaceTest, VersionAnswersSurviveTheClientTag) {
  const uint16_t tag = 1004;
  Block b;
  // The tag write is built by hand because 1004 is 0x03EC, two different bytes that a fill cannot
  // give. Its offset 0x330A is the upper half of the word at 0x3308, which is read before and
  // after it.
  b.Read(0x3304, 4).Read(0x3308, 4).Word(2).Word(0x330A).Word(2);
  std::memcpy(b.bytes + b.end, &tag, 2);
  b.end += 2;
  b.Read(0x3308, 4).Word(0);
  ASSERT_EQ(ServeBlock(&space, b.bytes, sizeof b.bytes), 1u);
  uint32_t v[3];
  std::memcpy(&v[0], b.bytes + 16, 4);
  std::memcpy(&v[1], b.bytes + 36, 4);
  // The tag request takes 12 + 2 bytes from position 40, so the last read starts at 54 and its
  // answer at 70.
  std::memcpy(&v[2], b.bytes + 54 + 16, 4);
  EXPECT_EQ(v[0], 0x19980005u);
  EXPECT_EQ(v[1], 0xFADE0000u | kDefaultSimulatorCode);
  // The second read gives the same word as the first: the tag is kept in clientTag and does not
  // replace the 0xFADE half of the answer.
  EXPECT_EQ(v[2], v[1]);
  EXPECT_EQ(space.clientTag, 1004);
}

// A seed over the version words takes them as its answers, and only them:
// the byte after them and the client's tag stay as they were.
TEST_F(OffsetSpaceTest, SeededVersionWordsTakeNoMoreThanTheirBytes) {
  const uint16_t tag = 1004;
  Block b;
  b.Word(2).Word(0x330A).Word(2);
  std::memcpy(b.bytes + b.end, &tag, 2);
  b.end += 2;
  b.Word(0);
  ASSERT_EQ(ServeBlock(&space, b.bytes, sizeof b.bytes), 1u);
  const uint8_t after = 0x77;
  ASSERT_TRUE(Poke(&space, 0x330C, 1, &after));
  const uint32_t words[2] = {0x20000001u, 0xFADE0009u};
  // Eight bytes from 0x3304 end at 0x330B, just before the byte set to 0x77. They also cover
  // 0x330A, where the client stored its tag, yet a poke there changes the answer and leaves the
  // tag alone.
  ASSERT_TRUE(Poke(&space, 0x3304, 8, words));
  EXPECT_EQ(space.serverVersion, words[0]);
  EXPECT_EQ(space.simulatorWord, words[1]);
  EXPECT_EQ(space.clientTag, tag);
  uint8_t byte = 0;
  ASSERT_TRUE(Peek(&space, 0x330C, 1, &byte));
  EXPECT_EQ(byte, after);
  // One byte over them is taken too.
  const uint8_t low = 0x42;
  ASSERT_TRUE(Poke(&space, 0x3304, 1, &low));
  // The lowest byte is replaced and the other three stay: 0x20000001 becomes 0x20000042.
  EXPECT_EQ(space.serverVersion, (words[0] & ~0xFFu) | low);
}

TEST_F(OffsetSpaceTest, SeedText) {
  // Covers comments, a tab, a CRLF ending, an empty line and a last line without a newline. The
  // form of the value picks the encoding: 1.5 at size 4 is stored as a float, 12.5 at size 8 as a
  // double, and -2 as a two's complement integer.
  const char text[] =
      "# tanks\n"
      "0x0B7C 4 4194304   # centre level\n"
      "0x0B80\t4 0x1234\r\n"
      "\n"
      "0x282C 8 12.5\n"
      "0x2870 4 -2\n"
      "0x2874 4 0xFFFFFFFF\n"
      "0x2878 4 1.5\n"
      "0x3308 4 0xFADE0009\n"
      "0xFFFF 1 255";
  text_lines::ParseError error = {};
  // The length leaves out the literal's closing NUL, because a NUL byte within the text is
  // refused.
  ASSERT_TRUE(seed_file::SeedFromText(&space, text, sizeof text - 1, &error)) << error.line << error.message;
  uint32_t w;
  double d;
  float f;
  std::memcpy(&w, space.bytes + 0x0B7C, 4);
  EXPECT_EQ(w, 4194304u);
  std::memcpy(&w, space.bytes + 0x0B80, 4);
  EXPECT_EQ(w, 0x1234u);
  std::memcpy(&d, space.bytes + 0x282C, 8);
  EXPECT_EQ(d, 12.5);
  std::memcpy(&w, space.bytes + 0x2870, 4);
  EXPECT_EQ(int32_t(w), -2);
  std::memcpy(&w, space.bytes + 0x2874, 4);
  EXPECT_EQ(w, 0xFFFFFFFFu);
  std::memcpy(&f, space.bytes + 0x2878, 4);
  EXPECT_EQ(f, 1.5f);
  // A seed line at 0x3308 ends up in the server's version answer, while the word at 0x3304, which
  // no line names, keeps its reset value.
  EXPECT_EQ(space.simulatorWord, 0xFADE0009u);
  EXPECT_EQ(space.serverVersion, 0x19980005u);
  EXPECT_EQ(space.bytes[0xFFFF], 255);
}

// Every bad line is refused with its number and what is wrong; nothing is
// read in some other way than it was written.
TEST_F(OffsetSpaceTest, SeedTextRefusesWhatItCannotStoreAsWritten) {
  std::string longLine = "0x10 4 1 #" + std::string(200, 'x');
  const struct {
    const char* what;
    std::string text;
    int line;
    const char* message;
  } bad[] = {
      {"size 3", "0x10 3 1", 1, "size is not 1, 2, 4 or 8: 3"},
      {"no value", "0x10 4", 1, "needs OFFSET SIZE VALUE"},
      {"a field too many", "0x10 4 1 2", 1, "needs OFFSET SIZE VALUE"},
      {"past the space", "\n0xFFFE 4 1", 2, "offset outside the offset space: 0xFFFE"},
      {"offset past 32 bits", "0x100000010 4 1", 1, "offset outside"},
      {"fraction at size 2", "0x10 2 1.5", 1, "value does not fit the size: 1.5"},
      {"offset not a number", "zz 4 1", 1, "offset outside"},
      {"too large for its size", "0x10 1 256", 1, "value does not fit the size: 256"},
      {"too large for 4 bytes", "0x10 4 0x100000000", 1, "value does not fit"},
      {"too small for 2 bytes", "0x10 2 -32769", 1, "value does not fit"},
      {"digits then letters", "0x10 4 123456abc", 1, "value does not fit the size: 123456abc"},
      {"size with a fraction", "0x10 4.9 1", 1, "size is not 1, 2, 4 or 8: 4.9"},
      {"size without a value", "0x10 4.9", 1, "needs OFFSET SIZE VALUE"},
      {"past the float's range", "0x100 4 1.0e300", 1, "value does not fit the size: 1.0e300"},
      {"infinite double", "0x100 8 1.0e999", 1, "value does not fit"},
      {"not a number", "0x100 8 nan.", 1, "value does not fit"},
      {"a sign on the size", "0x10 +4 1", 1, "size is not"},
      {"a NUL ends nothing", std::string("0x10 4 1\n0x20 4 2\0\n0x30 4 3", 28), 2, "a NUL byte"},
      {"line too long", "0x10 4 1\n" + longLine, 2, "line too long"},
      {"too long within its value", "0x10 4 " + std::string(200, '1'), 1, "line too long"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    ResetSpace(&space);
    text_lines::ParseError error = {};
    // The size is passed along with the pointer so that the text after an embedded NUL still
    // reaches the parser.
    EXPECT_FALSE(seed_file::SeedFromText(&space, c.text.c_str(), c.text.size(), &error));
    EXPECT_EQ(error.line, c.line);
    // Looks for a part of the message, so a case may give just its start or leave out the rejected
    // value.
    EXPECT_NE(std::strstr(error.message, c.message), nullptr) << error.message;
  }
}

// The seed step of a scenario reads its value by the same rule.
TEST(SeedValue, BitsAndNumber) {
  // A size takes both signed and unsigned values of its width: at size 1, 255 gives 0xFF and -128
  // gives 0x80, while -129 is refused. At size 8 the hexadecimal limit is the signed one,
  // 0x7FFFFFFFFFFFFFFF. A leading zero does not mean octal, so 08 is 8. At size 4, 3.4e38 still
  // fits a float and 3.5e38 does not.
  const struct {
    const char* text;
    uint32_t size;
    bool ok;
    uint64_t bits;
  } cases[] = {
      {"255", 1, true, 0xFF},           {"-128", 1, true, 0x80},      {"-129", 1, false, 0},
      {"0xFFFF", 2, true, 0xFFFF},      {"-1", 4, true, 0xFFFFFFFF},  {"08", 4, true, 8},
      {"0x7FFFFFFFFFFFFFFF", 8, true, 0x7FFFFFFFFFFFFFFF},            {"0xFFFFFFFFFFFFFFFF", 8, false, 0},
      {"1.5", 4, true, 0x3FC00000},     {"3.4e38", 4, true, 0x7F7FC99E},
      {"3.5e38", 4, false, 0},          {"1.5", 1, false, 0},         {"", 4, false, 0},
      {" 1", 4, false, 0},              {"1", 3, false, 0},
      // Never guessed: a sign or a second 0x after the 0x, or nothing at all.
      {"0x-10", 4, false, 0},           {"0x+10", 4, false, 0},       {"0x0x10", 4, false, 0},
      {"0x", 4, false, 0},              {"0x 10", 4, false, 0},       {"-0x10", 4, false, 0},
      {"+10", 4, false, 0},             {"0X1f", 4, true, 0x1F},      {"0x0X10", 4, false, 0},
      {"0X0x10", 4, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    text_lines::SeedValue value = {};
    EXPECT_EQ(text_lines::ParseSeedValue(c.text, c.size, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value.bits, c.bits);
    }
  }
}

// The bench's world with no --seed: the APU's fuel search (its nine tanks
// in order, level then capacity) finds a tank that holds fuel and draws
// from it, and the version answers are the server's own.
TEST_F(OffsetSpaceTest, DefaultWorldHoldsFuelForTheApu) {
  char message[320] = "";
  ASSERT_TRUE(default_world::Seed(&space, message, sizeof message)) << message;
  // Each entry is the offset of a level word; the capacity word follows four bytes later.
  const uint32_t tanks[] = {0x0B74, 0x0B7C, 0x0B84, 0x0B8C, 0x0B94, 0x0B9C, 0x0BA4, 0x1244, 0x124C};
  uint32_t level = 0, capacity = 0;
  for (uint32_t tank : tanks) {
    std::memcpy(&level, space.bytes + tank, 4);
    std::memcpy(&capacity, space.bytes + tank + 4, 4);
    // Stopping here leaves level and capacity holding the first tank with fuel. If no tank has
    // any, level is 0 after the loop and the check below fails.
    if (level != 0) break;
  }
  EXPECT_GT(level, 0u) << "no tank holds fuel";
  // The cast drops the fraction, so the capacity must be at most 16777: at 16778 the quotient is
  // just under 1 and the draw becomes 0.
  EXPECT_GT(uint32_t(16777.216 / capacity), 0u) << "the APU draws nothing from it";
  EXPECT_EQ(space.serverVersion, kIpcMinimumServerVersion);
  EXPECT_EQ(space.simulatorWord, kIpcServerMarker << 16 | kDefaultSimulatorCode);
}

// A seed file: its whole, and the file and line in each message.
TEST_F(OffsetSpaceTest, SeedFileSaysWhichFileAndLine) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/seed_file_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string good = std::string(folder) + "/good.seed", bad = std::string(folder) + "/bad.seed",
              large = std::string(folder) + "/large.seed", missing = std::string(folder) + "/missing.seed";
  auto write = [](const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  write(good, "0x0B7C 4 8388608\n");
  write(bad, "0x0B7C 4 8388608\n0x0B80 4 12x\n");
  // Sound lines, one byte past the limit: refused whole, not cut.
  std::string lines;
  while (lines.size() <= seed_file::kMaxSeedBytes) lines += "0x0B7C 4 1\n";
  write(large, lines);
  // The missing file has to stay the last case, because the check after the loop looks at the
  // space as that case left it. A bad line is reported as path, line number and message; a fault
  // of the whole file has no line number.
  const struct {
    std::string path;
    bool ok;
    std::string message;
  } cases[] = {
      {good, true, ""},
      {bad, false, bad + ":2: value does not fit the size: 12x"},
      {large, false, large + ": larger than 1048576 bytes"},
      {missing, false, missing + ": cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ResetSpace(&space);
    char message[320] = "";
    EXPECT_EQ(seed_file::SeedFromFile(&space, c.path.c_str(), message, sizeof message), c.ok);
    EXPECT_EQ(message, c.message);
  }
  uint32_t w;
  std::memcpy(&w, space.bytes + 0x0B7C, 4);
  EXPECT_EQ(w, 0u) << "the missing file seeds nothing";
  // rmdir removes an empty folder only, so the files go first. The missing one was never created.
  for (const std::string& path : {good, bad, large}) std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace

namespace {

// A double is known by its first byte while the last store over it was
// its 8 bytes: a served write or a poke (a seed) alike; any store that
// overlaps it ends that.
TEST_F(OffsetSpaceTest, DoubleIsKnownByItsFirstByte) {
  Block b;
  b.Write(0x282C, 8, 0x40).Word(0);
  ASSERT_EQ(ServeBlock(&space, b.bytes, sizeof b.bytes), 1u);
  EXPECT_TRUE(DoubleAt(&space, 0x282C));
  // 0x2830 lies in the middle of the stored double, and a position inside one does not count as
  // its start.
  EXPECT_FALSE(DoubleAt(&space, 0x2830));
  const uint64_t bits = 0x4024000000000000;
  ASSERT_TRUE(Poke(&space, 0x2870, 8, &bits));
  EXPECT_TRUE(DoubleAt(&space, 0x2870));
  const uint16_t half = 1;
  // The double covers 0x282C to 0x2833. Stores at 0x2834 and at 0x2828 for 4 bytes touch its ends
  // without overlapping. The store at 0x2832 hits its last two bytes, the 8 bytes from 0x2826
  // reach its first two, and the last case hits its first byte.
  struct Case {
    uint32_t offset, size;
    bool stays;
  } cases[] = {{0x2834, 4, true}, {0x2828, 4, true}, {0x2832, 2, false}, {0x2826, 8, false}, {0x282C, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Stored afresh for each case, since an earlier overlapping store may have ended it.
    ASSERT_TRUE(Poke(&space, 0x282C, 8, &bits));
    uint8_t zeros[8] = {};
    ASSERT_TRUE(Poke(&space, c.offset, c.size, zeros));
    EXPECT_EQ(DoubleAt(&space, 0x282C), c.stays);
  }
  ASSERT_TRUE(Poke(&space, 0x2870, 2, &half));
  EXPECT_FALSE(DoubleAt(&space, 0x2870));
}

// One decoder of a request for people: the offsets pane and the server's
// log; and a double as seed text takes it back, the digits that matter.
TEST(RequestText, RequestsAndSeedDoubles) {
  char text[96];
  const double ten = 10.0;
  uint8_t eight[8];
  std::memcpy(eight, &ten, 8);
  // Every value little-endian, each byte its own weight.
  const uint8_t bytes[8] = {0x34, 0x12, 0x80, 0x00, 0xFE, 0, 0, 0};
  struct Request {
    bool write;
    uint32_t offset, size;
    const uint8_t* data;
    const char* text;
  } requests[] = {
      {true, 0x282C, 8, eight, "write 0x282C 8  10"},
      {false, 0x0B7C, 4, bytes, "read  0x0B7C 4  8393268"},
      {true, 0x0BB2, 2, bytes, "write 0x0BB2 2  4660"},
      {true, 0x0264, 1, bytes + 4, "write 0x0264 1  254"},
      {true, 0x3300, 3, bytes, "write 0x3300 3  (bytes)"},
  };
  for (const Request& r : requests) {
    text_builder::TextBuilder out(text, sizeof text);
    request_text::AppendRequest(&out, r.write, r.offset, r.size, r.data);
    EXPECT_STREQ(text, r.text);
  }

  // The text keeps a decimal point even for whole numbers and before an exponent, as in 1.0e+20,
  // and has as many digits as the value needs to come back exactly.
  struct Case {
    double value;
    const char* text;
  } cases[] = {{10.0, "10.0"},      {28.0, "28.0"},         {0.1, "0.1"},          {79205.994, "79205.994"},
               {-0.0, "-0.0"},      {1e20, "1.0e+20"},      {1e-7, "1.0e-07"},     {1e15, "1000000000000000.0"},
               {0.0001, "0.0001"},  {1.0 / 3, "0.3333333333333333"}, {-2.5, "-2.5"}};
  for (const Case& c : cases) {
    text_builder::TextBuilder seed(text, sizeof text);
    ASSERT_TRUE(request_text::AppendSeedDouble(&seed, c.value));
    EXPECT_STREQ(text, c.text);
    text_lines::SeedValue back;
    ASSERT_TRUE(text_lines::ParseSeedValue(text, 8, &back)) << text;
    uint64_t bits;
    std::memcpy(&bits, &c.value, 8);
    // Compares bits and not values, because -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(back.bits, bits) << text;
  }
  text_builder::TextBuilder seed(text, sizeof text);
  // A NaN has no form that seed text accepts, so it must be refused and not written.
  EXPECT_FALSE(request_text::AppendSeedDouble(&seed, std::nan("")));
}

}  // namespace
