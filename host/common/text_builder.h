// Text built into a fixed buffer: appends that never overrun it and say
// whether all of the text fitted. The one way host code puts a line or a
// message together; no caller counts room by hand.
//
//   char line[96];
//   TextBuilder out(line, sizeof line);
//   out.Format("gauge %s", name);
//   if (!out.Append(", cycle") || !out.Format(" %u", cycle)) ...  // cut short
//
// A builder that ran out keeps what fitted (always terminated) and refuses
// every later append, so a cut line never gets a tail glued on.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace text_builder {

class TextBuilder {
 public:
  TextBuilder(char* buffer, size_t size) : buffer_(buffer), size_(size) {
    if (size_ > 0) buffer_[0] = '\0';
  }

  // printf-style; false, and nothing more is taken, when it does not fit.
  __attribute__((format(printf, 2, 3))) bool Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    bool fitted = FormatV(format, arguments);
    va_end(arguments);
    return fitted;
  }

  bool FormatV(const char* format, va_list arguments) {
    if (full_ || size_ == 0) return Refuse();
    size_t room = size_ - length_;
    int n = std::vsnprintf(buffer_ + length_, room, format, arguments);
    if (n < 0 || size_t(n) >= room) {
      buffer_[length_] = '\0';  // nothing of a piece that does not fit whole
      return Refuse();
    }
    length_ += size_t(n);
    return true;
  }

  bool Append(const char* text) { return Format("%s", text); }
  bool Append(char c) { return Format("%c", c); }

  // Puts text back to its first n characters (n <= Length()), and takes appends again.
  void Truncate(size_t n) {
    if (n > length_ || size_ == 0) return;
    length_ = n;
    buffer_[n] = '\0';
    full_ = false;
  }

  const char* Text() const { return size_ > 0 ? buffer_ : ""; }
  size_t Length() const { return length_; }
  // True while everything asked for has fitted.
  bool Fitted() const { return !full_; }

 private:
  bool Refuse() {
    full_ = true;
    return false;
  }

  char* buffer_;
  size_t size_;
  size_t length_ = 0;
  bool full_ = false;
};

// Words for a usage text: text's words (Markdown code marks left out) from
// column on, wrapped before width, each later line indented by indent;
// then a newline. The one wrapper of the program's tables for people.
inline bool AppendWrapped(TextBuilder* out, const char* text, int column, int indent, int width) {
  bool first = true;
  for (const char* p = text; *p != '\0';) {
    while (*p == ' ') ++p;
    if (*p == '\0') break;
    const char* end = p;
    while (*end != '\0' && *end != ' ') ++end;
    int length = 0;
    for (const char* q = p; q < end; ++q) length += *q != '`';
    if (!first && column + 1 + length > width) {
      out->Format("\n%*s", indent, "");
      column = indent;
    } else if (!first) {
      out->Append(' ');
      column += 1;
    }
    for (const char* q = p; q < end; ++q)
      if (*q != '`') out->Append(*q);
    column += length;
    first = false;
    p = end;
  }
  return out->Append('\n');
}

}  // namespace text_builder
