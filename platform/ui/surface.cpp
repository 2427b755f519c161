/*
 * Composes the controls into one framebuffer and hands mouse events to them. Invalidate gathers
 * stale area in dirty_; PaintDirty consumes it and adds what it painted to updated_, which
 * TakeUpdatedRect empties for the window layer. The control list holds pointers the surface does
 * not own: Remove drops a leaving control from the list and the capture, and the destructor clears
 * the parent link of those that remain.
 */
#include "platform/ui/surface.h"

#include <algorithm>

#include "platform/ui/graphic_control.h"

namespace quellar::ui {

namespace {
// Bounds the work when a control invalidates itself in Paint; what is still dirty after the last
// pass waits for the next PaintDirty.
constexpr int kMaxPaintPasses = 4;
}

TSurface::TSurface(int width, int height, uint64_t seed) : random_(seed) {
  framebuffer_.SetSize(width, height, colour_);
  InvalidateAll();
}

TSurface::~TSurface() {
  for (TGraphicControl* c : controls_) c->parent_ = nullptr;
}

void TSurface::SetSize(int width, int height) {
  framebuffer_.SetSize(width, height, colour_);
  // Clipped first, because Invalidate only adds: after shrinking from 200 to 100 wide, no 200-wide
  // area may stay pending.
  dirty_ = dirty_.Intersect(ClientRect());
  updated_ = updated_.Intersect(ClientRect());
  InvalidateAll();
}

void TSurface::SetColour(TColour colour) {
  colour_ = colour & 0xFFFFFF;
  InvalidateAll();
}

void TSurface::PlaceAbove(TGraphicControl& control, const TGraphicControl& anchor) {
  auto it = std::find(controls_.begin(), controls_.end(), &control);
  if (it == controls_.end() || &control == &anchor) return;
  controls_.erase(it);
  // Looked up after the erase, which shifts positions. Moving A above C in A, B, C gives B, C and
  // then B, C, A.
  auto at = std::find(controls_.begin(), controls_.end(), &anchor);
  controls_.insert(at == controls_.end() ? at : at + 1, &control);
  control.Invalidate();
}

void TSurface::Invalidate(const TRect& r) { dirty_ = dirty_.Union(r.Intersect(ClientRect())); }

TRect TSurface::PaintDirty() {
  // A Repaint from inside a Paint ends here; its area stays in dirty_ for the outer loop's next
  // pass or a later call.
  if (painting_) return TRect{};
  painting_ = true;
  TRect painted;
  for (int pass = 0; pass < kMaxPaintPasses && !dirty_.IsEmpty(); ++pass) {
    const TRect area = dirty_;
    dirty_ = TRect{};
    TCanvas background(framebuffer_, TPoint{}, area);
    background.BrushColour = colour_;
    background.FillRect(area);
    // Controls may join or leave while others paint; walk a snapshot of the order.
    const std::vector<TGraphicControl*> order = controls_;
    for (TGraphicControl* c : order) {
      // Compares the pointer before using it, since an earlier Paint may have destroyed the
      // control.
      if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
      if (!c->Visible()) continue;
      const TRect clip = area.Intersect(c->BoundsRect());
      if (clip.IsEmpty()) continue;
      TCanvas canvas(framebuffer_, TPoint{c->Left(), c->Top()}, clip);
      canvas.Font = c->Font();
      c->Paint(canvas);
    }
    painted = painted.Union(area);
  }
  updated_ = updated_.Union(painted);
  painting_ = false;
  return painted;
}

TRect TSurface::TakeUpdatedRect() {
  const TRect r = updated_;
  updated_ = TRect{};
  return r;
}

TCanvas TSurface::CanvasFor(const TGraphicControl& control) {
  const TRect clip = control.BoundsRect().Intersect(ClientRect());
  // Counted before anything is drawn, as the surface does not see what the caller does with the
  // canvas.
  updated_ = updated_.Union(clip);
  TCanvas canvas(framebuffer_, TPoint{control.Left(), control.Top()}, clip);
  canvas.Font = control.Font();
  return canvas;
}

TGraphicControl* TSurface::ControlAt(int x, int y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TGraphicControl* c = *it;
    if (c->Visible() && c->Enabled() && c->AcceptsMouse() && c->BoundsRect().Contains(x, y)) return c;
  }
  return nullptr;
}

void TSurface::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl* target = capture_ ? capture_ : ControlAt(x, y);
  if (!target) return;
  capture_ = target;
  target->MouseDown(button, shift, x - target->Left(), y - target->Top());
}

void TSurface::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl* target = capture_ ? capture_ : ControlAt(x, y);
  if (target) target->MouseMove(shift, x - target->Left(), y - target->Top());
}

void TSurface::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl* target = capture_;
  // Cleared before the call, so the handler already sees no capture and nothing here touches the
  // control afterwards. The release of any button ends it.
  capture_ = nullptr;
  if (target) target->MouseUp(button, shift, x - target->Left(), y - target->Top());
}

void TSurface::Insert(TGraphicControl* control) { controls_.push_back(control); }

void TSurface::Remove(TGraphicControl* control) {
  if (control->Visible()) Invalidate(control->BoundsRect());
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  if (capture_ == control) capture_ = nullptr;
}

}  // namespace quellar::ui
