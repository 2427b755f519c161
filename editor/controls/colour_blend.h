// Colour routines shared by the skinned controls.
//
// BlendColour(c1, c2, lo, hi, x): t = (x - lo) / (hi - lo), or 0 when hi equals lo;
// per channel c1 + trunc((c2 - c1) * t). t is meant to lie in 0 .. 1; outside it
// each channel is held within 0 .. 255, and a NaN t counts as 0.
//
// JitterColour(c, span, rng): red, then green, then blue each move by
// random(span) - span div 2, unless that would leave 0 .. 255 (then the channel
// stays). Span 4 gives one of -2, -1, 0, +1; span 0 or less changes nothing.
#pragma once

#include "platform/os/random.h"
#include "platform/ui/colour.h"

namespace quellar {

ui::TColour BlendColour(ui::TColour c1, ui::TColour c2, double lo, double hi, double x);
ui::TColour JitterColour(ui::TColour c, int span, os::tRandom& rng);

}  // namespace quellar
