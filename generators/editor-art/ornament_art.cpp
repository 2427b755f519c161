/*
 * Paints three small faceplate pictures with their backdrop already blended in. The logotype and
 * the screw head start as coverage masks, from which a blurred shadow is made; each pixel is then
 * mixed from the back forward: backdrop, shadow, and the shape on top. Pixels where these layers
 * are faint are skipped and keep the white the bitmap was filled with. The pi glyph takes a
 * shorter way: it measures its ink on a probe bitmap, then draws text twice straight onto a
 * key-coloured picture.
 */
#include "generators/editor-art/ornament_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/canvas.h"

namespace quellar::art {

namespace {

// The glyph atlas lists the letters of this name for bold 34; a letter not listed there would be
// drawn as '?'.
constexpr char kName[] = "Quellar";

// Coverage of text drawn smoothly in white on black.
tMask TextMask(int w, int h, const ui::TFont& font, int x, int y, const std::string& text) {
  ui::TBitmap canvasBitmap(w, h, ui::clBlack);
  ui::TCanvas canvas(canvasBitmap);
  canvas.Font = font;
  canvas.Font.SetColour(ui::clWhite);
  // Plain grey smoothing of white on black makes any one channel the coverage, so reading red is
  // enough.
  canvas.Font.SetQuality(ui::TFontQuality::Antialiased);
  canvas.TextOut(x, y, text);
  tMask m(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) m.At(i, j) = ui::RedOf(canvasBitmap.Pixel(i, j)) / 255.0f;
  return m;
}

// Grows a mask by a soft disc: each pixel takes the largest neighbour value after weighting by
// distance. With radius 1.3 the weight is 1 at the centre, 0.8 at distance 1, about 0.39 on the
// diagonal and nothing at 2. Get is asked for places up to r outside the mask.
tMask Dilated(const tMask& m, float radius) {
  tMask out(m.Width, m.Height);
  const int r = static_cast<int>(std::ceil(radius));
  for (int y = 0; y < m.Height; ++y)
    for (int x = 0; x < m.Width; ++x) {
      float best = 0;
      for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i) {
          const float d = std::sqrt(static_cast<float>(i * i + j * j));
          if (d > radius + 0.5f) continue;
          const float weight = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
          best = std::max(best, m.Get(x + i, y + j) * weight);
        }
      out.At(x, y) = best;
    }
  return out;
}

}  // namespace

ui::TBitmap Logo(tRgb backdrop) {
  constexpr int w = 147, h = 37;
  ui::TFont font;
  font.SetName("Arial");
  font.SetBold(true);
  // The largest size whose text fits with room for the rim and the shadow.
  int em = 34;
  // The first size tried, 34, is the only bold one the atlas holds for this text, so tighter
  // limits here need a new atlas entry too.
  for (; em > 10; --em) {
    font.SetHeight(-em);
    ui::TBitmap probe(1, 1);
    ui::TCanvas c(probe);
    c.Font = font;
    if (c.TextWidth(kName) <= w - 8 && c.TextHeight(kName) <= h + 4) break;
  }
  font.SetHeight(-em);
  ui::TBitmap probe(1, 1);
  ui::TCanvas measure(probe);
  measure.Font = font;
  const int textW = measure.TextWidth(kName), textH = measure.TextHeight(kName);
  // Centres the text after reserving 3 columns and 2 rows for the shadow. oy may be negative: a
  // text height of 41 gives (37 - 2 - 41) / 2 + 1 = -2.
  const int ox = (w - 3 - textW) / 2, oy = (h - 2 - textH) / 2 + 1;
  const tMask fill = TextMask(w, h, font, ox, oy, kName);
  const tMask rim = Dilated(fill, 1.3f);
  // Cast from the rim, not the bare letters, so that the shadow shows beyond the rim.
  tMask shadow = Shifted(rim, 2, 2);
  GaussianBlur(shadow, 1.3f);

  // Letter boundaries, for colouring each letter on its own.
  std::vector<int> starts;
  // Runs one past the last letter, so the seven letters give eight boundaries, the last being the
  // end of the text.
  for (size_t i = 0; i <= std::char_traits<char>::length(kName); ++i)
    starts.push_back(ox + measure.TextWidth(std::string(kName, i)));
  const tRgb palette[] = {Rgb(0xFFD23C), Rgb(0xFFBE2E), Rgb(0xFFA726), Rgb(0xFF8F1F),
                          Rgb(0xFF7A1A), Rgb(0xFF6317), Rgb(0xF44E14)};

  ui::TBitmap out(w, h, ui::clWhite);
  const float glyphTop = static_cast<float>(oy) + textH * 0.18f,
              glyphBottom = static_cast<float>(oy + textH) - textH * 0.2f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float s = 0.55f * shadow.Get(x, y), r = rim.Get(x, y), f = fill.Get(x, y);
      // The fill needs no test of its own: the rim is never less than the fill, since the disc's
      // centre has weight 1.
      if (s < 0.05f && r < 0.03f) continue;
      // Stops at the last letter, so rim and shadow to the right of the text keep its colour, and
      // those to the left take the first letter's.
      size_t letter = 0;
      while (letter + 2 < starts.size() && x >= starts[letter + 1]) ++letter;
      const float t = std::clamp((y - glyphTop) / (glyphBottom - glyphTop), 0.0f, 1.0f);
      tRgb colour = palette[std::min(letter, std::size(palette) - 1)];
      // Cream fades out from 55% at the top, while the bottom darkens to 78%, both by squares of
      // t.
      colour = Mix(Mix(colour, Rgb(0xFFF6D8), 0.55f * (1 - t) * (1 - t)), Scale(colour, 0.78f), t * t);
      if (t > 0.38f && t < 0.46f) colour = Mix(colour, Rgb(0xFFFFFF), 0.12f);
      tRgb c = Mix(backdrop, Rgb(0x061806), s);
      c = Mix(c, Rgb(0x2A1400), r);
      c = Mix(c, colour, f);
      ui::TColour px = ToColour(c);
      // Pure white would turn transparent and leave a hole, so it becomes the nearest grey.
      if (px == ui::clWhite) px = ui::MakeColour(254, 254, 254);
      out.SetPixel(x, y, px);
    }
  return out;
}

