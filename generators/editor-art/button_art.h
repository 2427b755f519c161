// The LED push-button faces (24 x 34, opaque), the recesses the buttons sit in,
// and the dark window of the pitch-range display.
//
// The recesses are drawn over a copy of the faceplate's own pixels at their
// place, so their rounded corners blend into the panel exactly.
#pragma once

#include "platform/ui/bitmap.h"
#include "generators/editor-art/art_kit.h"

namespace quellar::art {

constexpr int kLedWidth = 24;
constexpr int kLedHeight = 34;

struct tLedFace {
  bool Down = false;
  bool Lit = false;
  bool Disabled = false;
};
ui::TBitmap LedButtonFace(const tLedFace& face);

// A recess of `recessWidth` x height at the left of a picture of `background`'s
// size, drawn over `background`.
ui::TBitmap Recess(const ui::TBitmap& background, int recessWidth);

// The range display's window, 182 x 18. It is shown stretched to 145 x 17 with
// nearest-neighbour sampling, so its rim is wide enough on every side to survive.
ui::TBitmap RangeWindow();

}  // namespace quellar::art
