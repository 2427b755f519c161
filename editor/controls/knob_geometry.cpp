/*
 * Converts between scale positions and pixels in both directions: AnglePoint finds where a
 * position is drawn, PointToFraction reads a value back from a pointer.
 */
#include "editor/controls/knob_geometry.h"

#include <cmath>
#include <numbers>

namespace quellar {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}  // namespace

TScalePoint AnglePoint(int cx, int cy, int r, float wedge, float angleOffset, int n, double i, bool stretch) {
  // Falls from 1 at position 0 to 0 at the last, because angles grow counter-clockwise while the
  // scale runs clockwise.
  const double spread = n == 1 ? 0.5 : ((n - 1.0) - i) / (n - 1.0);
  // The angle is kept as a single, as the scale's settings are.
  const float t = static_cast<float>(wedge / 2.0 - 0.25 + angleOffset + (1.0 - wedge) * spread);
  const float theta = static_cast<float>(kTwoPi * t);
  const double s = stretch ? 1.03 : 1.0;
  TScalePoint out;
  out.Degrees = PixelRound(360.0 * t);
  out.P.X = static_cast<int>(static_cast<long long>(cx) + PixelRound(std::cos(theta) * s * r));
  out.P.Y = static_cast<int>(static_cast<long long>(cy) - PixelRound(std::sin(theta) * r));
  return out;
}

float PointToFraction(int cx, int cy, float current, int x, int y, float wedge, float angleOffset, bool quantise,
                      int ticks) {
  if (x == cx && y == cy) return current;
  const double dx = static_cast<double>(x) - cx;
  const double dy = static_cast<double>(y) - cy;
  double h;
  if (dx == 0)
    h = dy < 0 ? 0.25 : 0.75;
  else if (dy == 0)
    h = dx > 0 ? 0.0 : 0.5;
  else if (dx > 0)
    h = std::atan(-dy / dx) / kTwoPi;
  else
    h = std::atan(-dy / dx) / kTwoPi + 0.5;
  // atan covers just the right half, so the left half got half a turn added; h lies in -0.25 to
  // 0.75 here.
  h -= angleOffset;
  const double lo = wedge / 2.0 - 0.25;
  const double hi = 0.75 - wedge / 2.0;
  if (h < lo)
    h = lo;
  else if (h > hi)
    h = hi;
  if (lo == hi) return current;
  double f = (h - hi) / (lo - hi);
  // With 11 ticks, 0.37 is scaled to 3.7, rounds to 4 and returns 0.4.
  if (quantise && ticks > 1) f = PixelRound((ticks - 1.0) * f) / (ticks - 1.0);
  if (!std::isfinite(f)) return current;
  return static_cast<float>(f);
}

}  // namespace quellar
