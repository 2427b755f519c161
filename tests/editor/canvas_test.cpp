// Bitmap and canvas: clipping, rounded rectangles, bitmap drawing, text.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/glyph_cache.h"

namespace quellar::ui {
namespace {

// The drawing tests paint on small bitmaps filled with a known colour and then read the pixels
// back. The guard colour shows where nothing was written, so clipping errors and skipped
// transparent pixels both become visible. A canvas writes into a bitmap through an origin and a
// clip rectangle, and the transparency settings of the source bitmap, or of the target for text,
// decide what is drawn. The text tests compare measurements and the set of ink colours rather than
// exact glyph shapes.
constexpr TColour kGuard = 0x123456;
constexpr TColour kPen = FromRGBHex(0x0000FF);
constexpr TColour kBrush = FromRGBHex(0xFF0000);

// Every pixel outside `area` still holds the guard colour.
void ExpectGuardIntact(const TBitmap& b, const TRect& area) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (!area.Contains(x, y)) {
        // ASSERT leaves this helper at the first stray pixel, but the calling test goes on.
        ASSERT_EQ(b.Pixel(x, y), kGuard) << "overrun at " << x << "," << y;
      }
}

TEST(BitmapTest, SizeTransparencyAndOutOfRangeAccess) {
  TBitmap b(3, 2, clWhite);
  // In a bitmap two rows high, row 1 is the bottom one, so this pixel becomes the automatic
  // transparent colour.
  b.SetPixel(0, 1, 0x00AA00);  // bottom-left
  b.SetPixel(-1, 0, 0x1);      // dropped
  b.SetPixel(3, 0, 0x1);
  b.SetPixel(0, 2, 0x1);
  EXPECT_EQ(b.Pixel(5, 5), clBlack);
  EXPECT_EQ(b.TransparentColour(), 0x00AA00u) << "automatic mode reads the bottom-left pixel";
  // Setting a colour also ends the automatic mode; from here on the bottom-left pixel no longer
  // matters.
  b.SetTransparentColour(clWhite);
  EXPECT_EQ(b.TransparentMode(), TTransparentMode::Fixed);
  EXPECT_EQ(b.TransparentColour(), clWhite);

  b.SetSize(4, 3, 0x777777);  // keeps the overlap
  EXPECT_EQ(b.Pixel(0, 1), 0x00AA00u);
  EXPECT_EQ(b.Pixel(3, 2), 0x777777u);
  // A negative side leaves an empty bitmap, and an oversized one is cut to the maximum.
  b.SetSize(-5, 7);
  EXPECT_TRUE(b.Empty());
  b.SetSize(1 << 30, 1);
  EXPECT_EQ(b.Width(), kMaxBitmapSide);
}

TEST(CanvasTest, OriginAndClipKeepEveryWriteInside) {
  TBitmap b(12, 12, kGuard);
  const TRect clip{3, 4, 8, 9};
  TCanvas c(b, TPoint{2, 2}, clip);
  // The clip is given in bitmap coordinates and reported in canvas coordinates, so the origin (2,
  // 2) is subtracted: (3, 4) becomes (1, 2).
  EXPECT_EQ(c.ClipRect(), (TRect{1, 2, 6, 7}));
  c.BrushColour = 0xABCDEF;
  c.FillRect(TRect{-1000, -1000, 1000, 1000});
  c.SetPixel(-2, -2, 0);
  c.SetPixel(100, 1, 0);
  c.RoundRect(-50, -50, 60, 60, 20, 20);
  c.Font.SetHeight(-40);
  c.TextOut(-10, -10, "WWW");
  TBitmap src(30, 30, 0x111111);
  c.Draw(-5, -5, src);
  // The last drawing covers the whole clip, so its colour is what the pixel checks below find.
  c.StretchDraw(TRect{-20, -20, 40, 40}, src);
  ExpectGuardIntact(b, clip);
  EXPECT_EQ(b.Pixel(3, 4), 0x111111u);
  EXPECT_EQ(c.Pixel(1, 2), 0x111111u) << "canvas coordinates are offset by the origin";
  // Canvas (0, 0) is bitmap (2, 2), which exists but lies outside the clip.
  EXPECT_EQ(c.Pixel(0, 0), clBlack) << "reads outside the clip give black";
}

TEST(CanvasTest, RoundRectMarkersStayPureAndOutlineIsClosed) {
  struct Case {
    int w, h, cornerW, cornerH;
  };
  // The cases are an ordinary figure, one whose corner height exceeds its own height, one with
  // square corners, and one whose corners are larger than the whole figure.
  for (const Case& k : {Case{40, 24, 10, 10}, Case{17, 9, 6, 12}, Case{5, 5, 0, 0}, Case{30, 12, 100, 100}}) {
    // The figure starts at 3 and the bitmap is 6 larger, which leaves a margin of 3 white pixels
    // on each side to reveal overruns.
    TBitmap b(k.w + 6, k.h + 6, clWhite);
    TCanvas c(b);
    c.PenColour = kPen;
    c.BrushColour = kBrush;
    c.RoundRect(3, 3, 3 + k.w, 3 + k.h, k.cornerW, k.cornerH);
    int interior = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const TColour p = b.Pixel(x, y);
        ASSERT_TRUE(p == clWhite || p == kPen || p == kBrush) << "blended colour at " << x << "," << y;
        const bool inFigure = x >= 3 && y >= 3 && x < 3 + k.w && y < 3 + k.h;
        if (!inFigure) {
          ASSERT_EQ(p, clWhite) << "right/bottom edges are excluded: " << x << "," << y;
        }
        if (p == kBrush) {
          ++interior;
          // A brush pixel beside a white one would mean a gap in the outline. Diagonal neighbours
          // are not checked, so an outline joined at pixel corners counts as closed.
          for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            ASSERT_NE(b.Pixel(x + dx, y + dy), clWhite) << "interior touches the outside at " << x << "," << y;
        }
      }
    // The middle of each side is outline; the interior exists.
    EXPECT_EQ(b.Pixel(3 + k.w / 2, 3), kPen);
    // The right and bottom coordinates are exclusive, so the last row is 3 + h - 1, hence the 2.
    EXPECT_EQ(b.Pixel(3 + k.w / 2, 2 + k.h), kPen);
    EXPECT_EQ(b.Pixel(3, 3 + k.h / 2), kPen);
    EXPECT_EQ(b.Pixel(2 + k.w, 3 + k.h / 2), kPen);
    // Without this, a figure with no fill at all would pass the neighbour check.
    EXPECT_GT(interior, 0);
    if (k.cornerW >= 6 && k.cornerH >= 6) {
      EXPECT_EQ(b.Pixel(3, 3), clWhite) << "corner is cut";
    }
    if (k.cornerW == 0) {
      EXPECT_EQ(b.Pixel(3, 3), kPen) << "square corner";
    }
  }
}

