// Composes every picture of the editor: the knob, shimmer, dot and LED-button
// pictures, the recesses and the range window, the ornaments, and the 783 x 289
// faceplate drawn from the layout tables with our own TBrushedMetal,
// TPaintedPanel and TRubberKnob (adding the panels' rims and shadows).
// Deterministic: the same program always makes the same pixels.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/bitmap.h"

namespace quellar::art {

// File name (without folder) and picture, faceplate last.
using tPictureSet = std::vector<std::pair<std::string, ui::TBitmap>>;

tPictureSet GeneratePictures();

}  // namespace quellar::art
