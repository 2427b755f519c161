/*
 * Keeps a control's place and state in step with its parent's dirty area. The setters here compare
 * first, so a repeated value causes no repaint, and Invalidate does nothing without a parent or
 * while hidden. Joining and leaving run through the parent's Insert and Remove.
 */
#include "platform/ui/graphic_control.h"

#include <algorithm>

#include "platform/ui/surface.h"

namespace quellar::ui {

TGraphicControl::TGraphicControl() {
  font_.OnChange = [this] { FontChanged(); };
}

TGraphicControl::~TGraphicControl() {
  if (parent_) parent_->Remove(this);
}

void TGraphicControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

void TGraphicControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  // Invalidate ignores a hidden control, so hiding marks the area before the flag falls and
  // showing marks it after the flag rises.
  if (!visible) Invalidate();
  visible_ = visible;
  if (visible) Invalidate();
}

void TGraphicControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

void TGraphicControl::SetParent(TSurface* parent) {
  if (parent == parent_) return;
  // Remove marks the vacated area on the old parent; the Invalidate at the end then concerns only
  // the new one.
  if (parent_) parent_->Remove(this);
  parent_ = nullptr;
  if (parent) parent->Insert(this);
  parent_ = parent;
  Invalidate();
}

void TGraphicControl::Invalidate() {
  if (parent_ && visible_) parent_->Invalidate(BoundsRect());
}

void TGraphicControl::Repaint() {
  if (!parent_ || !visible_) return;
  parent_->Invalidate(BoundsRect());
  parent_->PaintDirty();
}

os::tRandom& TGraphicControl::Random() { return parent_ ? parent_->Random() : ownRandom_; }

std::optional<TCanvas> TGraphicControl::DirectCanvas() {
  if (!parent_) return std::nullopt;
  return parent_->CanvasFor(*this);
}

}  // namespace quellar::ui
