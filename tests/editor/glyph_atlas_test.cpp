// The glyph atlas: its data holds together, font descriptions find their fonts,
// and what it lacks is drawn as its header promises.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/glyph_atlas.h"
#include "platform/ui/glyph_cache.h"

namespace quellar::ui {
namespace {

// A negative height gives the em size in pixels, a positive one the height of the whole line, so
// -11 and 13 ask for different sizes (em 11 and em 12).
TFont FontOf(int height, bool bold = false, const char* name = "MS Sans Serif") {
  TFont f;
  f.SetName(name);
  f.SetHeight(height);
  f.SetBold(bold);
  return f;
}

TEST(GlyphAtlasTest, DataHoldsTogether) {
  ASSERT_GT(atlas::kFontCount, 0u);
  for (size_t f = 0; f < atlas::kFontCount; ++f) {
    const atlas::TAtlasFont& font = atlas::kFonts[f];
    SCOPED_TRACE("font " + std::to_string(f));
    EXPECT_GT(font.Ascent, 0);
    EXPECT_GT(font.Descent, 0);
    // An ASSERT, since the glyph loop below indexes kGlyphs over this range and must not run past
    // its end.
    ASSERT_LE(font.FirstGlyph + font.GlyphCount, atlas::kGlyphCount);
    EXPECT_NE(atlas::FindGlyph(font, U'?'), nullptr) << "every font holds its stand-in";
    // Compared by address: a second font with the same weight and em size would fail here, because
    // one key can lead to one entry only.
    EXPECT_EQ(atlas::FindFont({font.Bold, font.EmPixels}), &font);
    for (uint32_t i = 0; i < font.GlyphCount; ++i) {
      const atlas::TAtlasGlyph& g = atlas::kGlyphs[font.FirstGlyph + i];
      if (i > 0) {
        EXPECT_LT(atlas::kGlyphs[font.FirstGlyph + i - 1].CodePoint, g.CodePoint) << "sorted, no repeats";
      }
      EXPECT_GT(g.Advance, 0) << g.CodePoint;
      for (const atlas::TAtlasImage* image : {&g.Binary, &g.Smooth}) {
        ASSERT_GE(image->Width, 0);
        ASSERT_GE(image->Rows, 0);
        // Checked before the coverage loop reads the bytes. The cast makes the product size_t, so
        // large sizes cannot overflow int.
        ASSERT_LE(image->Offset + static_cast<size_t>(image->Width) * image->Rows, atlas::kCoverageSize);
      }
      for (int k = 0; k < g.Binary.Width * g.Binary.Rows; ++k) {
        const uint8_t c = atlas::kCoverage[g.Binary.Offset + k];
        ASSERT_TRUE(c == 0 || c == 255) << "binary coverage of U+" << g.CodePoint;
      }
    }
  }
}

// Negative heights are negated and held at 256, so -300 gives 256, and INT_MIN, which has no
// positive int counterpart, does too. Positive heights are scaled by 2048 / (1854 + 434): 13 gives
// 11.6, hence 12. Zero stands for the default, 11.
TEST(GlyphAtlasTest, FontDescriptionsFindTheirSizes) {
  const struct {
    int height;
    int em;
  } cases[] = {{-11, 11}, {0, 11}, {-1, 1}, {13, 12}, {1, 1}, {-300, 256}, {INT_MIN, 256}, {INT_MAX, 256}};
  for (const auto& c : cases) EXPECT_EQ(atlas::KeyOf(FontOf(c.height)).EmPixels, c.em) << c.height;
  EXPECT_TRUE(atlas::KeyOf(FontOf(-11, true)).Bold);
  // Both face names the editor uses are the one face.
  EXPECT_EQ(atlas::FindFont(atlas::KeyOf(FontOf(-11, false, "Arial"))), atlas::FindFont(atlas::KeyOf(FontOf(-11))));
  // Also backs the check above, which two null results would satisfy: here at least one of the
  // fonts must be found.
  EXPECT_NE(atlas::FindFont(atlas::KeyOf(FontOf(-11))), atlas::FindFont(atlas::KeyOf(FontOf(-11, true))));
}

TEST(GlyphAtlasTest, MissingCharacterIsDrawnAsQuestionMark) {
  const TFont font = FontOf(-11);
  // Returns the glyph's address, so the checks below ask for the very same glyph object, not
  // merely one that looks alike. Binary and smooth drawing have separate glyphs to compare.
  const auto question = [&](bool smooth) { return LayoutText(font, "?", smooth)[0].Glyph; };
  // A character no font holds, a malformed byte, a control character.
  for (const std::string missing : {"\xE4\xB8\x80", "\xFF", "\t"}) {
    EXPECT_FALSE(atlas::AtlasHolds(font, "a" + missing));
    EXPECT_EQ(TextWidthOf(font, missing), TextWidthOf(font, "?"));
    for (bool smooth : {false, true}) {
      const auto placed = LayoutText(font, "a" + missing + "b", smooth);
      // Each missing text counts as one character, whether it is three bytes of valid UTF-8 or a
      // single malformed byte.
      ASSERT_EQ(placed.size(), 3u);
      EXPECT_EQ(placed[1].Glyph, question(smooth));
      EXPECT_EQ(placed[2].X, placed[1].X + question(smooth)->Advance);
    }
  }
  EXPECT_TRUE(atlas::AtlasHolds(font, "a?b"));
  // The pi picture's font holds pi and '?' only.
  EXPECT_TRUE(atlas::AtlasHolds(FontOf(-12, true), "\xCF\x80"));
  EXPECT_FALSE(atlas::AtlasHolds(FontOf(-12, true), "A"));
}

TEST(GlyphAtlasTest, SizeNotHeldHasDesignMetricsAndBlankGlyphs) {
  const struct {
    int height;
    // For em 22: 22 * 1854 / 2048 = 19.9 gives 20, and 22 * 434 / 2048 = 4.7 gives 5. Each is
    // rounded up by itself, so height 20 (em 18) yields 17 + 4 = 21, one more than asked.
    int em, ascent, descent;  // ascent and descent: Liberation Sans's 1854 and 434 of 2048 units, rounded up
  } cases[] = {{-22, 22, 20, 5}, {-1, 1, 1, 1}, {20, 18, 17, 4}, {-256, 256, 232, 55}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const TFont font = FontOf(c.height);
    EXPECT_EQ(atlas::FindFont(atlas::KeyOf(font)), nullptr);
    EXPECT_FALSE(atlas::AtlasHolds(font, "A"));
    const TFontMetrics m = MetricsOf(font);
    EXPECT_EQ(m.EmPixels, c.em);
    EXPECT_EQ(m.Ascent, c.ascent);
    EXPECT_EQ(m.Descent, c.descent);
    EXPECT_EQ(m.Height, c.ascent + c.descent);
    // Every blank glyph advances half an em, rounded up: 11 pixels each at em 22, 33 for the
    // three. Even '?' is blank here.
    EXPECT_EQ(TextWidthOf(font, "Wi?"), 3 * ((c.em + 1) / 2));
    for (const TPlacedGlyph& p : LayoutText(font, "Wi", true)) EXPECT_TRUE(p.Glyph->Coverage.empty());
    TBitmap b(40, 40, clWhite);
    TCanvas canvas(b);
    canvas.Font = font;
    canvas.TextOut(2, 2, "Wi");
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) ASSERT_EQ(b.Pixel(x, y), clWhite);
  }
}

}  // namespace
}  // namespace quellar::ui
