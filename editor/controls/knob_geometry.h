// The geometry of a rotary scale, shared by the knob's face, its dot and its mouse
// handling.
//
// Angles are in turns (1 turn = 360 degrees), counter-clockwise from the positive
// x axis, screen y pointing down. A scale of n positions runs clockwise from
// 3/4 - wedge/2 + offset (position 0, lower left) over the top to
// wedge/2 - 1/4 + offset (position n - 1, lower right), leaving `wedge` of a turn
// open at the bottom.
//
// Every rounding to whole pixels or degrees goes to the nearest integer with
// halves to even, and is held within +-1e8 (NaN gives 0), so absurd inputs never
// overflow an int.
#pragma once

#include <algorithm>

#include "engine/round_half_even.h"

#include "platform/ui/geometry.h"

namespace quellar {

struct TScalePoint {
  ui::TPoint P;
  int Degrees = 0;  // whole degrees of the angle, not normalised (may be negative)
};

// Nearest whole pixel or degree, halves to even, held within +-1e8 (NaN gives 0).
inline int PixelRound(double v) { return RoundHalfEven(std::clamp(v, -1e8, 1e8)); }

// Point on radius r and angle of position i (may be fractional) of an n-position
// scale around (cx, cy). With `stretch` (captions) x is spread by 3 %.
// A one-position scale has no spread to divide; its position is the middle of
// the scale (the top, for offset 0).
TScalePoint AnglePoint(int cx, int cy, int r, float wedge, float angleOffset, int n, double i, bool stretch);

// The value a pointer at (x, y) points to on a scale centred at (cx, cy): 0 at the
// lower-left end, 1 at the lower-right end, held at the ends inside the wedge
// (left half 0, right half 1). The exact centre, or a scale without extent
// (wedge 1) or non-finite settings, returns `current`. With `quantise` and more
// than one tick the value snaps to the tick grid, multiples of 1 / (ticks - 1).
float PointToFraction(int cx, int cy, float current, int x, int y, float wedge, float angleOffset, bool quantise,
                      int ticks);

}  // namespace quellar
