#include "host/common/text_builder.h"
#include "host/common/path_parts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using text_builder::TextBuilder;

namespace {

// A path too long for its message is cut in the middle, visibly, to the
// room given: its drive and file name still show; one that fits is whole.
TEST(PathParts, ShortenedCutsALongPathInTheMiddleToTheRoomGiven) {
  std::string deep = "Z:/" + std::string(200, 'd') + "/build/cross/live/session_1/live.txt";
  struct Case {
    std::string path;
    size_t size;
  };
  const Case cases[] = {{"Z:/out/live.txt", 64}, {"Z:/out/live.txt", 16}, {deep, 60}, {deep, 120}, {deep, 9}};
  for (const Case& c : cases) {
    char out[256];
    std::memset(out, 'x', sizeof out);
    path_parts::Shortened(c.path.c_str(), out, c.size);
    std::string got = out;
    EXPECT_LT(got.size(), c.size) << c.path;
    EXPECT_EQ(out[got.size() + 1], 'x') << "wrote past the text";
    if (c.path.size() < c.size) {
      EXPECT_EQ(got, c.path);
      continue;
    }
    EXPECT_EQ(got.size(), c.size - 1);
    size_t cut = got.find("...");
    ASSERT_NE(cut, std::string::npos) << got;
    EXPECT_EQ(c.path.compare(0, cut, got, 0, cut), 0) << got;  // its start
    std::string end = got.substr(cut + 3);
    EXPECT_EQ(c.path.compare(c.path.size() - end.size(), end.size(), end), 0) << got;  // its end
    EXPECT_GE(end.size(), (c.size - 4) / 2) << got;  // the end, where the file name is
  }
}

TEST(TextBuilder, KeepsWhatFittedAndRefusesEverythingAfterTheFirstPieceThatDidNot) {
  struct Case {
    size_t size;
    const char* pieces[3];
    const char* text;
    bool fitted;
  };
  const Case cases[] = {
      {8, {"abc", "def", nullptr}, "abcdef", true},
      {7, {"abc", "def", nullptr}, "abcdef", true},   // exactly full: the terminator fits
      {6, {"abc", "def", nullptr}, "abc", false},     // a piece that does not fit whole leaves nothing of it
      {6, {"abc", "defgh", "x"}, "abc", false},       // a short piece after a cut one is refused too
      {1, {"", "a", nullptr}, "", false},
  };
  for (const Case& c : cases) {
    char buffer[16];
    // The fill makes an overrun visible: buffer[c.size] lies just past the builder's share, so
    // each size must stay below 16.
    std::memset(buffer, '#', sizeof buffer);
    TextBuilder out(buffer, c.size);
    for (const char* piece : c.pieces)
      if (piece != nullptr) out.Append(piece);
    EXPECT_STREQ(out.Text(), c.text) << c.size;
    EXPECT_EQ(out.Fitted(), c.fitted) << c.size;
    EXPECT_EQ(out.Length(), std::strlen(c.text));
    EXPECT_EQ(buffer[c.size], '#') << "wrote past its buffer, size " << c.size;
  }
}

TEST(TextBuilder, FormatsAndTakesAppendsAgainAfterATruncate) {
  char buffer[12];
  TextBuilder out(buffer, sizeof buffer);
  EXPECT_TRUE(out.Format("%s=%d", "id", 557));
  // The 6 characters of "id=557" leave 12 - 6 = 6 bytes; this piece needs 9 and a terminator.
  EXPECT_FALSE(out.Format(" %s", "too long"));
  EXPECT_STREQ(out.Text(), "id=557");
  // Without this the refusal above would still hold and the next Append would fail.
  out.Truncate(2);
  EXPECT_TRUE(out.Fitted());
  EXPECT_TRUE(out.Append('!'));
  EXPECT_STREQ(out.Text(), "id!");
}

TEST(TextBuilder, ABufferOfNoBytesIsNeverWritten) {
  char byte = '#';
  TextBuilder out(&byte, 0);
  EXPECT_FALSE(out.Append("a"));
  EXPECT_STREQ(out.Text(), "");
  EXPECT_EQ(byte, '#');
}

}  // namespace