ui::TBitmap Screw(tRgb backdrop) {
  constexpr int n = 12;
  // The centre lies on the border between pixels 5 and 6, which leaves 0.8 pixel free on each side
  // of the disc.
  const float c = 6.0f, radius = 5.2f;
  tMask shadow(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      shadow.At(x, y) = Supersample(x, y, 4, [&](float px, float py) {
                          const float dx = px - c - 0.6f, dy = py - c - 0.8f;
                          return tPaint{tRgb{}, dx * dx + dy * dy < radius * radius ? 1.0f : 0.0f};
                        }).Alpha;
  GaussianBlur(shadow, 0.7f);
  const float angle = 0.5f, ca = std::cos(angle), sa = std::sin(angle);
  ui::TBitmap out(n, n, ui::clWhite);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const tPaint head = Supersample(x, y, 5, [&](float px, float py) {
        const float dx = px - c, dy = py - c, d = std::sqrt(dx * dx + dy * dy);
        if (d >= radius) return tPaint{};
        const float t = std::clamp((dx + dy) / (2 * radius) + 0.5f, 0.0f, 1.0f);
        tRgb col = Mix(Rgb(0xF6F6F4), Rgb(0x86868A), t);
        if (d > radius - 0.8f) col = Mix(col, Rgb(0x505054), 0.6f);
        // Coordinates along the turned cross: each arm is 1.4 wide and ends 4.0 from the centre.
        const float u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
        const bool slot = (std::fabs(u) < 0.7f && std::fabs(v) < radius - 1.2f) ||
                          (std::fabs(v) < 0.7f && std::fabs(u) < radius - 1.2f);
        if (slot) col = Rgb(0x3A3A3E);
        const bool slotLip = !slot && ((std::fabs(u) < 1.5f && std::fabs(v) < radius - 1.2f && u > 0) ||
                                       (std::fabs(v) < 1.5f && std::fabs(u) < radius - 1.2f && v > 0));
        if (slotLip) col = Mix(col, Rgb(0xFFFFFF), 0.35f);
        return tPaint{col, 1.0f};
      });
      const float s = 0.5f * shadow.At(x, y);
      if (head.Alpha < 0.03f && s < 0.08f) continue;
      tRgb col = Mix(Mix(backdrop, tRgb{}, s), head.Colour, head.Alpha);
      ui::TColour px = ToColour(col);
      if (px == ui::clWhite) px = ui::MakeColour(254, 254, 254);
      out.SetPixel(x, y, px);
    }
  return out;
}

ui::TBitmap PiGlyph(ui::TColour key) {
  constexpr int w = 10, h = 9;
  ui::TBitmap out(w, h, key);
  ui::TCanvas canvas(out);
  canvas.Font.SetName("MS Sans Serif");
  canvas.Font.SetHeight(-12);
  canvas.Font.SetBold(true);
  canvas.Font.SetQuality(ui::TFontQuality::Antialiased);
  const char* pi = "\xCF\x80";
  // Put the glyph's ink in the picture's upper left, leaving a pixel for the shadow.
  ui::TBitmap probe(32, 32, ui::clBlack);
  ui::TCanvas pc(probe);
  pc.Font = canvas.Font;
  pc.Font.SetColour(ui::clWhite);
  pc.TextOut(8, 8, pi);
  // Starting inside out lets the first ink pixel set all four bounds.
  int minX = 32, minY = 32, maxX = 0, maxY = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (probe.Pixel(x, y) != ui::clBlack) {
        minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
      }
  const int inkW = maxX - minX + 1, inkH = maxY - minY + 1;
  // Moves the ink to the corner, then centres it in 9 x 8. Ink 7 wide found at column 9 gives 8 -
  // 9 + (9 - 7) / 2 = 0.
  const int x = 8 - minX + (w - 1 - inkW) / 2, y = 8 - minY + (h - 1 - inkH) / 2;
  canvas.Font.SetColour(ui::FromRGBHex(0x505050));
  canvas.TextOut(x + 1, y + 1, pi);
  canvas.Font.SetColour(ui::clWhite);
  canvas.TextOut(x, y, pi);
  // This corner defines the transparent colour, so it is restored in case the glyph or its shadow
  // touched it.
  out.SetPixel(0, h - 1, key);
  return out;
}

}  // namespace quellar::art