TEST(CanvasTest, BitmapDrawingHonoursTransparency) {
  // After the three changes the top row is 0x0000AA, white, key and the bottom row is key,
  // 0x0000AA, 0x0000AA.
  TBitmap src(3, 2, 0x0000AA);
  src.SetPixel(0, 1, 0x00BB00);  // bottom-left: the automatic key
  src.SetPixel(2, 0, 0x00BB00);
  src.SetPixel(1, 0, clWhite);
  // Each drawing gets a fresh guard-filled target, so a pixel still holding the guard was skipped.
  auto draw = [&](auto&& op) {
    TBitmap dst(3, 2, kGuard);
    TCanvas c(dst);
    op(c);
    return dst;
  };
  TBitmap opaque = draw([&](TCanvas& c) { c.Draw(0, 0, src); });
  EXPECT_EQ(opaque, [&] {
    TBitmap d = src;
    d.SetTransparent(false);
    return d;
  }()) << "not transparent: copied";

  src.SetTransparent(true);
  TBitmap keyed = draw([&](TCanvas& c) { c.Draw(0, 0, src); });
  EXPECT_EQ(keyed.Pixel(0, 1), kGuard);
  EXPECT_EQ(keyed.Pixel(2, 0), kGuard);
  EXPECT_EQ(keyed.Pixel(1, 0), clWhite);

  // A fixed key replaces the automatic one: white is now skipped, and the bottom-left colour is
  // copied like any other.
  src.SetTransparentColour(clWhite);
  TBitmap fixed = draw([&](TCanvas& c) { c.Draw(0, 0, src); });
  EXPECT_EQ(fixed.Pixel(1, 0), kGuard);
  EXPECT_EQ(fixed.Pixel(0, 1), 0x00BB00u);

  TBitmap forced = draw([&](TCanvas& c) { c.DrawOpaque(0, 0, src); });
  EXPECT_EQ(forced.Pixel(1, 0), clWhite);
  // The colour passed in takes the place of the bitmap's own key, so white is drawn although it is
  // still set as transparent in the source.
  TBitmap explicitKey = draw([&](TCanvas& c) { c.DrawTransparent(0, 0, src, 0x0000AA); });
  EXPECT_EQ(explicitKey.Pixel(1, 1), kGuard);
  EXPECT_EQ(explicitKey.Pixel(1, 0), clWhite);
}

