// A 32-bit bitmap: one TColour (0x00BBGGRR) per pixel, rows top to bottom.
// Width and height may be 0. Each axis is limited to kMaxBitmapSide pixels, so a
// absurd control size cannot exhaust memory.
//
// Transparency: a bitmap marked transparent is drawn without the pixels of its
// transparent colour. The colour is either fixed (SetTransparentColour) or, in
// the automatic mode, the colour of the bitmap's bottom-left pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/colour.h"
#include "platform/ui/geometry.h"

namespace quellar::ui {

constexpr int kMaxBitmapSide = 8192;

enum class TTransparentMode { Auto, Fixed };

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TColour fill = clBlack) { SetSize(width, height, fill); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  TRect Bounds() const { return TRect{0, 0, width_, height_}; }

  // Keeps the pixels of the overlapping part; new pixels get `fill`.
  // Negative sizes count as 0; each side is capped at kMaxBitmapSide.
  void SetSize(int width, int height, TColour fill = clBlack);
  void Fill(TColour colour);

  // Out-of-range reads give black, out-of-range writes are dropped.
  TColour Pixel(int x, int y) const { return Inside(x, y) ? pixels_[static_cast<size_t>(y) * width_ + x] : clBlack; }
  void SetPixel(int x, int y, TColour colour) {
    if (Inside(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = colour & 0xFFFFFF;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Row access for bulk work; y must be within 0 .. Height()-1.
  TColour* ScanLine(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const TColour* ScanLine(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on) { transparent_ = on; }
  TTransparentMode TransparentMode() const { return mode_; }
  void SetTransparentMode(TTransparentMode mode) { mode_ = mode; }
  // Setting a colour switches to the fixed mode.
  void SetTransparentColour(TColour colour) {
    fixedColour_ = colour & 0xFFFFFF;
    mode_ = TTransparentMode::Fixed;
  }
  // The colour that is left out when drawing transparently: the fixed colour, or
  // the bottom-left pixel in the automatic mode (the fixed colour for an empty bitmap).
  TColour TransparentColour() const;

  friend bool operator==(const TBitmap&, const TBitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColour> pixels_;
  bool transparent_ = false;
  TTransparentMode mode_ = TTransparentMode::Auto;
  TColour fixedColour_ = clWhite;
};

}  // namespace quellar::ui
