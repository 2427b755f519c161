// The faceplate's ornaments: the logotype, the screw head and the pi glyph.
// Each is drawn over the colour it will sit on (`backdrop`), and what it does not
// cover is left in the picture's transparent colour.
#pragma once

#include "platform/ui/bitmap.h"
#include "generators/editor-art/art_kit.h"

namespace quellar::art {

// 147 x 37: the product's name in coloured letters with a dark rim and a soft
// shadow; white is transparent.
ui::TBitmap Logo(tRgb backdrop);
// 12 x 12: a round grey screw head with a cross slot; white is transparent.
ui::TBitmap Screw(tRgb backdrop);
// 10 x 9: a white pi with the captions' grey shadow on `key` (the panel green),
// which is transparent (it is the bottom-left pixel).
ui::TBitmap PiGlyph(ui::TColour key);

}  // namespace quellar::art