TEST(CanvasTest, StretchDrawScalesByNearestPixel) {
  TBitmap src(2, 2);
  src.SetPixel(0, 0, 1);
  src.SetPixel(1, 0, 2);
  src.SetPixel(0, 1, 3);
  src.SetPixel(1, 1, 4);
  TBitmap dst(6, 6, kGuard);
  TCanvas c(dst);
  // The target is 4 by 4, so each source pixel fills a 2 by 2 block: columns 1 and 2 come from
  // source column 0, columns 3 and 4 from column 1.
  c.StretchDraw(TRect{1, 1, 5, 5}, src);
  ExpectGuardIntact(dst, TRect{1, 1, 5, 5});
  EXPECT_EQ(dst.Pixel(1, 1), 1u);
  EXPECT_EQ(dst.Pixel(2, 2), 1u);
  EXPECT_EQ(dst.Pixel(3, 1), 2u);
  EXPECT_EQ(dst.Pixel(1, 4), 3u);
  EXPECT_EQ(dst.Pixel(4, 4), 4u);
}

TEST(TextTest, MeasurementIsSane) {
  TFont f;  // "MS Sans Serif", height -11
  TBitmap b(10, 10);
  TCanvas c(b);
  c.Font = f;
  EXPECT_EQ(c.TextHeight("Ag"), 13) << "11-pixel em: ascent 10 + descent 3";
  EXPECT_EQ(c.TextWidth(""), 0);
  const int m = c.TextWidth("M");
  EXPECT_GT(m, 5);
  EXPECT_LT(m, 12);
  // Widths add up in whole pixels, with no fraction or kerning between equal letters.
  EXPECT_EQ(c.TextWidth("MMMM"), 4 * m);
  EXPECT_LT(c.TextWidth("iiii"), c.TextWidth("MMMM"));
  TFont bold = f;
  bold.SetBold(true);
  EXPECT_GT(TextWidthOf(bold, "Suppress"), TextWidthOf(f, "Suppress"));
  TFont arial = f;
  arial.SetName("Arial");
  EXPECT_EQ(TextWidthOf(arial, "Track Range"), TextWidthOf(f, "Track Range")) << "both names map to one face";
  TFont big = f;
  big.SetHeight(-22);
  // Doubling the em need not double the rounded ascent and descent exactly, so 3 pixels of slack
  // are allowed.
  EXPECT_GT(MetricsOf(big).Height, 2 * MetricsOf(f).Height - 3);
  TFont cell = f;
  cell.SetHeight(20);
  EXPECT_NEAR(MetricsOf(cell).Height, 20, 1) << "a positive height is the cell height";
  // These heights include zero and INT32_MIN, whose negation does not fit in an int; the metrics
  // must stay positive for all of them.
  for (int h : {0, 1, -1, 1 << 30, -(1 << 30), INT32_MIN}) {
    cell.SetHeight(h);
    EXPECT_GT(MetricsOf(cell).Height, 0);
  }
}

TEST(TextTest, BinaryGlyphsOnTransparentBitmapsSmoothElsewhere) {
  const TColour ink = FromRGBHex(0x303030);
  auto render = [&](bool transparent, TFontQuality q) {
    TBitmap b(60, 20, clWhite);
    b.SetTransparentColour(clWhite);
    b.SetTransparent(transparent);
    TCanvas c(b);
    c.Font.SetColour(ink);
    c.Font.SetQuality(q);
    c.TextOut(2, 3, "Bass 8%");
    std::set<TColour> colours;
    // The start values lie beyond the bitmap, so the first ink pixel replaces both.
    int top = 99, bottom = -1;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) != clWhite) {
          colours.insert(b.Pixel(x, y));
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    EXPECT_GE(top, 3) << "ink stays within the text cell";
    EXPECT_LT(bottom, 3 + 13);
    return colours;
  };
  // The default quality follows the bitmap: one ink colour on a transparent one, where blended
  // edge pixels would not match the key and would stay as a fringe, and smooth shades elsewhere.
  // An explicit quality overrides this either way.
  EXPECT_EQ(render(true, TFontQuality::Default), std::set<TColour>{ink});
  EXPECT_GT(render(false, TFontQuality::Default).size(), 2u);
  EXPECT_EQ(render(false, TFontQuality::NonAntialiased), std::set<TColour>{ink});
  EXPECT_GT(render(true, TFontQuality::Antialiased).size(), 2u);
}

}  // namespace
}  // namespace quellar::ui
