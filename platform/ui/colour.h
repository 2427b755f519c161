// Colours of the GUI toolkit: plain 24-bit values, red in the lowest byte when
// packed (0x00BBGGRR). Written #RRGGBB in comments and docs. There are no symbolic
// system colours: every value is a real colour.
#pragma once

#include <cstdint>

namespace quellar::ui {

using TColour = uint32_t;

constexpr TColour MakeColour(int r, int g, int b) {
  return static_cast<TColour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(TColour c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(TColour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(TColour c) { return static_cast<int>((c >> 16) & 0xFF); }

// #RRGGBB as written in docs, e.g. FromRGBHex(0x303030).
constexpr TColour FromRGBHex(uint32_t rrggbb) {
  return MakeColour(static_cast<int>((rrggbb >> 16) & 0xFF), static_cast<int>((rrggbb >> 8) & 0xFF),
                    static_cast<int>(rrggbb & 0xFF));
}
constexpr uint32_t ToRGBHex(TColour c) {
  return (static_cast<uint32_t>(RedOf(c)) << 16) | (static_cast<uint32_t>(GreenOf(c)) << 8) |
         static_cast<uint32_t>(BlueOf(c));
}

constexpr TColour clBlack = 0x000000;
constexpr TColour clWhite = 0xFFFFFF;
constexpr TColour clRed = 0x0000FF;
constexpr TColour clLime = 0x00FF00;
constexpr TColour clBlue = 0xFF0000;
constexpr TColour clBtnFace = 0xF0F0F0;

}  // namespace quellar::ui
