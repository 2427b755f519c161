// The parent of windowless controls: a framebuffer of its size, the controls in
// z-order (the order they joined, later over earlier), a dirty rectangle, and the
// mouse entry points. Headless; a window layer shows the framebuffer and feeds
// the mouse:
//
//   surface.MouseDown(...) / MouseMove(...) / MouseUp(...)   // from the window
//   surface.PaintDirty();                                    // repaint what is stale
//   TRect r = surface.TakeUpdatedRect();                     // blit r of Framebuffer()
//
// PaintDirty repaints only the dirty rectangle: the background colour, then every
// visible control that intersects it, in z-order, each clipped to itself and to
// the rectangle. Direct drawing through CanvasFor does not make anything dirty,
// but the control's rectangle counts as updated for the next TakeUpdatedRect.
//
// Mouse routing: a press goes to the topmost visible, enabled control under the
// pointer that accepts the mouse (hidden or disabled ones let it through to the
// one below); that control has the mouse until the release, and the moves in
// between go to it wherever the pointer is. Without a captured control, moves go
// to the control under the pointer. Coordinates given to controls are their own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/os/random.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/colour.h"
#include "platform/ui/geometry.h"
#include "platform/ui/mouse.h"
#include "platform/ui/object.h"

namespace quellar::ui {

class TGraphicControl;

class TSurface : public TObject {
 public:
  static constexpr uint64_t kDefaultSeed = 0x5EED0F5EEDull;

  explicit TSurface(int width = 0, int height = 0, uint64_t seed = kDefaultSeed);
  ~TSurface() override;
  TSurface(const TSurface&) = delete;
  TSurface& operator=(const TSurface&) = delete;

  int Width() const { return framebuffer_.Width(); }
  int Height() const { return framebuffer_.Height(); }
  TRect ClientRect() const { return framebuffer_.Bounds(); }
  // Resizes the framebuffer and marks everything dirty.
  void SetSize(int width, int height);
  TBitmap& Framebuffer() { return framebuffer_; }
  const TBitmap& Framebuffer() const { return framebuffer_; }

  // The screen's resolution as the window layer reports it (default 96).
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi > 0 ? ppi : 96; }

  // Background painted under the controls.
  TColour Colour() const { return colour_; }
  void SetColour(TColour colour);

  const std::vector<TGraphicControl*>& Controls() const { return controls_; }
  // Moves `control` in the z-order to just above `anchor` (both must be children).
  void PlaceAbove(TGraphicControl& control, const TGraphicControl& anchor);

  void Invalidate(const TRect& r);
  void InvalidateAll() { Invalidate(ClientRect()); }
  TRect DirtyRect() const { return dirty_; }
  // Repaints the dirty rectangle (again while painting made more dirty, a few
  // times at most) and returns what was repainted; empty when nothing was dirty.
  TRect PaintDirty();
  // Everything repainted or drawn directly since the last call, then forgets it.
  TRect TakeUpdatedRect();

  // A canvas for direct drawing on the framebuffer in the control's coordinates,
  // clipped to the control and the surface.
  TCanvas CanvasFor(const TGraphicControl& control);

  TGraphicControl* ControlAt(int x, int y) const;
  TGraphicControl* CaptureControl() const { return capture_; }

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

  // One deterministic generator for all controls on this surface.
  os::tRandom& Random() { return random_; }

 private:
  friend class TGraphicControl;
  void Insert(TGraphicControl* control);
  void Remove(TGraphicControl* control);

  TBitmap framebuffer_;
  std::vector<TGraphicControl*> controls_;
  TRect dirty_;
  TRect updated_;
  TColour colour_ = clBtnFace;
  int pixelsPerInch_ = 96;
  TGraphicControl* capture_ = nullptr;
  bool painting_ = false;
  os::tRandom random_;
};

}  // namespace quellar::ui
