/*
 * Computes a streaked texture that darkens toward the lower right, for the base class to cache and
 * copy. The streak colour carries over from pixel to pixel, so the result depends on the order of
 * the random draws.
 */
#include "editor/controls/brushed_metal.h"

#include <algorithm>

#include "editor/controls/knob_geometry.h"

namespace quellar {

using ui::TColour;

ui::TColour PickStreakColour(const std::array<TColour, 4>& table, TColour current, os::tRandom& rng) {
  static constexpr int kThreshold[4] = {1, 10, 53, 96};
  const int r = rng.Random(101) + 1;
  // Tested from the highest threshold down, so r = 60 fails 96, passes 53 and returns entry 2.
  for (int k = 3; k >= 0; --k)
    if (r > kThreshold[k]) return table[static_cast<size_t>(k)];
  return current;
}

TBrushedMetal::TBrushedMetal() = default;

void TBrushedMetal::Blit(ui::TCanvas& canvas, const ui::TBitmap& texture) { canvas.DrawOpaque(0, 0, texture); }

void TBrushedMetal::Render(ui::TBitmap& texture) {
  texture.SetSize(Width(), Height());
  const int w = texture.Width(), h = texture.Height();
  const std::array<TColour, 4> table{light_, medLight_, medDark_, dark_};
  os::tRandom& rng = Random();
  TColour current = light_;
  for (int y = 0; y < h; ++y) {
    TColour* row = texture.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const bool restart = rng.Random(15) == 0;
      if (restart || x == 0) current = PickStreakColour(table, current, rng);
      const long long steps = PixelRound((static_cast<double>(x) / w + static_cast<double>(y) / h) * quantise_);
      // Widened because steps may reach 1e8; a negative shading makes s negative and brightens,
      // hence the cap at 255 below.
      const long long s = steps * shading_;
      auto darken = [s](int c) { return static_cast<int>(s < c ? std::min<long long>(c - s, 255) : 0); };
      row[x] = ui::MakeColour(darken(ui::RedOf(current)), darken(ui::GreenOf(current)), darken(ui::BlueOf(current)));
    }
  }
}

}  // namespace quellar
