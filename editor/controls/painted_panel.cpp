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

TPaintedPanel::TPaintedPanel() { SetBounds(0, 0, 200, 100); }

void TPaintedPanel::Paint(ui::TCanvas& canvas) {
  if (dirty_) {
    Render();
    dirty_ = false;
  }
  canvas.Draw(0, 0, panel_);
}

void TPaintedPanel::Render() {
  panel_.SetSize(Width(), Height());
  panel_.Fill(ui::clWhite);
  const int w = panel_.Width(), h = panel_.Height();
  {
    ui::TCanvas markers(panel_);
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
      const TColour marker = panel_.Pixel(i, j);
      if (marker == kInteriorMarker) {
        const double p = (i + ox) / ew + (j + oy) / eh;
        panel_.SetPixel(i, j, JitterColour(BlendColour(fill1_, fill2_, 0.0, 2.0, p), texture_, rng));
      } else if (marker == kOutlineMarker) {
        const bool topLeft = static_cast<long long>(i) < static_cast<long long>(w) - half &&
                             static_cast<long long>(j) < static_cast<long long>(h) - half;
        panel_.SetPixel(i, j, topLeft ? border1_ : border2_);
      }
    }
  }
  panel_.SetTransparentColour(ui::clWhite);
  panel_.SetTransparent(true);
}

}  // namespace quellar
