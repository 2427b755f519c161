/*
 * Draws the LED button faces, the recesses around the buttons and the range display's window pixel
 * by pixel. Faces and recesses describe their shape as a function of a point, measured by
 * RoundRectDistance, and let Supersample smooth the edges. Within such a function later layers
 * paint over earlier ones, so the order of the steps decides what is visible. The range window has
 * only straight edges and is coloured per whole pixel.
 */
#include "generators/editor-art/button_art.h"

#include <algorithm>
#include <cmath>

namespace quellar::art {

namespace {

constexpr int kSamples = 4;
const tRgb kRecessFloor = Rgb(0x141614);

// Signed distance to a rounded rectangle (negative inside).
float RoundRectDistance(float x, float y, float left, float top, float right, float bottom, float r) {
  // Clamping finds the nearest point of the rectangle shrunk by r. With left = 0 and r = 3.2, a
  // point 2 pixels in from that edge is 1.2 from the shrunk one, giving 1.2 - 3.2 = -2. Deeper
  // inside, the result stops at -r, so it measures depth only near the rim. The rectangle must be
  // at least 2r wide and high, or the clamp's bounds cross.
  const float cx = std::clamp(x, left + r, right - r), cy = std::clamp(y, top + r, bottom - r);
  const float dx = x - cx, dy = y - cy;
  const float outside = std::sqrt(dx * dx + dy * dy) - r;
  return outside;
}

}  // namespace

ui::TBitmap LedButtonFace(const tLedFace& f) {
  const float shift = f.Down ? 1.0f : 0.0f;
  const tRgb top = f.Disabled ? Rgb(0xE6E6E3) : (f.Down ? Rgb(0xC9C9C4) : Rgb(0xEDEDE8));
  const tRgb bottom = f.Disabled ? Rgb(0xD2D2CF) : (f.Down ? Rgb(0x9C9C97) : Rgb(0xAEAEA9));
  const tRgb ledDark = f.Disabled ? Rgb(0x8C7070) : Rgb(0x4A0C0A);
  const tRgb ledCore = f.Disabled ? Rgb(0xF0B0A0) : Rgb(0xFFE8C8);
  const tRgb ledEdge = f.Disabled ? Rgb(0xD87868) : Rgb(0xFF2A12);
  const float contrast = f.Disabled ? 0.45f : 1.0f;
  const float ledX = 12.0f, ledY = 10.0f + shift, ledR = 4.3f;

  ui::TBitmap out(kLedWidth, kLedHeight);
  for (int y = 0; y < kLedHeight; ++y)
    for (int x = 0; x < kLedWidth; ++x) {
      const tPaint p = Supersample(x, y, kSamples, [&](float px, float py) {
        // Pressing moves the top edge down a whole pixel but the bottom only 0.4, from 0.6..33.4
        // to 1.6..33.8, so more of the recess floor shows above the face.
        const float d = RoundRectDistance(px, py, 0.6f, 0.6f + shift, 23.4f, 33.4f + shift * 0.4f, 3.2f);
        if (d > 0) return tPaint{kRecessFloor, 1.0f};
        const float t = std::clamp((py - shift) / 33.0f, 0.0f, 1.0f);
        tRgb c = Mix(top, bottom, t);
        // Bevel: light upper-left edge and dark lower-right edge when raised; a
        // shadow along the top when pressed.
        const float edge = -d;
        if (edge < 1.0f)
          c = Mix(c, Rgb(0x2E2E2C), 0.85f);  // outline
        else if (edge < 2.0f) {
          // Splits the rim along a slanted line through (12, 17), the middle of the face.
          const bool upperLeft = (px - 12.0f) * 0.55f + (py - 17.0f) < 0;
          if (f.Down)
            c = Mix(c, Rgb(0x5A5A58), upperLeft ? 0.55f * contrast : 0.1f);
          else
            c = upperLeft ? Mix(c, Rgb(0xFFFFFF), 0.75f * contrast) : Mix(c, Rgb(0x6E6E6A), 0.55f * contrast);
        }
        // Grip grooves.
        for (float g : {22.5f, 25.5f, 28.5f}) {
          // The grooves span only x = 6.5 to 17.5; each is a dark line with a light one directly
          // below, which reads as a cut lit from above.
          if (px < 6.5f || px > 17.5f) continue;
          const float gy = g + shift;
          if (py >= gy && py < gy + 1.0f) c = Mix(c, Rgb(0x6A6A66), 0.6f * contrast);
          if (py >= gy + 1.0f && py < gy + 2.0f) c = Mix(c, Rgb(0xFFFFFF), 0.55f * contrast);
        }
        // The LED: a glass dome, dark or glowing; a lit one tints the face around it.
        const float lx = px - ledX, ly = py - ledY, ld = std::sqrt(lx * lx + ly * ly);
        // The glow is strongest at the dome's edge and fades outwards: 0.38 there and about 0.14 a
        // further 2.4 pixels away.
        if (f.Lit && ld >= ledR)
          c = Mix(c, Rgb(0xFF4A30), (f.Disabled ? 0.18f : 0.38f) * std::exp(-(ld - ledR) / 2.4f));
        if (ld < ledR + 0.9f && ld >= ledR) c = Mix(c, Rgb(0x3A2A28), 0.7f);  // bezel
        if (ld < ledR) {
          const float r = ld / ledR;
          // The exponent holds the bright core wider: halfway out, only about 0.38 of the edge
          // colour is mixed in.
          tRgb led =
              f.Lit ? Mix(ledCore, ledEdge, std::pow(r, 1.4f)) : Mix(Scale(ledDark, 1.25f), Scale(ledDark, 0.7f), r);
          // Puts the reflection's centre 1.4 left of and 1.6 above the LED's centre.
          const float hx = lx + 1.4f, hy = ly + 1.6f;
          led = Mix(led, Rgb(0xFFFFFF), (f.Lit ? 0.35f : 0.45f) * std::exp(-(hx * hx + hy * hy) / 1.6f));
          c = led;
        }
        return tPaint{c, 1.0f};
      });
      // Each sample returned alpha 1, so the colour is complete without blending.
      out.SetPixel(x, y, ToColour(p.Colour));
    }
  return out;
}

ui::TBitmap Recess(const ui::TBitmap& background, int recessWidth) {
  ui::TBitmap out = background;
  const int h = background.Height();
  const float w = static_cast<float>(recessWidth);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < std::min(recessWidth + 1, background.Width()); ++x) {
      // The panel's own pixel is kept for two uses: the lips tint it, and partly covered corner
      // pixels blend back into it.
      const tRgb under = FromColour(background.Pixel(x, y));
      const tPaint p = Supersample(x, y, kSamples, [&](float px, float py) {
        const float d = RoundRectDistance(px, py, 0.0f, 0.0f, w, static_cast<float>(h), 4.0f);
        if (d > 0) return tPaint{};
        const float edge = -d;
        // A dark floor, shaded deeper under the top edge; a light lip along the
        // lower and right edges, a dark one along the upper and left edges.
        tRgb c = Mix(Rgb(0x080908), kRecessFloor, std::clamp(py / 8.0f, 0.0f, 1.0f));
        if (edge < 1.2f) {
          const bool lowerRight = py > h - 4.0f || px > w - 4.0f;
          c = lowerRight ? Mix(under, Rgb(0xD8F0D8), 0.55f) : Mix(under, Rgb(0x0A200A), 0.7f);
        }
        return tPaint{c, 1.0f};
      });
      if (p.Alpha > 0) out.SetPixel(x, y, ToColour(Mix(under, p.Colour, p.Alpha)));
    }
  return out;
}

ui::TBitmap RangeWindow() {
  constexpr int w = 182, h = 18;
  ui::TBitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      tRgb c = Mix(Rgb(0x040A04), Rgb(0x0B1A0B), y / (h - 1.0f));
      c = Scale(c, 1.0f + 0.06f * Noise(x, y, 7));
      // Two rim pixels at the top and left, the outer one darker. The lighter lower and right rim
      // is painted next and wins where they meet, except at the two shared corners, which get a
      // green in between.
      if (y < 2 || x < 2) c = Mix(Rgb(0x0B2E0B), Rgb(0x051505), y < 1 || x < 1 ? 0.0f : 0.5f);
      if (y >= h - 3 || x >= w - 3) c = (y >= h - 3 && x < 2) || (x >= w - 3 && y < 2) ? Rgb(0x2E6A2E) : Rgb(0x74BE74);
      out.SetPixel(x, y, ToColour(c));
    }
  return out;
}

}  // namespace quellar::art
