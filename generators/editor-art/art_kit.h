// Small drawing helpers for the picture generator: float colours, smooth shapes
// by supersampling, alpha layers with blur, compositing onto toolkit bitmaps.
// Deterministic: noise comes from a fixed hash, never from a clock.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/colour.h"

namespace quellar::art {

struct tRgb {
  float R = 0, G = 0, B = 0;  // 0 .. 255
};

tRgb Rgb(uint32_t rrggbb);
tRgb FromColour(ui::TColour c);
ui::TColour ToColour(tRgb c);
tRgb Mix(tRgb a, tRgb b, float t);  // t = 0 gives a
tRgb Scale(tRgb c, float k);

// A colour with coverage at a point; alpha 0 means nothing there.
struct tPaint {
  tRgb Colour;
  float Alpha = 0;
};

// Averages f over an n x n grid of points inside pixel (x, y) (pixel (x, y)
// spans [x, x+1) x [y, y+1)); colours are weighted by their alpha.
tPaint Supersample(int x, int y, int n, const std::function<tPaint(float, float)>& f);

// Alpha channel of a picture, for masks and shadows.
struct tMask {
  int Width = 0, Height = 0;
  std::vector<float> A;
  tMask(int w, int h) : Width(w), Height(h), A(static_cast<size_t>(w) * h, 0.0f) {}
  float& At(int x, int y) { return A[static_cast<size_t>(y) * Width + x]; }
  float Get(int x, int y) const {
    return (x < 0 || y < 0 || x >= Width || y >= Height) ? 0.0f : A[static_cast<size_t>(y) * Width + x];
  }
};

void GaussianBlur(tMask& mask, float sigma);
// The mask moved by (dx, dy) whole pixels.
tMask Shifted(const tMask& mask, int dx, int dy);

// Composites `colour` with `alpha` (0..1) over pixel (x, y) of the bitmap.
void Over(ui::TBitmap& target, int x, int y, tRgb colour, float alpha);

// Deterministic noise in -1 .. 1 for integer coordinates and a seed.
float Noise(int x, int y, uint32_t seed);

// The mean colour of a rectangle of a bitmap.
tRgb MeanColour(const ui::TBitmap& bitmap, int left, int top, int width, int height);

}  // namespace quellar::art
