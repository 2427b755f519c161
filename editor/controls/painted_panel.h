// TPaintedPanel: a rounded panel with a diagonal colour gradient, a two-tone
// outline and a fine random texture, a windowless control.
//
// The panel is computed pixel by pixel once and kept in a bitmap (white marks the
// outside and is not drawn) until a property changes (every setter marks it dirty
// and invalidates); painting only copies it. A change of size alone does not
// re-render it.
//
// Rendering for a W x H panel: a rounded rectangle (corner ellipse Rounding x
// Rounding) with a pure blue outline and a pure red interior on white marks the
// pixels; then every red pixel (i, j) gets
//   JitterColour(BlendColour(Fill1, Fill2, 0, 2, (i + ox) / ew + (j + oy) / eh), Texture)
// and every blue pixel Border1 when i < W - Rounding div 2 and j < H - Rounding div 2
// (top and left sides), else Border2. The gradient frame (ox, oy, ew, eh) is the
// panel itself, or with ShadeInParent its place in the parent and the parent's
// size, so neighbouring panels share one gradient. A parent of no extent counts
// as one pixel; without a parent the panel's own frame is used.
#pragma once

#include "editor/controls/cached_bitmap_control.h"

namespace quellar {

class TPaintedPanel : public TCachedBitmapControl {
 public:
  TPaintedPanel();

  ui::TColour Fill1() const { return fill1_; }
  void SetFill1(ui::TColour c) { SetProperty(fill1_, c & 0xFFFFFF); }
  ui::TColour Fill2() const { return fill2_; }
  void SetFill2(ui::TColour c) { SetProperty(fill2_, c & 0xFFFFFF); }
  ui::TColour Border1() const { return border1_; }
  void SetBorder1(ui::TColour c) { SetProperty(border1_, c & 0xFFFFFF); }
  ui::TColour Border2() const { return border2_; }
  void SetBorder2(ui::TColour c) { SetProperty(border2_, c & 0xFFFFFF); }
  int Rounding() const { return rounding_; }
  void SetRounding(int v) { SetProperty(rounding_, v); }
  int Texture() const { return texture_; }
  void SetTexture(int v) { SetProperty(texture_, v); }
  bool ShadeInParent() const { return shadeInParent_; }
  void SetShadeInParent(bool on) { SetProperty(shadeInParent_, on); }

  const ui::TBitmap& PanelBitmap() const { return Cache(); }

 private:
  void Render(ui::TBitmap& panel) override;
  void Blit(ui::TCanvas& canvas, const ui::TBitmap& panel) override;

  ui::TColour fill1_ = ui::FromRGBHex(0x00FF00);
  ui::TColour fill2_ = ui::FromRGBHex(0x008000);
  ui::TColour border1_ = ui::FromRGBHex(0x808080);
  ui::TColour border2_ = ui::FromRGBHex(0xE0E0E0);
  int rounding_ = 10;
  int texture_ = 4;
  bool shadeInParent_ = false;
};

}  // namespace quellar
