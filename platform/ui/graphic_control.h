// The windowless control: a rectangle on a parent surface that paints on the
// parent's canvas in its own coordinates and receives the parent's mouse events.
//
// Position and size are in parent pixels. Invalidate() only unions the control's
// rectangle into the parent's dirty rectangle; Repaint() also paints everything
// dirty at once. A control leaves its parent when destroyed, and a surface that
// goes first detaches its controls, so either may outlive the other.
//
// Subclasses override Paint and the mouse virtuals, and may hook the enabled and
// font change notices (whose default is to invalidate).
#pragma once

#include <optional>
#include <string>

#include "platform/os/random.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/mouse.h"
#include "platform/ui/object.h"

namespace quellar::ui {

class TSurface;

class TGraphicControl : public TObject {
 public:
  TGraphicControl();
  ~TGraphicControl() override;
  TGraphicControl(const TGraphicControl&) = delete;
  TGraphicControl& operator=(const TGraphicControl&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Negative sizes count as 0. Invalidates the old and the new place.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect::FromSize(left_, top_, width_, height_); }
  TRect ClientRect() const { return TRect{0, 0, width_, height_}; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  // Stores the flag and, when it changed, sends EnabledChanged.
  virtual void SetEnabled(bool enabled);

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font) { font_.Assign(font); }

  TSurface* Parent() const { return parent_; }
  // Leaves the old parent and goes on top of the new one's z-order.
  virtual void SetParent(TSurface* parent);

  // Whether presses may land on this control (default true); a hidden or disabled
  // control never takes them.
  bool AcceptsMouse() const { return acceptsMouse_; }
  void SetAcceptsMouse(bool on) { acceptsMouse_ = on; }

  void Invalidate();
  void Repaint();
  virtual void Paint(TCanvas& canvas) {}

  // Coordinates are the control's own. After a press the control has the mouse
  // until the release, so moves arrive also outside it.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) {}
  virtual void MouseMove(TShiftState shift, int x, int y) {}
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) {}

  // The parent's random generator, or the control's own while it has no parent.
  os::tRandom& Random();

 protected:
  virtual void EnabledChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  // A canvas straight on the parent's framebuffer, clipped to the control, for
  // drawing without invalidation; none without a parent.
  std::optional<TCanvas> DirectCanvas();

 private:
  friend class TSurface;

  std::string name_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool acceptsMouse_ = true;
  TFont font_;
  TSurface* parent_ = nullptr;
  os::tRandom ownRandom_{0x51A7E5EEDull};
};

}  // namespace quellar::ui
