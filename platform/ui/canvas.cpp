/*
 * Draws shapes, bitmaps and text into a TBitmap. Coordinates are shifted by origin_ into bitmap
 * coordinates and cut to clip_, which both constructors keep within the target. The bulk loops can
 * therefore write through ScanLine pointers without testing each pixel. clip_ is computed once, so
 * the target must not shrink while a canvas on it is in use.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/ui/glyph_cache.h"

namespace quellar::ui {

TCanvas::TCanvas(TBitmap& target) : target_(&target), clip_(target.Bounds()) {}

TCanvas::TCanvas(TBitmap& target, TPoint origin, const TRect& clip)
    : target_(&target), origin_(origin), clip_(clip.Intersect(target.Bounds())) {}

void TCanvas::FillRect(const TRect& r) {
  const TRect d = r.Offset(origin_.X, origin_.Y).Intersect(clip_);
  const TColour c = BrushColour & 0xFFFFFF;
  for (int y = d.Top; y < d.Bottom; ++y) std::fill_n(target_->ScanLine(y) + d.Left, d.Width(), c);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const int w = x2 - x1;
  const int h = y2 - y1;
  if (w <= 0 || h <= 0) return;
  // The shape: pixel centres inside the rectangle [x1, x2) x [y1, y2) with its
  // corners cut by the quarter ellipses of radii rx, ry.
  const double rx = std::clamp(cornerW, 0, w) / 2.0;
  const double ry = std::clamp(cornerH, 0, h) / 2.0;
  // Only pixels lying in a corner zone on both axes need the ellipse test. With x1 = y1 = 0 and rx
  // = ry = 4 in a large rectangle, pixel (0, 0) has ex = ey = -3.5 and a sum of 1.53, so it is
  // cut; pixel (1, 1) gives 0.78 and stays.
  auto inside = [&](int x, int y) {
    if (x < x1 || x >= x2 || y < y1 || y >= y2) return false;
    if (rx <= 0 || ry <= 0) return true;
    const double px = x + 0.5, py = y + 0.5;
    double ex = 0, ey = 0;
    if (px < x1 + rx)
      ex = px - (x1 + rx);
    else if (px > x2 - rx)
      ex = px - (x2 - rx);
    else
      return true;
    if (py < y1 + ry)
      ey = py - (y1 + ry);
    else if (py > y2 - ry)
      ey = py - (y2 - ry);
    else
      return true;
    return (ex * ex) / (rx * rx) + (ey * ey) / (ry * ry) <= 1.0;
  };
  // Only the part of the figure that can reach the clip is walked.
  const TRect area = TRect{x1, y1, x2, y2}.Intersect(ClipRect());
  for (int y = area.Top; y < area.Bottom; ++y) {
    for (int x = area.Left; x < area.Right; ++x) {
      if (!inside(x, y)) continue;
      // Outline: a shape pixel with a 4-neighbour outside the shape.
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      // The edge test looks at the shape and not at the clip, so a figure cut by the clip gets no
      // pen line along the cut.
      PutDevice(x + origin_.X, y + origin_.Y, edge ? PenColour : BrushColour);
    }
  }
}

TColour TCanvas::Pixel(int x, int y) const {
  const int dx = x + origin_.X, dy = y + origin_.Y;
  return clip_.Contains(dx, dy) ? target_->Pixel(dx, dy) : clBlack;
}

void TCanvas::SetPixel(int x, int y, TColour colour) { PutDevice(x + origin_.X, y + origin_.Y, colour); }

void TCanvas::Draw(int x, int y, const TBitmap& src) { Blit(x, y, src, src.Transparent(), src.TransparentColour()); }

void TCanvas::DrawOpaque(int x, int y, const TBitmap& src) { Blit(x, y, src, false, 0); }

void TCanvas::DrawTransparent(int x, int y, const TBitmap& src, TColour transparent) {
  // Pixels stored by TBitmap's own setters have a clear top byte, so an unmasked key could fail to
  // match them.
  Blit(x, y, src, true, transparent & 0xFFFFFF);
}

void TCanvas::Blit(int x, int y, const TBitmap& src, bool keyed, TColour key) {
  const int ox = x + origin_.X, oy = y + origin_.Y;
  const TRect d = TRect::FromSize(ox, oy, src.Width(), src.Height()).Intersect(clip_);
  for (int dy = d.Top; dy < d.Bottom; ++dy) {
    // Skips the source pixels that were clipped away: drawn at ox = -3 with a clip starting at 0,
    // each row begins at source column 3.
    const TColour* s = src.ScanLine(dy - oy) + (d.Left - ox);
    TColour* out = target_->ScanLine(dy) + d.Left;
    for (int i = 0; i < d.Width(); ++i)
      if (!keyed || s[i] != key) out[i] = s[i];
  }
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& src) {
  if (src.Empty() || dest.IsEmpty()) return;
  // Scaling is measured from the unclipped rectangle, so a partial repaint picks the same source
  // pixels as a full one.
  const TRect full = dest.Offset(origin_.X, origin_.Y);
  const TRect d = full.Intersect(clip_);
  const bool keyed = src.Transparent();
  const TColour key = src.TransparentColour();
  const int64_t dw = full.Width(), dh = full.Height();
  for (int dy = d.Top; dy < d.Bottom; ++dy) {
    const int sy = static_cast<int>((dy - full.Top) * static_cast<int64_t>(src.Height()) / dh);
    const TColour* s = src.ScanLine(sy);
    TColour* out = target_->ScanLine(dy);
    for (int dx = d.Left; dx < d.Right; ++dx) {
      // The quotient stays below the source width because dx - full.Left is less than dw. A
      // 3-pixel row stretched to 6 reads columns 0, 0, 1, 1, 2, 2.
      const TColour c = s[(dx - full.Left) * static_cast<int64_t>(src.Width()) / dw];
      if (!keyed || c != key) out[dx] = c;
    }
  }
}

bool TCanvas::SmoothText() const {
  switch (Font.Quality()) {
    case TFontQuality::NonAntialiased: return false;
    case TFontQuality::Antialiased: return true;
    default: return !target_->Transparent();
  }
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty() || clip_.IsEmpty()) return;
  const bool smooth = SmoothText();
  const TFontMetrics metrics = MetricsOf(Font);
  const TColour fc = Font.Colour() & 0xFFFFFF;
  // y names the top of the text cell, while glyph images are placed from the baseline, so the
  // ascent is added once for the whole line.
  const int baseline = y + origin_.Y + metrics.Ascent;
  const int penStart = x + origin_.X;
  for (const TPlacedGlyph& placed : LayoutText(Font, text, smooth)) {
    const TGlyphImage& g = *placed.Glyph;
    const int left = penStart + placed.X + g.Left;
    const int top = baseline - g.Top;
    const TRect d = TRect::FromSize(left, top, g.Width, g.Rows).Intersect(clip_);
    for (int dy = d.Top; dy < d.Bottom; ++dy) {
      const uint8_t* cov = g.Coverage.data() + static_cast<size_t>(dy - top) * g.Width;
      TColour* out = target_->ScanLine(dy);
      for (int dx = d.Left; dx < d.Right; ++dx) {
        const int a = cov[dx - left];
        if (a == 0) continue;
        // In binary mode any non-zero coverage counts as full, so no blended fringe appears.
        if (a == 255 || !smooth) {
          out[dx] = fc;
          continue;
        }
        const TColour bg = out[dx];
        // Integer division truncates toward zero, so 127 is added in the direction of the change
        // to round to nearest. For b = 0, f = 200, a = 200 this gives 40127 / 255 = 157, where
        // plain truncation would give 156. Equal channels stay as they are.
        auto mix = [a](int b, int f) { return b + ((f - b) * a + (f > b ? 127 : -127)) / 255; };
        out[dx] = MakeColour(mix(RedOf(bg), RedOf(fc)), mix(GreenOf(bg), GreenOf(fc)), mix(BlueOf(bg), BlueOf(fc)));
      }
    }
  }
}

int TCanvas::TextWidth(std::string_view text) const { return TextWidthOf(Font, text); }

// Depends on the font alone, so empty text has the height of a full line too.
int TCanvas::TextHeight(std::string_view) const { return MetricsOf(Font).Height; }

}  // namespace quellar::ui
