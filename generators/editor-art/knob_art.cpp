/*
 * Renders the knob body, its shimmer variants and the position dot. KnobPoint gives the colour at
 * an offset from the knob's centre; body and shimmer both sample it, so a shimmer matches the cap
 * it replaces apart from its grain and glint. The bitmaps have no alpha: unused pixels keep a flat
 * key colour, and the body's soft edges are blended into a given backdrop in advance.
 */
#include "generators/editor-art/knob_art.h"

#include <algorithm>
#include <cmath>

namespace quellar::art {

namespace {

// Radii from the centre outwards. KnobPoint tests them from the inside, so they must keep growing
// in this order.
constexpr float kCapRadius = 13.5f;
constexpr float kGrooveRadius = 14.6f;
constexpr float kRingRadius = 20.5f;
constexpr float kBodyCentre = 21.0f;
constexpr float kShimmerCentre = 14.0f;
constexpr int kSamples = 5;

const tRgb kCapGreen = Rgb(0x2F8E3B);
const tRgb kCapDisabled = Rgb(0xC3C8C3);
const tRgb kGroove = Rgb(0x1C221C);
const tRgb kRing = Rgb(0x979795);
const tRgb kGlint = Rgb(0xF2FFF2);

struct tVec {
  float X, Y, Z;
};
// With y growing downwards, negative X and Y place the light at the upper left. Unit length keeps
// Lambert's result within 0 to 1.
const tVec kLight = [] {
  const float x = -0.45f, y = -0.62f, z = 0.64f, n = std::sqrt(x * x + y * y + z * z);
  return tVec{x / n, y / n, z / n};
}();

float Lambert(float nx, float ny) {
  // Rebuilds the third part of a unit normal; the max keeps the root from a negative number when
  // nx and ny are too long.
  const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
  return std::max(0.0f, nx * kLight.X + ny * kLight.Y + nz * kLight.Z);
}

// The edges may also be given in falling order, as for the cap's rim: e0 = 13.5 and e1 = 11.3 give
// 0 at the rim and 1 from 2.2 pixels inside.
float SmoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Where the glint sits for each shimmer variant, and its speckle seed.
struct tGlint {
  float X, Y;
  uint32_t Seed;
};
constexpr tGlint kGlints[4] = {{-4.3f, -5.0f, 11}, {-3.6f, -5.4f, 23}, {-4.8f, -4.4f, 37}, {-3.9f, -4.6f, 53}};

// The knob at offset (dx, dy) from its centre.
tPaint KnobPoint(float dx, float dy, bool disabled, float ringTone, int glint) {
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d >= kRingRadius) return tPaint{};
  if (d < kCapRadius) {
    // Tilts the normal in proportion to the distance, up to 0.55 at the cap's edge, which makes a
    // shallow dome.
    const float k = 0.55f / kCapRadius;
    const float lam = Lambert(dx * k, dy * k);
    tRgb c = Scale(disabled ? kCapDisabled : kCapGreen, (disabled ? 0.78f : 0.60f) + (disabled ? 0.3f : 0.58f) * lam);
    // The mask wraps the number into 0..3, so 4 would pick the first glint again.
    const tGlint& g = kGlints[glint & 3];
    if (!disabled) {
      // Fine rubber grain that catches the light differently in each variant.
      const float grain = Noise(static_cast<int>(std::floor(dx * 2)), static_cast<int>(std::floor(dy * 2)), g.Seed);
      c = Scale(c, 1.0f + 0.045f * grain);
      const float gx = dx - g.X, gy = dy - g.Y;
      const float spot = std::exp(-(gx * gx + gy * gy) / (2 * 2.3f * 2.3f));
      c = Mix(c, kGlint, 0.42f * spot);
    }
    c = Scale(c, 0.80f + 0.20f * SmoothStep(kCapRadius, kCapRadius - 2.2f, d));
    return tPaint{c, 1.0f};
  }
  if (d < kGrooveRadius) return tPaint{kGroove, 1.0f};
  const float t = (d - kGrooveRadius) / (kRingRadius - kGrooveRadius);
  // The slope grows from 0.08 beside the groove to 0.86 at the outer edge, so the ring curves away
  // ever faster.
  const float s = 0.08f + 0.78f * t * t;
  // d is at least 14.6 here, so the division cannot meet zero.
  const float lam = Lambert(dx / d * s, dy / d * s);
  // Makes 28 ribs around the ring, absent near the groove and at full depth from t = 0.65.
  const float ribs = 1.0f + 0.09f * std::cos(28.0f * std::atan2(dy, dx)) * SmoothStep(0.25f, 0.65f, t);
  // A narrow bright line at t = 0.12, about 15.3 pixels from the centre.
  const float lip = 1.0f + 0.10f * std::exp(-(t - 0.12f) * (t - 0.12f) / 0.004f);
  tRgb c = Scale(kRing, ringTone * (disabled ? 1.12f : 1.0f));
  c = Scale(c, (disabled ? 0.55f : 0.36f) + (disabled ? 0.55f : 0.85f) * lam);
  c = Scale(c, ribs * lip);
  if (d > kRingRadius - 0.6f) c = Mix(c, Rgb(0x303030), 0.45f);
  return tPaint{c, 1.0f};
}

}  // namespace

