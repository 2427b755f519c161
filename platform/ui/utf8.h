// Minimal UTF-8 walking for text output: code points one by one, malformed bytes
// read as U+FFFD, never reading past the end.
#pragma once

#include <string_view>

namespace quellar::ui {

// Decodes the code point at `pos` and advances `pos` past it. pos < text.size().
inline char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto b0 = static_cast<unsigned char>(text[pos++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    if (pos >= text.size()) return 0xFFFD;
    const auto b = static_cast<unsigned char>(text[pos]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
    ++pos;
  }
  return cp;
}

// Number of characters (code points) in the text.
inline int CharacterCount(std::string_view text) {
  int n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) NextCodePoint(text, pos);
  return n;
}

}  // namespace quellar::ui
