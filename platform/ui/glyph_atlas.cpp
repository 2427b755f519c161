/*
 * Maps a font description to a key of boldness and em size, then looks up fonts and glyphs in the
 * built-in tables. The face name plays no part in the key.
 */
#include "platform/ui/glyph_atlas.h"

#include <algorithm>

#include "platform/ui/utf8.h"

namespace quellar::ui::atlas {

namespace {
constexpr int kDefaultEmPixels = 11;
constexpr int kMaxEmPixels = 256;
}  // namespace

TFontKey KeyOf(const TFont& font) {
  TFontKey key;
  key.Bold = font.Bold();
  // The wider type lets the lowest int be negated without overflow.
  const long long height = font.Height();
  long long em = kDefaultEmPixels;
  if (height < 0) {
    em = -height;
  } else if (height > 0) {
    // A positive height is the cell height: scale by the face's em to cell ratio.
    const TFaceMetrics& face = kFaces[key.Bold ? 1 : 0];
    const long long units = face.UnitsPerEm, cell = static_cast<long long>(face.Ascender) - face.Descender;
    // Adding half a cell rounds to nearest: with 1000 units per em and a cell of 1200, height 12
    // gives 12600 / 1200 = 10.
    em = cell > 0 ? (height * units + cell / 2) / cell : height;
  }
  key.EmPixels = static_cast<int>(std::clamp<long long>(em, 1, kMaxEmPixels));
  return key;
}

const TAtlasFont* FindFont(TFontKey key) {
  for (size_t i = 0; i < kFontCount; ++i)
    if (kFonts[i].Bold == key.Bold && kFonts[i].EmPixels == key.EmPixels) return &kFonts[i];
  return nullptr;
}

const TAtlasGlyph* FindGlyph(const TAtlasFont& font, char32_t cp) {
  const TAtlasGlyph* first = kGlyphs + font.FirstGlyph;
  const TAtlasGlyph* last = first + font.GlyphCount;
  // The binary search needs each font's run of glyphs sorted by CodePoint.
  const TAtlasGlyph* it =
      std::lower_bound(first, last, cp, [](const TAtlasGlyph& g, char32_t c) { return g.CodePoint < c; });
  return it != last && it->CodePoint == cp ? it : nullptr;
}

bool AtlasHolds(const TFont& font, std::string_view utf8) {
  const TAtlasFont* held = FindFont(KeyOf(font));
  if (!held) return false;
  for (size_t pos = 0; pos < utf8.size();)
    if (!FindGlyph(*held, NextCodePoint(utf8, pos))) return false;
  return true;
}

}  // namespace quellar::ui::atlas
