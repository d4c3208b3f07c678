/*
 * Checks TextBuilder on buffers that are roomy, exactly full, too small and of no bytes, by its
 * text, length and fitted state and by guard bytes that an overrun would change.
 */
#include "host/common/text_builder.h"

#include <gtest/gtest.h>

#include <cstring>

using text_builder::TextBuilder;

namespace {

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
