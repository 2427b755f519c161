// Simple synthetic pictures for the control tests: knob bodies, shimmers, the
// pointer dot and LED button faces, in known flat colours.
#pragma once

#include "platform/ui/bitmap.h"
#include "platform/ui/colour.h"

namespace quellar::test {

constexpr ui::TColour kRing = ui::FromRGBHex(0x909090);
constexpr ui::TColour kCap = ui::FromRGBHex(0x20A020);
constexpr ui::TColour kCapDisabled = ui::FromRGBHex(0xC8C8C8);
constexpr ui::TColour kShimmerCap = ui::FromRGBHex(0x40C040);
constexpr ui::TColour kGlint = ui::FromRGBHex(0xE0FFE0);
constexpr ui::TColour kDotSurround = ui::FromRGBHex(0x00B000);
constexpr ui::TColour kDotInk = ui::FromRGBHex(0xF0F0E0);

ui::TBitmap Solid(int w, int h, ui::TColour c);
// 45 x 45 on white: grey ring out to radius 21.5, green (or pale grey) cap inside 17.
ui::TBitmap KnobBody(bool disabled);
// 28 x 28 on white: a cap disc of radius 13 with a glint spot whose place
// depends on the variant 0 .. 3.
ui::TBitmap Shimmer(int variant);
// 6 x 6: a pale round dot on green.
ui::TBitmap Dot();
// 24 x 34 LED button face: raised or pressed, LED lit or dark, pale when disabled.
ui::TBitmap ButtonFace(bool down, bool lit, bool disabled);

}  // namespace quellar::test