ui::TBitmap KnobBody(const tKnobStyle& style) {
  const int n = kKnobBodySize;
  tMask shadow(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      shadow.At(x, y) = Supersample(x, y, kSamples, [](float px, float py) {
                          const float dx = px - kBodyCentre - 1.4f, dy = py - kBodyCentre - 2.1f;
                          return tPaint{tRgb{}, dx * dx + dy * dy < kRingRadius * kRingRadius ? 1.0f : 0.0f};
                        }).Alpha;
  GaussianBlur(shadow, 1.5f);
  ui::TBitmap out(n, n, ui::clWhite);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const tPaint body = Supersample(x, y, kSamples, [&](float px, float py) {
        return KnobPoint(px - kBodyCentre, py - kBodyCentre, style.Disabled, style.RingTone, 0);
      });
      const float s = 0.6f * shadow.At(x, y);
      if (body.Alpha < 0.02f && s < 0.08f) continue;  // stays white: not drawn
      // The shadow darkens the backdrop first and the body covers it by its coverage, which bakes
      // the smoothing into opaque pixels.
      tRgb c = Mix(style.Backdrop, tRgb{}, s);
      c = Mix(c, body.Colour, body.Alpha);
      ui::TColour colour = ToColour(c);
      // Pure white means transparent, so a drawn pixel that comes out white is moved one step off
      // it.
      if (colour == ui::clWhite) colour = ui::MakeColour(254, 254, 254);
      out.SetPixel(x, y, colour);
    }
  return out;
}

ui::TBitmap KnobShimmer(int variant) {
  const int n = kShimmerSize;
  ui::TBitmap out(n, n, ui::clWhite);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float cx = x + 0.5f - kShimmerCentre, cy = y + 0.5f - kShimmerCentre;
      // The circle's radius of 14 goes just past the 13.5 cap and takes in a sliver of groove.
      if (cx * cx + cy * cy >= kShimmerCentre * kShimmerCentre) continue;
      const tPaint p = Supersample(x, y, kSamples, [&](float px, float py) {
        return KnobPoint(px - kShimmerCentre, py - kShimmerCentre, false, 1.0f, variant);
      });
      out.SetPixel(x, y, ToColour(p.Colour));
    }
  return out;
}

ui::TBitmap KnobDot() {
  // Crisp, with a dark rim: the dot sits on the green cap and on the pale cap of
  // a disabled knob alike, so its edge blends into neither.
  const int n = kDotSize;
  ui::TBitmap out(n, n, ui::FromRGBHex(kDotSurround));
  auto inside = [](int x, int y) {
    // Radius 2.9 rather than 3 drops pixels such as (1, 0), whose squared distance is 8.5 against
    // a limit of 8.41. The top row is then two pixels wide.
    const float dx = x + 0.5f - 3.0f, dy = y + 0.5f - 3.0f;
    return x >= 0 && y >= 0 && x < kDotSize && y < kDotSize && dx * dx + dy * dy < 2.9f * 2.9f;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!inside(x, y)) continue;
      // A pixel is rim if one of its four neighbours lies outside; the bounds in the test make
      // neighbours off the bitmap count as outside.
      const bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      // Runs from 0 at (1, 1) to 1 at (4, 4), shading the dot from upper left to lower right.
      const float t = std::clamp((x + y - 2) / 6.0f, 0.0f, 1.0f);
      const tRgb c = rim ? Mix(Rgb(0x46584A), Rgb(0x22302A), t) : Mix(Rgb(0xFFFFF8), Rgb(0xD2DACB), t);
      out.SetPixel(x, y, ToColour(c));
    }
  return out;
}

}  // namespace quellar::art
