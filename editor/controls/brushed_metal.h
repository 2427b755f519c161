// TBrushedMetal: a background of random horizontal streaks that imitates brushed
// metal, a windowless control.
//
// The texture is computed pixel by pixel once and kept in a bitmap until a
// property changes (every setter marks it dirty and invalidates); painting only
// copies it. A change of size alone does not re-render it.
//
// Rendering, row by row, left to right, for a W x H control:
// - at every row's first pixel, and otherwise where random(15) is 0, a new streak
//   colour is picked: r = random(101) + 1 gives Dark for r > 96, MedDark for
//   r > 53, MedLight for r > 10, Light for r > 1, and keeps the colour for r = 1
//   (each pick: Light 9, MedLight 43, MedDark 43, Dark 5 in 101, kept 1);
// - s = round((x / W + y / H) * Quantise) * Shading darkens every channel by s
//   (to 0 at least, 255 at most), in steps toward the lower right.
// Random numbers come from the parent surface's generator.
#pragma once

#include <array>

#include "platform/os/random.h"
#include "editor/controls/cached_bitmap_control.h"

namespace quellar {

// One streak-colour pick from the table (Light, MedLight, MedDark, Dark).
ui::TColour PickStreakColour(const std::array<ui::TColour, 4>& table, ui::TColour current, os::tRandom& rng);

class TBrushedMetal : public TCachedBitmapControl {
 public:
  TBrushedMetal();

  ui::TColour Light() const { return light_; }
  void SetLight(ui::TColour c) { SetProperty(light_, c & 0xFFFFFF); }
  ui::TColour MedLight() const { return medLight_; }
  void SetMedLight(ui::TColour c) { SetProperty(medLight_, c & 0xFFFFFF); }
  ui::TColour MedDark() const { return medDark_; }
  void SetMedDark(ui::TColour c) { SetProperty(medDark_, c & 0xFFFFFF); }
  ui::TColour Dark() const { return dark_; }
  void SetDark(ui::TColour c) { SetProperty(dark_, c & 0xFFFFFF); }
  int Shading() const { return shading_; }
  void SetShading(int v) { SetProperty(shading_, v); }
  int Quantise() const { return quantise_; }
  void SetQuantise(int v) { SetProperty(quantise_, v); }

  const ui::TBitmap& Texture() const { return Cache(); }

 private:
  void Render(ui::TBitmap& texture) override;
  void Blit(ui::TCanvas& canvas, const ui::TBitmap& texture) override;

  ui::TColour light_ = ui::FromRGBHex(0xF7F1F7);
  ui::TColour medLight_ = ui::FromRGBHex(0xEFEFEF);
  ui::TColour medDark_ = ui::FromRGBHex(0xE7E7E7);
  ui::TColour dark_ = ui::FromRGBHex(0xDFDFDF);
  int shading_ = 4;
  int quantise_ = 10;
};

}  // namespace quellar
