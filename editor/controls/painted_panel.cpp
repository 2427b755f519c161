/*
 * Draws a rounded rectangle in two marker colours, then replaces each marked pixel with its
 * gradient or border colour, so the canvas decides the shape and the loop only the colours. The
 * base class caches the result and Blit draws it with white left out.
 */
#include "editor/controls/painted_panel.h"

#include <algorithm>

#include "editor/controls/colour_blend.h"
#include "platform/ui/surface.h"

namespace quellar {

using ui::TColour;

namespace {
constexpr TColour kOutlineMarker = ui::FromRGBHex(0x0000FF);
constexpr TColour kInteriorMarker = ui::FromRGBHex(0xFF0000);
}  // namespace

TPaintedPanel::TPaintedPanel() = default;

void TPaintedPanel::Blit(ui::TCanvas& canvas, const ui::TBitmap& panel) { canvas.Draw(0, 0, panel); }

void TPaintedPanel::Render(ui::TBitmap& panel) {
  panel.SetSize(Width(), Height());
  panel.Fill(ui::clWhite);
  const int w = panel.Width(), h = panel.Height();
  {
    ui::TCanvas markers(panel);
    markers.PenColour = kOutlineMarker;
    markers.BrushColour = kInteriorMarker;
    markers.RoundRect(0, 0, w, h, rounding_, rounding_);
  }
  double ox = 0, oy = 0, ew = std::max(w, 1), eh = std::max(h, 1);
  if (shadeInParent_ && Parent()) {
    ox = Left();
    oy = Top();
    ew = std::max(Parent()->Width(), 1);
    eh = std::max(Parent()->Height(), 1);
  }
  os::tRandom& rng = Random();
  const int half = rounding_ / 2;
  for (int i = 0; i < w; ++i) {
    for (int j = 0; j < h; ++j) {
      // Each pixel is visited once, so a final colour equal to a marker is not read again as one.
      const TColour marker = panel.Pixel(i, j);
      if (marker == kInteriorMarker) {
        // p adds two fractions, hence the blend range 0 to 2: the middle of the panel's own frame
        // gives 1, an even mix.
        const double p = (i + ox) / ew + (j + oy) / eh;
        panel.SetPixel(i, j, JitterColour(BlendColour(fill1_, fill2_, 0.0, 2.0, p), texture_, rng));
      } else if (marker == kOutlineMarker) {
        const bool topLeft = static_cast<long long>(i) < static_cast<long long>(w) - half &&
                             static_cast<long long>(j) < static_cast<long long>(h) - half;
        panel.SetPixel(i, j, topLeft ? border1_ : border2_);
      }
    }
  }
  panel.SetTransparentColour(ui::clWhite);
  panel.SetTransparent(true);
}

}  // namespace quellar
