// TCachedBitmapControl: a windowless control whose picture is computed once into
// a bitmap and kept there until a property changes. Every property setter goes
// through SetProperty, which marks the picture stale and invalidates the control;
// painting renders a stale picture first and then only copies the bitmap. A
// change of size alone does not re-render it. A new control is 200 x 100 pixels.
#pragma once

#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic_control.h"

namespace quellar {

class TCachedBitmapControl : public ui::TGraphicControl {
 public:
  bool Dirty() const { return dirty_; }

  void Paint(ui::TCanvas& canvas) final {
    if (dirty_) {
      Render(cache_);
      dirty_ = false;
    }
    Blit(canvas, cache_);
  }

 protected:
  TCachedBitmapControl() { SetBounds(0, 0, 200, 100); }

  template <class T>
  void SetProperty(T& field, T value) {
    field = value;
    dirty_ = true;
    Invalidate();
  }
  const ui::TBitmap& Cache() const { return cache_; }

  // Computes the picture for the control's current size.
  virtual void Render(ui::TBitmap& bitmap) = 0;
  // Copies it onto the parent's canvas (opaque or with its transparency).
  virtual void Blit(ui::TCanvas& canvas, const ui::TBitmap& bitmap) = 0;

 private:
  ui::TBitmap cache_;
  bool dirty_ = true;
};

}  // namespace quellar
