// Brushed metal: streak picks, row restarts, darkening and caching.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/controls/brushed_metal.h"
#include "platform/ui/surface.h"

namespace quellar {
namespace {

using ui::TColour;
// The tests check the metal texture in two ways. Random streaks are checked by statistics, with
// counts or rates compared against expected odds; shading and caching are checked exactly, pixel
// by pixel or through the dirty flag. A control property is set first, then PaintDirty renders,
// and then the texture is read. The four table colours are 1 to 4, so a picked colour maps
// straight to its table index.
constexpr std::array<TColour, 4> kTable{0x000001, 0x000002, 0x000003, 0x000004};

TEST(BrushedMetalTest, PickFrequencies) {
  // The fixed seed makes the counts the same on every run.
  os::tRandom rng(12345);
  // A multiple of 101 makes the expected counts whole: 90000, 430000, 430000, 50000 and 10000.
  const int n = 1010000;
  int counts[5] = {};
  for (int i = 0; i < n; ++i) {
    const TColour c = PickStreakColour(kTable, 0x000009, rng);
    ++counts[c == 0x000009 ? 4 : static_cast<int>(c) - 1];
  }
  const double expected[5] = {9, 43, 43, 5, 1};  // in 101; the last is "kept"
  for (int k = 0; k < 5; ++k) {
    const double p = expected[k] / 101.0;
    // This is the standard deviation of a binomial count. For the first entry it is about 286, so
    // the count may stray some 1430 from 90000.
    const double sigma = std::sqrt(n * p * (1 - p));
    EXPECT_NEAR(counts[k], n * p, 5 * sigma) << "entry " << k;
  }
}

// The surface is declared before the metal that has it as parent, so it is built first and
// destroyed last.
struct MetalFixture : ::testing::Test {
  MetalFixture() : surface(300, 200) { metal.SetParent(&surface); }
  ui::TSurface surface;
  TBrushedMetal metal;
};

TEST_F(MetalFixture, EveryRowStartsWithANewPick) {
  metal.SetBounds(0, 0, 64, 2000);
  // Without shading the pixels are the bare picked colours, so comparing them for equality
  // measures the picks alone.
  metal.SetShading(0);
  metal.SetLight(0x000001);
  metal.SetMedLight(0x000002);
  metal.SetMedDark(0x000003);
  metal.SetDark(0x000004);
  surface.PaintDirty();
  const ui::TBitmap& t = metal.Texture();
  ASSERT_EQ(t.Height(), 2000);
  // Carried over, a row's first pixel would match the previous row's last one
  // about 93 % of the time; with a new pick about 38 %.
  int same = 0, changes = 0;
  for (int y = 1; y < t.Height(); ++y) {
    same += t.Pixel(0, y) == t.Pixel(63, y - 1);
    for (int x = 1; x < 64; ++x) changes += t.Pixel(x, y) != t.Pixel(x - 1, y);
  }
  // Two independent picks with weights 9, 43, 43 and 5 agree with probability 0.09² + 0.43² +
  // 0.43² + 0.05², about 0.38. The tolerance is over five standard deviations for 1999 rows, yet
  // far from 0.93.
  EXPECT_NEAR(same / 1999.0, 0.38, 0.06);
  // A pick every 15 pixels on average, 62 % of which change the colour.
  EXPECT_NEAR(changes / (1999.0 * 63), (1.0 / 15) * 0.62, 0.006);
}

TEST_F(MetalFixture, DarkensInStepsTowardTheLowerRight) {
  metal.SetBounds(0, 0, 200, 100);
  // With all four colours equal the random streaks vanish and what remains is the shading.
  for (auto set :
       {&TBrushedMetal::SetLight, &TBrushedMetal::SetMedLight, &TBrushedMetal::SetMedDark, &TBrushedMetal::SetDark})
    (metal.*set)(ui::FromRGBHex(0xF0F02C));
  surface.PaintDirty();
  const ui::TBitmap& t = metal.Texture();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      // The position is rounded to tenths before it is scaled. At (199, 99) the sum is 1.985,
      // which gives 20 steps of 4, so 80.
      const int s = static_cast<int>(std::nearbyint((x / 200.0 + y / 100.0) * 10)) * 4;
      ASSERT_EQ(t.Pixel(x, y), ui::MakeColour(0xF0 - s, 0xF0 - s, std::max(0x2C - s, 0))) << x << "," << y;
    }
  EXPECT_EQ(t.Pixel(199, 99), ui::FromRGBHex(0xA0A000)) << "80 darker in the far corner, held at 0";
  EXPECT_EQ(surface.Framebuffer().Pixel(199, 99), ui::FromRGBHex(0xA0A000));
}

TEST_F(MetalFixture, TextureIsKeptUntilAPropertyChanges) {
  surface.PaintDirty();
  EXPECT_FALSE(metal.Dirty());
  // This is a copy, so it keeps the old pixels whatever happens to the control's texture.
  const ui::TBitmap first = metal.Texture();
  metal.Invalidate();
  surface.PaintDirty();
  EXPECT_EQ(metal.Texture(), first);
  metal.SetWidth(250);
  EXPECT_FALSE(metal.Dirty()) << "a size change alone does not re-render";
  metal.SetQuantise(5);
  EXPECT_TRUE(metal.Dirty());
  EXPECT_TRUE(surface.DirtyRect().Intersects(metal.BoundsRect()));
  surface.PaintDirty();
  EXPECT_EQ(metal.Texture().Width(), 250);
  // An empty control with extreme settings must still get through a paint.
  metal.SetBounds(0, 0, 0, 0);
  metal.SetShading(1 << 30);
  metal.SetQuantise(1 << 30);
  surface.PaintDirty();
  metal.SetBounds(0, 0, 3, 3);
  // Negative shading lightens instead. The huge quantise value set above is still in force here.
  metal.SetShading(-(1 << 30));
  surface.InvalidateAll();
  surface.PaintDirty();
  EXPECT_EQ(metal.Texture().Pixel(2, 2), ui::FromRGBHex(0xFFFFFF)) << "negative shading is held at 255";
}

}  // namespace
}  // namespace quellar
