// Painted panel and the colour routines: gradient, outline, texture, transparency.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/controls/colour_blend.h"
#include "editor/controls/painted_panel.h"
#include "platform/ui/surface.h"

namespace quellar {
namespace {

using ui::FromRGBHex;
using ui::TColour;

TEST(ColourBlendTest, BlendPerChannelWithTruncation) {
  // The offset from the first colour is what gets cut, before it is added: 171 * 0.3 = 51.3
  // becomes 51, and 80 + 51 = 131 = 0x83.
  EXPECT_EQ(BlendColour(FromRGBHex(0x505050), FromRGBHex(0xFBFBFB), 0, 1, 0.3), FromRGBHex(0x838383));
  // Going down, the offset -51.3 becomes -51, so 251 - 51 = 200 = 0xC8. Flooring the offset, or
  // cutting the finished sum 199.7, would give 199.
  EXPECT_EQ(BlendColour(FromRGBHex(0xFBFBFB), FromRGBHex(0x505050), 0, 1, 0.3), FromRGBHex(0xC8C8C8))
      << "truncated toward zero, not floored";
  EXPECT_EQ(BlendColour(FromRGBHex(0x00FF00), FromRGBHex(0x008000), 0, 2, 1), FromRGBHex(0x00C000));
  EXPECT_EQ(BlendColour(FromRGBHex(0x102030), FromRGBHex(0xFFFFFF), 5, 5, 9), FromRGBHex(0x102030)) << "hi = lo";
  EXPECT_EQ(BlendColour(FromRGBHex(0x102030), FromRGBHex(0xFFFFFF), 0, 1, NAN), FromRGBHex(0x102030));
  // Three times the range would take red to 128 + 3 * 127 = 509 and green to 255 - 3 * 255 = -510;
  // they must end at 255 and 0 instead of wrapping.
  EXPECT_EQ(BlendColour(FromRGBHex(0x80FF00), FromRGBHex(0xFF0000), 0, 1, 3), FromRGBHex(0xFF0000))
      << "held within a byte";
}

// A span of 4 moves a channel by -2, -1, 0 or 1. The 4000 colours give 12000 channel samples,
// about 3000 per offset when evenly spread, so the limit of 2500 leaves room for chance.
TEST(ColourBlendTest, JitterSpanAndEdges) {
  os::tRandom rng(7);
  int seen[4] = {};
  for (int i = 0; i < 4000; ++i) {
    const TColour c = JitterColour(FromRGBHex(0x808080), 4, rng);
    for (int v : {ui::RedOf(c), ui::GreenOf(c), ui::BlueOf(c)}) {
      // ASSERT leaves the test before an offset outside -2 to 1 could index past seen[].
      ASSERT_GE(v - 0x80, -2);
      ASSERT_LE(v - 0x80, 1);
      ++seen[v - 0x80 + 2];
    }
  }
  for (int s : seen) EXPECT_GT(s, 2500);
  for (int i = 0; i < 200; ++i) {
    const TColour c = JitterColour(FromRGBHex(0x00FF00), 4, rng);
    EXPECT_LE(ui::RedOf(c), 1);
    EXPECT_GE(ui::GreenOf(c), 0xFD) << "a move out of range leaves the channel";
  }
  EXPECT_EQ(JitterColour(0x123456, 0, rng), 0x123456u);
  EXPECT_EQ(JitterColour(0x123456, -9, rng), 0x123456u);
}

constexpr TColour kBack = 0x5A5A5A;
// The fixture never sets fill or border colours, so these must equal the defaults of
// TPaintedPanel.
constexpr TColour kFill1 = FromRGBHex(0x00FF00), kFill2 = FromRGBHex(0x008000);
constexpr TColour kBorder1 = FromRGBHex(0x808080), kBorder2 = FromRGBHex(0xE0E0E0);

struct PanelFixture : ::testing::Test {
  PanelFixture() : surface(200, 60) {
    surface.SetColour(kBack);
    for (TPaintedPanel* p : {&left, &right}) {
      p->SetParent(&surface);
      // Without texture the gradient has no random part, so pixels can be compared exactly.
      p->SetTexture(0);
    }
    left.SetBounds(0, 0, 100, 60);
    right.SetBounds(100, 0, 100, 60);
  }
  ui::TSurface surface;
  TPaintedPanel left, right;
};

TEST_F(PanelFixture, GradientOutlineAndTransparentCorners) {
  surface.PaintDirty();
  const ui::TBitmap& b = left.PanelBitmap();
  // A pixel's gradient position is x / width + y / height, running from 0 at the top-left towards
  // 2 at the bottom-right; (50, 30) in a 100 x 60 panel gives 0.5 + 0.5 = 1.
  auto expected = [](double p) { return BlendColour(kFill1, kFill2, 0, 2, p); };
  EXPECT_EQ(b.Pixel(50, 30), expected(1.0));
  EXPECT_EQ(b.Pixel(50, 30), FromRGBHex(0x00C000)) << "half-way at the middle";
  EXPECT_EQ(b.Pixel(5, 1), expected(5 / 100.0 + 1 / 60.0));
  EXPECT_LE(std::abs(ui::GreenOf(b.Pixel(3, 3)) - 0xFF), 6) << "starts near Fill1 at the top-left";
  EXPECT_EQ(b.Pixel(50, 0), kBorder1);
  EXPECT_EQ(b.Pixel(0, 30), kBorder1);
  EXPECT_EQ(b.Pixel(50, 59), kBorder2);
  EXPECT_EQ(b.Pixel(99, 30), kBorder2);
  EXPECT_EQ(b.Pixel(0, 0), ui::clWhite);
  EXPECT_EQ(surface.Framebuffer().Pixel(0, 0), kBack) << "white corners are not drawn";
  EXPECT_EQ(surface.Framebuffer().Pixel(50, 30), FromRGBHex(0x00C000));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      const TColour c = b.Pixel(x, y);
      ASSERT_TRUE(c != FromRGBHex(0xFF0000) && c != FromRGBHex(0x0000FF)) << "marker left at " << x << "," << y;
    }
}

// The sampled area stays 10 pixels clear of the outline and corners, so each pixel there is plain
// gradient plus jitter.
TEST_F(PanelFixture, TextureVariesEachChannelSlightly) {
  left.SetTexture(4);
  surface.PaintDirty();
  const ui::TBitmap& b = left.PanelBitmap();
  int varied = 0;
  for (int y = 10; y < 50; ++y)
    for (int x = 10; x < 90; ++x) {
      const TColour plain = BlendColour(kFill1, kFill2, 0, 2, x / 100.0 + y / 60.0);
      const TColour got = b.Pixel(x, y);
      const int dg = ui::GreenOf(got) - ui::GreenOf(plain);
      ASSERT_TRUE(dg >= -2 && dg <= 1) << x << "," << y;
      varied += got != plain;
    }
  EXPECT_GT(varied, 80 * 40 / 2);
}

TEST_F(PanelFixture, ShadeInParentSharesOneGradient) {
  surface.PaintDirty();
  EXPECT_EQ(right.PanelBitmap().Pixel(10, 10), left.PanelBitmap().Pixel(10, 10)) << "each its own gradient";
  for (TPaintedPanel* p : {&left, &right}) p->SetShadeInParent(true);
  surface.PaintDirty();
  auto expected = [](double p) { return BlendColour(kFill1, kFill2, 0, 2, p); };
  EXPECT_EQ(left.PanelBitmap().Pixel(98, 30), expected(98 / 200.0 + 30 / 60.0));
  EXPECT_EQ(right.PanelBitmap().Pixel(10, 10), expected(110 / 200.0 + 10 / 60.0));
  EXPECT_EQ(surface.Framebuffer().Pixel(101, 30), expected(101 / 200.0 + 30 / 60.0)) << "continues across";
  // Columns 99 and 100 are outline, so the fill is compared just beside them. Five columns of 200
  // change green by under 2 levels, while two separate gradients would differ by about 60 here.
  const int step = ui::GreenOf(surface.Framebuffer().Pixel(97, 30)) - ui::GreenOf(surface.Framebuffer().Pixel(102, 30));
  EXPECT_LE(std::abs(step), 4);
}

TEST_F(PanelFixture, DegenerateSettingsStayInside) {
  // Covers a negative rounding, an empty panel, a panel one pixel wide and a rounding far larger
  // than the panel. Nothing is compared; the loop only has to get through its painting.
  for (int rounding : {-20, 0, 1, 1000}) {
    left.SetRounding(rounding);
    left.SetBounds(0, 0, rounding == 1 ? 1 : 100, rounding == 0 ? 0 : 60);
    surface.PaintDirty();
  }
  TPaintedPanel orphan;  // no parent: its own frame
  orphan.SetShadeInParent(true);
  ui::TBitmap target(200, 100);
  ui::TCanvas canvas(target);
  orphan.Paint(canvas);
  EXPECT_EQ(orphan.PanelBitmap().Width(), 200);
}

}  // namespace
}  // namespace quellar
