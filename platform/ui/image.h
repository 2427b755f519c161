// A picture element: shows a bitmap either stretched over the element or
// unscaled from its top-left corner (clipped to the element). When transparent,
// the picture's transparent colour (by default its bottom-left pixel) is not drawn.
// Controls that draw pictures from elements (knob bodies, button faces) read
// Picture() and Transparent() from here.
#pragma once

#include "platform/ui/bitmap.h"
#include "platform/ui/graphic_control.h"

namespace quellar::ui {

class TImage : public TGraphicControl {
 public:
  TImage() = default;

  const TBitmap& Picture() const { return picture_; }
  // For drawing into the picture in place; call Invalidate() afterwards when shown.
  TBitmap& Picture() { return picture_; }
  // Copies the bitmap; the element's transparency setting carries over to it.
  void SetPicture(const TBitmap& picture);

  bool Stretch() const { return stretch_; }
  void SetStretch(bool on);
  // Marks the picture transparent or opaque.
  bool Transparent() const { return picture_.Transparent(); }
  void SetTransparent(bool on);

  void Paint(TCanvas& canvas) override;

 private:
  TBitmap picture_;
  bool stretch_ = false;
};

}  // namespace quellar::ui
