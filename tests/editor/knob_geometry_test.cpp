// Scale geometry of the rotary knob: positions, angles and pointer-to-value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/controls/knob_geometry.h"

namespace quellar {
namespace {

constexpr float kWedge = 0.142857149f;  // the single nearest to 1/7

TEST(PixelRoundTest, HalvesGoToEvenAndAbsurdValuesAreHeld) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, int> cases[] = {{0.5, 0},    {1.5, 2},   {2.5, 2}, {-0.5, 0},        {-1.5, -2},
                                          {2.4999, 2}, {-2.6, -3}, {nan, 0}, {inf, 100000000}, {-1e300, -100000000}};
  for (auto [in, out] : cases) EXPECT_EQ(PixelRound(in), out) << in;
}

TEST(AnglePointTest, NineTicksOnA94x84Knob) {
  struct Tick {
    int x, y, degrees;
  };
  const Tick expected[9] = {{37, 64, 244}, {25, 52, 0}, {24, 37, 0},   {32, 23, 0},  {47, 18, 90},
                            {62, 23, 0},   {70, 37, 0}, {69, 52, 334}, {57, 64, 296}};
  for (int i = 0; i < 9; ++i) {
    const TScalePoint p = AnglePoint(47, 42, 24, kWedge, 0.0f, 9, i, false);
    EXPECT_EQ(p.P, (ui::TPoint{expected[i].x, expected[i].y})) << "tick " << i;
    if (expected[i].degrees) {
      EXPECT_EQ((p.Degrees + 360) % 360, expected[i].degrees) << "tick " << i;
    }
  }
}

TEST(AnglePointTest, DotCentresAndCaptionAnchors) {
  // The dot on radius 9 for values 0, 0.5, 1 (i = value * (ticks - 1)).
  EXPECT_EQ(AnglePoint(47, 42, 9, kWedge, 0.0f, 9, 0.0, false).P, (ui::TPoint{43, 50}));
  EXPECT_EQ(AnglePoint(47, 42, 9, kWedge, 0.0f, 9, 4.0, false).P, (ui::TPoint{47, 33}));
  EXPECT_EQ(AnglePoint(47, 42, 9, kWedge, 0.0f, 9, 8.0, false).P, (ui::TPoint{51, 50}));
  // Five captions on radius 33, stretched 3 % across.
  const ui::TPoint anchors[5] = {{32, 72}, {14, 35}, {47, 9}, {80, 35}, {62, 72}};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(AnglePoint(47, 42, 33, kWedge, 0.0f, 5, i, true).P, anchors[i]) << "caption " << i;
}

TEST(AnglePointTest, OffsetRotatesAndDegenerateScalesStayFinite) {
  // A quarter-turn offset moves the top of the scale to the left.
  EXPECT_EQ(AnglePoint(47, 42, 24, kWedge, 0.25f, 9, 4, false).P, (ui::TPoint{23, 42}));
  // A one-position scale sits in the middle of the scale (the top).
  EXPECT_EQ(AnglePoint(47, 42, 24, kWedge, 0.0f, 1, 0, false).P, (ui::TPoint{47, 18}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double i : {nan, 1e300, -1e300, 1e12}) {
    const TScalePoint p = AnglePoint(47, 42, 24, kWedge, 0.0f, 9, i, false);
    EXPECT_LE(std::abs(p.P.X - 47), 24);
    EXPECT_LE(std::abs(p.P.Y - 42), 24);
  }
  const TScalePoint huge = AnglePoint(0, 0, 2000000000, kWedge, 1e30f, 0, 0, true);
  EXPECT_LE(std::abs(huge.P.X), 100000000);
}

TEST(PointToFractionTest, FollowsThePointerAngleAndHoldsInTheWedge) {
  const float cur = 0.37f;
  auto at = [&](int x, int y) { return PointToFraction(47, 42, cur, x, y, kWedge, 0.0f, false, 9); };
  EXPECT_EQ(at(47, 42), cur) << "a press on the centre keeps the value";
  EXPECT_FLOAT_EQ(at(47, 10), 0.5f);
  EXPECT_EQ(at(47, 80), 0.0f) << "wedge, on the centre line";
  EXPECT_EQ(at(46, 80), 0.0f) << "wedge, left half";
  EXPECT_EQ(at(48, 80), 1.0f) << "wedge, right half";
  EXPECT_NEAR(at(10, 42), (0.5 - (0.75 - kWedge / 2.0)) / ((kWedge / 2.0 - 0.25) - (0.75 - kWedge / 2.0)), 1e-6);
  EXPECT_NEAR(at(80, 42), 1.0f - at(10, 42), 1e-6) << "the scale is symmetric";
  // The ends of the scale.
  EXPECT_NEAR(at(37, 64), 0.0f, 0.02f);
  EXPECT_NEAR(at(57, 64), 1.0f, 0.02f);
  // A centre press keeps even a NaN; a scale without extent keeps the value.
  EXPECT_TRUE(std::isnan(PointToFraction(0, 0, NAN, 0, 0, kWedge, 0, false, 9)));
  EXPECT_EQ(PointToFraction(0, 0, cur, 5, 5, 1.0f, 0, false, 9), cur);
  EXPECT_EQ(PointToFraction(0, 0, cur, 5, 5, NAN, 0, false, 9), cur);
}

TEST(PointToFractionTest, QuantiseSnapsToTheTickGrid) {
  int seen = 0;
  for (int y = 0; y < 84; y += 3)
    for (int x = 0; x < 94; x += 3) {
      const float f = PointToFraction(47, 42, 0.5f, x, y, kWedge, 0.0f, true, 9);
      const float steps = f * 8.0f;
      EXPECT_FLOAT_EQ(steps, std::round(steps)) << x << "," << y;
      seen |= 1 << static_cast<int>(std::round(steps));
    }
  EXPECT_EQ(seen, 0x1FF) << "every tick is reachable";
  // One tick: no grid, the value is left as it is.
  EXPECT_FLOAT_EQ(PointToFraction(47, 42, 0.5f, 47, 10, kWedge, 0.0f, true, 1), 0.5f);
}

}  // namespace
}  // namespace quellar
