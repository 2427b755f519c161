// Glyphs and font metrics for drawing text, from the glyph atlas built into the
// library (glyph_atlas.h: glyphs rasterised at build time, so no font engine and
// no font file at run time). A character or a size the atlas lacks is drawn as
// that header describes: '?' in a held size, blanks of half an em otherwise.
// The returned glyph pointers stay valid for the life of the process. Safe to
// call from several threads (a lock only on sizes the atlas lacks, never taken on
// an audio path).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"

namespace quellar::ui {

struct TGlyphImage {
  int Left = 0;  // bitmap's left edge relative to the pen position
  int Top = 0;   // bitmap's top row above the baseline
  int Width = 0;
  int Rows = 0;
  int Advance = 0;                // pen advance in whole pixels
  std::vector<uint8_t> Coverage;  // Width * Rows; 0 or 255 when binary, 0..255 when smoothed
};

struct TFontMetrics {
  int EmPixels = 0;
  int Ascent = 0;   // baseline below the cell top
  int Descent = 0;  // cell bottom below the baseline
  int Height = 0;   // Ascent + Descent: the height of a line of text
};

struct TPlacedGlyph {
  const TGlyphImage* Glyph = nullptr;
  int X = 0;  // pen position of the glyph from the start of the text
};

TFontMetrics MetricsOf(const TFont& font);
int TextWidthOf(const TFont& font, std::string_view utf8);
// The glyphs of a line of text with their pen positions; `smooth` picks
// anti-aliased coverage, otherwise binary glyphs. Advances are the same either way.
std::vector<TPlacedGlyph> LayoutText(const TFont& font, std::string_view utf8, bool smooth);

}  // namespace quellar::ui
