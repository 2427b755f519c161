// The editor's pictures, built into the library from the PNG files in
// editor/assets/ (converted at build time; nothing is read from disk at run time).
// Pixels are 0x00BBGGRR, rows top to bottom, as ui::TBitmap holds them.
#pragma once

#include <cstdint>

namespace quellar::assets {

struct tEmbeddedPicture {
  int Width;
  int Height;
  const uint32_t* Pixels;
};

extern const tEmbeddedPicture kFacePlate;
extern const tEmbeddedPicture kKnobLight;
extern const tEmbeddedPicture kKnob;
extern const tEmbeddedPicture kKnobDark;
extern const tEmbeddedPicture kKnobLightDisabled;
extern const tEmbeddedPicture kKnobDisabled;
extern const tEmbeddedPicture kKnobDarkDisabled;
extern const tEmbeddedPicture kShimmer1;
extern const tEmbeddedPicture kShimmer2;
extern const tEmbeddedPicture kShimmer3;
extern const tEmbeddedPicture kShimmer4;
extern const tEmbeddedPicture kInnerDot;
extern const tEmbeddedPicture kLedUpOff;
extern const tEmbeddedPicture kLedDownOff;
extern const tEmbeddedPicture kLedUpOn;
extern const tEmbeddedPicture kLedDownOn;
extern const tEmbeddedPicture kLedDisabledOff;
extern const tEmbeddedPicture kLedDisabledOn;
extern const tEmbeddedPicture kModeButtonHole;
extern const tEmbeddedPicture kEnableFFTHole;
extern const tEmbeddedPicture kEnableLifterHole;
extern const tEmbeddedPicture kRangeWindow;

}  // namespace quellar::assets
