/*
 * Draws a bitmap on the canvas it is given; the transparency flag lives in the bitmap, not in the
 * element.
 */
#include "platform/ui/image.h"

namespace quellar::ui {

void TImage::SetPicture(const TBitmap& picture) {
  // The flag is part of picture_, which the assignment replaces, so it is read first and put back.
  const bool transparent = picture_.Transparent();
  picture_ = picture;
  picture_.SetTransparent(transparent);
  Invalidate();
}

void TImage::SetStretch(bool on) {
  if (on == stretch_) return;
  stretch_ = on;
  Invalidate();
}

void TImage::SetTransparent(bool on) {
  if (on == picture_.Transparent()) return;
  picture_.SetTransparent(on);
  Invalidate();
}

void TImage::Paint(TCanvas& canvas) {
  if (stretch_)
    canvas.StretchDraw(ClientRect(), picture_);
  else
    canvas.Draw(0, 0, picture_);
}

}  // namespace quellar::ui
