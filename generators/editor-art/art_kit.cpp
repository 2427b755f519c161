/*
 * Supplies the colour arithmetic, sampling, blurring and compositing that the picture code builds
 * on. Colours stay in float through mixing and scaling, and are clamped and rounded only when
 * ToColour turns them into toolkit colours. Shapes are functions of a point that Supersample turns
 * into pixel coverage, while masks carry coverage alone and reach a bitmap through Over.
 */
#include "generators/editor-art/art_kit.h"

#include <algorithm>
#include <cmath>

namespace quellar::art {

tRgb Rgb(uint32_t rrggbb) {
  return tRgb{static_cast<float>((rrggbb >> 16) & 0xFF), static_cast<float>((rrggbb >> 8) & 0xFF),
              static_cast<float>(rrggbb & 0xFF)};
}

tRgb FromColour(ui::TColour c) {
  return tRgb{static_cast<float>(ui::RedOf(c)), static_cast<float>(ui::GreenOf(c)), static_cast<float>(ui::BlueOf(c))};
}

ui::TColour ToColour(tRgb c) {
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
  return ui::MakeColour(ch(c.R), ch(c.G), ch(c.B));
}

tRgb Mix(tRgb a, tRgb b, float t) { return tRgb{a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t}; }

tRgb Scale(tRgb c, float k) { return tRgb{c.R * k, c.G * k, c.B * k}; }

tPaint Supersample(int x, int y, int n, const std::function<tPaint(float, float)>& f) {
  tRgb sum;
  float alpha = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Samples sit at the centres of the grid's cells: n = 4 gives offsets 0.125, 0.375, 0.625
      // and 0.875.
      const tPaint p = f(x + (i + 0.5f) / n, y + (j + 0.5f) / n);
      sum.R += p.Colour.R * p.Alpha;
      sum.G += p.Colour.G * p.Alpha;
      sum.B += p.Colour.B * p.Alpha;
      alpha += p.Alpha;
    }
  if (alpha <= 0) return tPaint{};
  // Dividing by the summed alpha keeps empty samples from darkening an edge: half white and half
  // empty gives white at alpha 0.5, not grey.
  return tPaint{tRgb{sum.R / alpha, sum.G / alpha, sum.B / alpha}, alpha / static_cast<float>(n * n)};
}

void GaussianBlur(tMask& mask, float sigma) {
  if (sigma <= 0) return;
  // Three sigmas hold nearly all of the bell curve: sigma 2.2 gives radius 7 and 15 weights.
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
  float total = 0;
  for (int k = -radius; k <= radius; ++k)
    total += kernel[static_cast<size_t>(k + radius)] = std::exp(-0.5f * k * k / (sigma * sigma));
  // Weights that sum to 1 keep a flat area at its level. Get returns 0 outside the mask, so
  // coverage still fades near the borders.
  for (float& k : kernel) k /= total;
  // The blur runs along rows and then columns. The first pass needs its own target, as writing
  // into mask would feed blurred values to the next pixels.
  tMask tmp(mask.Width, mask.Height);
  for (int y = 0; y < mask.Height; ++y)
    for (int x = 0; x < mask.Width; ++x) {
      float s = 0;
      for (int k = -radius; k <= radius; ++k) s += kernel[static_cast<size_t>(k + radius)] * mask.Get(x + k, y);
      tmp.At(x, y) = s;
    }
  for (int y = 0; y < mask.Height; ++y)
    for (int x = 0; x < mask.Width; ++x) {
      float s = 0;
      for (int k = -radius; k <= radius; ++k) s += kernel[static_cast<size_t>(k + radius)] * tmp.Get(x, y + k);
      mask.At(x, y) = s;
    }
}

tMask Shifted(const tMask& mask, int dx, int dy) {
  tMask out(mask.Width, mask.Height);
  for (int y = 0; y < mask.Height; ++y)
    for (int x = 0; x < mask.Width; ++x) out.At(x, y) = mask.Get(x - dx, y - dy);
  return out;
}

void Over(ui::TBitmap& target, int x, int y, tRgb colour, float alpha) {
  if (!target.Inside(x, y) || alpha <= 0) return;
  alpha = std::min(alpha, 1.0f);
  target.SetPixel(x, y, ToColour(Mix(FromColour(target.Pixel(x, y)), colour, alpha)));
}

float Noise(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates hash as predictably as
  // positive ones.
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // The low 16 bits map 0 to -1 and 65535 to 1.
  return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f;
}

tRgb MeanColour(const ui::TBitmap& bitmap, int left, int top, int width, int height) {
  tRgb sum;
  int n = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      if (!bitmap.Inside(x, y)) continue;
      const tRgb c = FromColour(bitmap.Pixel(x, y));
      sum.R += c.R, sum.G += c.G, sum.B += c.B;
      ++n;
    }
  // A rectangle wholly outside the bitmap gives black instead of a division by zero.
  return n ? Scale(sum, 1.0f / n) : sum;
}

}  // namespace quellar::art
