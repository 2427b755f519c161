/*
 * Resizes and fills a bitmap and finds its transparent colour. Rows lie back to back, so row y
 * starts at index y * width.
 */
#include "platform/ui/bitmap.h"

#include <algorithm>
#include <cstddef>

namespace quellar::ui {

void TBitmap::SetSize(int width, int height, TColour fill) {
  width = std::clamp(width, 0, kMaxBitmapSide);
  height = std::clamp(height, 0, kMaxBitmapSide);
  if (width == width_ && height == height_) return;
  std::vector<TColour> next(static_cast<size_t>(width) * height, fill & 0xFFFFFF);
  const int copyW = std::min(width, width_);
  const int copyH = std::min(height, height_);
  // A new width moves the row starts, so rows are copied singly: going from 4 to 6 pixels wide,
  // row 1 moves from index 4 to 6.
  for (int y = 0; y < copyH; ++y)
    std::copy_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * width_, copyW,
                next.begin() + static_cast<ptrdiff_t>(y) * width);
  pixels_.swap(next);
  width_ = width;
  height_ = height;
}

void TBitmap::Fill(TColour colour) { std::fill(pixels_.begin(), pixels_.end(), colour & 0xFFFFFF); }

TColour TBitmap::TransparentColour() const {
  if (mode_ == TTransparentMode::Auto && !Empty()) return Pixel(0, height_ - 1);
  return fixedColour_;
}

}  // namespace quellar::ui
