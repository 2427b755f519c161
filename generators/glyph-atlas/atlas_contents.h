// What the glyph atlas holds: each font (style and em size) that the editor, its
// controls and the picture generator draw text in, with the characters drawn in it.
// Every font also holds '?', which stands in for a character it lacks.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quellar::glyphgen {

struct tAtlasFontEntry {
  bool Bold;
  int EmPixels;
  std::u32string Characters;
};

// Printable ASCII (every caption, note name, number, unit and value text of the
// editor and of the parameters is ASCII) and the copyright sign.
inline std::u32string TextCharacters() {
  std::u32string s;
  for (char32_t c = 0x20; c <= 0x7E; ++c) s += c;
  return s + U"\u00A9";
}

inline std::array<tAtlasFontEntry, 4> AtlasFonts() {
  return {{
      // The form's labels (version, node captions, pitch range), the knobs' scale
      // captions, and the faceplate's plain captions: font height -11.
      {false, 11, TextCharacters()},
      // The faceplate's bold captions and the knobs' bold "Off".
      {true, 11, TextCharacters()},
      // The pi picture (generators/editor-art, PiGlyph).
      {true, 12, U"?\u03C0"},
      // The logo's name at the size it is drawn (generators/editor-art, Logo).
      {true, 34, U"?Quelar"},
  }};
}

}  // namespace quellar::glyphgen
