// Drawing on a bitmap. A canvas has an origin (where its (0, 0) lies in the
// bitmap) and a clip rectangle; nothing is ever written outside the clip or the
// bitmap. A windowless control paints on its parent's canvas in its own
// coordinates through such an offset, clipped canvas.
//
// Operations: rectangle fill and rounded rectangle (classic GDI rules: right and
// bottom edges excluded, elliptic corners, 1-pixel pen outline, brush interior, no
// anti-aliasing), pixel get and set, bitmap drawing (opaque, with the source's own
// transparency, or with a given transparent colour; stretched with nearest
// neighbour), text output with a transparent background and text measurement.
#pragma once

#include <string_view>

#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

namespace quellar::ui {

class TCanvas {
 public:
  explicit TCanvas(TBitmap& target);
  // `clip` is in bitmap coordinates; it is further limited to the bitmap.
  TCanvas(TBitmap& target, TPoint origin, const TRect& clip);

  TBitmap& Target() const { return *target_; }
  TPoint Origin() const { return origin_; }
  // The clip rectangle in canvas coordinates.
  TRect ClipRect() const { return clip_.Offset(-origin_.X, -origin_.Y); }

  TFont Font;
  TColour BrushColour = clWhite;
  TColour PenColour = clBlack;

  void FillRect(const TRect& r);
  // Outline in PenColour, interior in BrushColour, over (x1, y1) .. (x2 - 1, y2 - 1),
  // corners on an ellipse of cornerW x cornerH (limited to the rectangle's size).
  void RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH);

  // Reads give black outside the clip; writes outside it are dropped.
  TColour Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColour colour);

  // Honours the source's own transparent flag and colour.
  void Draw(int x, int y, const TBitmap& src);
  void DrawOpaque(int x, int y, const TBitmap& src);
  void DrawTransparent(int x, int y, const TBitmap& src, TColour transparent);
  // Scales the source onto `dest` (nearest neighbour); honours its transparency.
  void StretchDraw(const TRect& dest, const TBitmap& src);

  // Text in Font's colour with its top-left cell corner at (x, y); the background
  // is left as it is.
  void TextOut(int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  // True when TextOut draws smoothed glyphs with the current font and target.
  bool SmoothText() const;

 private:
  void Blit(int x, int y, const TBitmap& src, bool keyed, TColour key);
  void PutDevice(int dx, int dy, TColour colour) {
    if (clip_.Contains(dx, dy)) target_->SetPixel(dx, dy, colour);
  }

  TBitmap* target_;
  TPoint origin_;
  TRect clip_;  // bitmap coordinates, within the bitmap
};

}  // namespace quellar::ui
