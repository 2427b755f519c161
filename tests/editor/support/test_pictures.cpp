/*
 * Draws the small pictures that stand in for the controls' artwork, computed pixel by pixel so
 * that tests can work out which colour lies where. Round shapes come from Dist, and whatever a
 * shape leaves uncovered keeps the bitmap's starting colour. Tests repeat some of these radii and
 * angles, so a change here must be made there too.
 */
#include "support/test_pictures.h"

#include <cmath>

namespace quellar::test {

using ui::TBitmap;
using ui::TColour;

TBitmap Solid(int w, int h, TColour c) { return TBitmap(w, h, c); }

namespace {
// Measures from the pixel's middle, hence the 0.5, which keeps a shape centred at 3 symmetrical in
// a 6 pixel picture.
double Dist(double x, double y, double cx, double cy) { return std::hypot(x + 0.5 - cx, y + 0.5 - cy); }
}  // namespace

TBitmap KnobBody(bool disabled) {
  TBitmap b(45, 45, ui::clWhite);
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 45; ++x) {
      const double d = Dist(x, y, 22.5, 22.5);
      if (d < 17)
        b.SetPixel(x, y, disabled ? kCapDisabled : kCap);
      else if (d < 21.5)
        b.SetPixel(x, y, kRing);
    }
  return b;
}

TBitmap Shimmer(int variant) {
  TBitmap b(28, 28, ui::clWhite);
  const double angle = variant * 1.5707963;
  // Variant 0 has its glint at (21, 14) and variant 1 at (14, 7), a quarter turn anticlockwise.
  const double gx = 14 + 7 * std::cos(angle), gy = 14 - 7 * std::sin(angle);
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 28; ++x) {
      if (Dist(x, y, 14, 14) >= 13) continue;
      b.SetPixel(x, y, Dist(x, y, gx, gy) < 3.5 ? kGlint : kShimmerCap);
    }
  return b;
}

TBitmap Dot() {
  TBitmap b(6, 6, kDotSurround);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      if (Dist(x, y, 3, 3) < 2.3) b.SetPixel(x, y, kDotInk);
  return b;
}

TBitmap ButtonFace(bool down, bool lit, bool disabled) {
  const TColour body = disabled ? ui::FromRGBHex(0xD8D8D8) : ui::FromRGBHex(0xA8A8A8);
  const TColour light = disabled ? ui::FromRGBHex(0xF0F0F0) : ui::FromRGBHex(0xE8E8E8);
  const TColour dark = disabled ? ui::FromRGBHex(0xB0B0B0) : ui::FromRGBHex(0x505050);
  TColour led = lit ? ui::FromRGBHex(0xFF3020) : ui::FromRGBHex(0x601010);
  if (disabled) led = lit ? ui::FromRGBHex(0xF0A0A0) : ui::FromRGBHex(0xB09090);
  TBitmap b(24, 34, body);
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool topLeft = x == 0 || y == 0;
      const bool bottomRight = x == 23 || y == 33;
      if (topLeft) b.SetPixel(x, y, down ? dark : light);
      // Set after the top-left edge, so the two corners shared by both edges take this colour.
      if (bottomRight) b.SetPixel(x, y, down ? light : dark);
    }
  const int shift = down ? 1 : 0;
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 24; ++x)
      if (Dist(x, y, 12 + shift, 10 + shift) < 4) b.SetPixel(x, y, led);
  return b;
}

}  // namespace quellar::test
