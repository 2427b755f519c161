/*
 * Blends two colours and adds random grain, one channel at a time with integer results.
 */
#include "editor/controls/colour_blend.h"

#include <algorithm>
#include <cmath>

namespace quellar {

using ui::TColour;

ui::TColour BlendColour(TColour c1, TColour c2, double lo, double hi, double x) {
  double t = hi == lo ? 0.0 : (x - lo) / (hi - lo);
  if (!std::isfinite(t)) t = 0.0;
  auto channel = [t](int a, int b) {
    // Truncation is toward zero: from 10 to 5 at t = 0.5 the step is -2, giving 8.
    const double v = a + std::trunc((b - a) * t);
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
  };
  return ui::MakeColour(channel(ui::RedOf(c1), ui::RedOf(c2)), channel(ui::GreenOf(c1), ui::GreenOf(c2)),
                        channel(ui::BlueOf(c1), ui::BlueOf(c2)));
}

ui::TColour JitterColour(TColour c, int span, os::tRandom& rng) {
  if (span <= 0) return c & 0xFFFFFF;
  auto jitter = [&](int v) {
    const int moved = v + rng.Random(span) - span / 2;
    return (moved >= 0 && moved <= 255) ? moved : v;
  };
  // Separate statements fix the draw order; C++ leaves the evaluation order of call arguments
  // open.
  const int r = jitter(ui::RedOf(c));
  const int g = jitter(ui::GreenOf(c));
  const int b = jitter(ui::BlueOf(c));
  return ui::MakeColour(r, g, b);
}

}  // namespace quellar
