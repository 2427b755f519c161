// The knob pictures: bodies (a grey rubber ring with a green cap and a soft
// shadow to the lower right, on white), the four cap shimmers and the pointer dot.
//
// Geometry, in picture pixels (a pixel (x, y) spans [x, x+1) x [y, y+1)):
// - body 45 x 45, centre at (21, 21): the knob places it Diameter div 2 = 21
//   pixels left of and above its centre pixel;
// - shimmer 28 x 28, centre at (14, 14): placed 14 left of and above the centre,
//   so it lies exactly over the body's cap;
// - dot 6 x 6, centre at (3, 3) on a pure green (#00FF00) surround.
// The body's shadow is blended over `Backdrop` (the panel green where that body
// sits) and cut off where faint, so no halo shows on the panel.
#pragma once

#include "platform/ui/bitmap.h"
#include "generators/editor-art/art_kit.h"

namespace quellar::art {

constexpr int kKnobBodySize = 45;
constexpr int kShimmerSize = 28;
constexpr int kDotSize = 6;
constexpr uint32_t kDotSurround = 0x00FF00;

struct tKnobStyle {
  tRgb Backdrop;
  float RingTone = 1.0f;  // brightness of the rubber ring
  bool Disabled = false;
};

ui::TBitmap KnobBody(const tKnobStyle& style);
ui::TBitmap KnobShimmer(int variant);  // 0 .. 3
ui::TBitmap KnobDot();

}  // namespace quellar::art
