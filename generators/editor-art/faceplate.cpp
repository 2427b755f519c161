/*
 * Builds the faceplate in layers and collects it with the separate pictures the editor uses.
 * Metal, panels and bevels come first, because the logo, screws, pi glyphs and knob bodies take
 * their edge colours from the bare plate. Ornaments and captions follow, then the recesses cut
 * from the plate as it stands, the buttons on top of them, and finally the knob faces and pi
 * glyphs. Panels and knobs are real controls painted on temporary surfaces, whose bitmaps are then
 * copied over. The order of these steps is therefore part of the result.
 */
#include "generators/editor-art/faceplate.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "editor/controls/brushed_metal.h"
#include "editor/controls/painted_panel.h"
#include "editor/controls/rubber_knob.h"
#include "editor/form_layout.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/surface.h"
#include "generators/editor-art/art_kit.h"
#include "generators/editor-art/button_art.h"
#include "generators/editor-art/knob_art.h"
#include "generators/editor-art/ornament_art.h"

namespace quellar::art {

namespace {

namespace L = layout;
using ui::TBitmap;

constexpr int W = L::kFormWidth;
constexpr int H = L::kFormHeight;
constexpr uint64_t kMetalSeed = 0x0B1A5EED;
constexpr uint64_t kPanelSeed = 0x0C0FFEE5;

// A knob that prints its scale captions straight onto the faceplate, smoothed
// against the panel, instead of into its face bitmap (where text must stay
// unsmoothed because the face's white is its transparent colour).
class tFaceplateKnob final : public TRubberKnob {
 public:
  // Borrowed canvas; while it is null, captions go into the face as in the base class.
  ui::TCanvas* Captions = nullptr;

 protected:
  void DrawScaleLabel(ui::TCanvas& face, ui::TPoint p, const std::string& text, double across, double up,
                      int nudge) override {
    if (!Captions) return TRubberKnob::DrawScaleLabel(face, p, text, across, up, nudge);
    // The plate's canvas has a font of its own, so the knob's font must be handed over before the
    // base class prints with it.
    Captions->Font = Font();
    TRubberKnob::DrawScaleLabel(*Captions, p, text, across, up, nudge);
  }
};

TBitmap Crop(const TBitmap& src, int left, int top, int w, int h) {
  TBitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, src.Pixel(left + x, top + y));
  return out;
}

void DrawKeyed(TBitmap& plate, const TBitmap& picture, int left, int top, int clipWidth, int clipHeight) {
  // The clip may be smaller than the picture, as for the logo, whose picture size and box are
  // separate layout values.
  ui::TCanvas canvas(plate, ui::TPoint{0, 0}, ui::TRect::FromSize(left, top, clipWidth, clipHeight));
  // The bottom left pixel names the transparent colour, so a picture drawn this way must have
  // background in that corner, and none of that colour where it should show.
  canvas.DrawTransparent(left, top, picture, picture.Pixel(0, picture.Height() - 1));
}

void DrawBrushedMetal(TBitmap& plate) {
  ui::TSurface surface(W, H, kMetalSeed);
  TBrushedMetal metal;
  const L::tMetalLayout& m = L::kBrushedMetal;
  metal.SetBounds(m.Box.Left, m.Box.Top, m.Box.Width, m.Box.Height);
  metal.SetLight(ui::FromRGBHex(m.Light));
  metal.SetMedLight(ui::FromRGBHex(m.MedLight));
  metal.SetMedDark(ui::FromRGBHex(m.MedDark));
  metal.SetDark(ui::FromRGBHex(m.Dark));
  metal.SetShading(m.Shading);
  metal.SetQuantise(m.Quantise);
  metal.SetParent(&surface);
  surface.PaintDirty();
  // Replaces the whole bitmap and gives the empty plate its size, so this step has to come before
  // anything else is drawn.
  plate = surface.Framebuffer();
}

// The panels, one pixel lower than their elements, lighter, with a light inner
// rim along the top and left and a soft shadow to the lower right.
void DrawPanels(TBitmap& plate) {
  // This surface exists only to make the panels paint themselves. What is used afterwards is each
  // panel's own bitmap, not the framebuffer.
  ui::TSurface surface(W, H, kPanelSeed);
  std::array<TPaintedPanel, L::kPanels.size()> panels;
  for (size_t i = 0; i < panels.size(); ++i) {
    TPaintedPanel& p = panels[i];
    const L::tBox& b = L::kPanels[i].Box;
    p.SetBounds(b.Left, b.Top, b.Width, b.Height);
    p.SetFill1(ui::FromRGBHex(L::kPanelFill1));
    p.SetFill2(ui::FromRGBHex(L::kPanelFill2));
    p.SetBorder1(ui::FromRGBHex(L::kPanelBorder1));
    p.SetBorder2(ui::FromRGBHex(L::kPanelBorder2));
    p.SetRounding(L::kPanelRounding);
    p.SetTexture(L::kPanelTexture);
    p.SetShadeInParent(true);
    p.SetParent(&surface);
  }
  surface.PaintDirty();

  tMask shadow(W, H);
  // White marks the pixels outside a panel's rounded shape. The shadow lies 3 right and 4 down
  // from the layout box; as the panel itself is drawn 1 lower, the visible offset is 3 by 3.
  for (size_t k = 0; k < panels.size(); ++k) {
    const TBitmap& pb = panels[k].PanelBitmap();
    const L::tBox& b = L::kPanels[k].Box;
    for (int j = 0; j < pb.Height(); ++j)
      for (int i = 0; i < pb.Width(); ++i)
        if (pb.Pixel(i, j) != ui::clWhite && plate.Inside(b.Left + i + 3, b.Top + j + 4))
          shadow.At(b.Left + i + 3, b.Top + j + 4) = 1.0f;
  }
  GaussianBlur(shadow, 2.2f);
  // The joint shadow of all panels goes down before any panel is drawn, so no panel is darkened by
  // its neighbour's shadow.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) Over(plate, x, y, Rgb(0x202420), 0.42f * shadow.At(x, y));

  const ui::TColour border1 = ui::FromRGBHex(L::kPanelBorder1), border2 = ui::FromRGBHex(L::kPanelBorder2);
  for (size_t k = 0; k < panels.size(); ++k) {
    const TBitmap& pb = panels[k].PanelBitmap();
    const L::tBox& b = L::kPanels[k].Box;
    // Neither the white surround nor the two border colours count as interior, so the light rim
    // starts just inside the border.
    auto interior = [&](int i, int j) {
      const ui::TColour c = pb.Pixel(i, j);
      return pb.Inside(i, j) && c != ui::clWhite && c != border1 && c != border2;
    };
    for (int j = 0; j < pb.Height(); ++j)
      for (int i = 0; i < pb.Width(); ++i) {
        const ui::TColour c = pb.Pixel(i, j);
        if (c == ui::clWhite) continue;
        tRgb colour = FromColour(c);
        if (interior(i, j)) {
          colour = Mix(colour, Rgb(0xFFFFFF), 0.10f);
          // Only the left and upper neighbours are tested, which lights those two sides alone. The
          // first interior pixel takes 55% of the rim colour and the second 18%, a soft step into
          // the fill.
          if (!interior(i - 1, j) || !interior(i, j - 1))
            colour = Mix(colour, Rgb(0xB8F4B8), 0.55f);
          else if (!interior(i - 2, j) || !interior(i, j - 2))
            colour = Mix(colour, Rgb(0xB8F4B8), 0.18f);
        }
        plate.SetPixel(b.Left + i, b.Top + 1 + j, ToColour(colour));
      }
  }
}

void DrawBevels(TBitmap& plate) {
  for (const L::tBox& b : L::kBevels)
    for (int y = b.Top; y < std::min(b.Top + b.Height, H); ++y) {
      plate.SetPixel(b.Left, y, ui::FromRGBHex(0x9C9C9C));
      plate.SetPixel(b.Left + 1, y, ui::FromRGBHex(0xFFFFFF));
    }
}

void DrawCaption(ui::TCanvas& canvas, const std::string& text, int x, int y, bool bold, int shadowDx) {
  // Each call sets the full font, so captions do not depend on what was drawn before. The shadow
  // is printed first because the text has to cover it.
  canvas.Font.SetName("MS Sans Serif");
  canvas.Font.SetHeight(-11);
  canvas.Font.SetBold(bold);
  canvas.Font.SetColour(ui::FromRGBHex(L::kCaptionShadowColour));
  canvas.TextOut(x + shadowDx, y + 1, text);
  canvas.Font.SetColour(ui::FromRGBHex(L::kCaptionColour));
  canvas.TextOut(x, y, text);
}

void DrawCaptions(TBitmap& plate) {
  ui::TCanvas canvas(plate);
  // The gain caption's shadow falls straight down; the others also move one pixel right.
  for (const L::tCaptionLayout& c : L::kStaticCaptions)
    DrawCaption(canvas, std::string(c.Text), c.Left, c.Top, c.Bold, c.Text == L::kGainCaption ? 0 : 1);
  DrawCaption(canvas, std::string(L::kCopyrightText), L::kCopyright.Left, L::kCopyright.Top, false, 1);
  canvas.Font.SetBold(false);
  // The address is right-aligned, so it must be measured with the font it is drawn in. Name and
  // height are still those left by the DrawCaption call above, and bold is off in both.
  const int webWidth = canvas.TextWidth(std::string(L::kWebAddressText));
  DrawCaption(canvas, std::string(L::kWebAddressText), L::kWebAddress.Left + L::kWebAddress.Width - webWidth,
              L::kWebAddress.Top, false, 1);
}

// The panel colour under the knobs of one body variant, around their rings.
tRgb KnobBackdrop(const TBitmap& plate, L::tKnobBody body) {
  tRgb sum;
  int n = 0;
  // Knobs with the same body share one picture, so one backdrop has to serve them all: the mean
  // over every knob of that variant.
  for (const L::tKnobLayout& k : L::kKnobs) {
    if (k.Body != body) continue;
    const int cx = k.Left + L::kKnobWidth / 2, cy = k.Top + L::kKnobHeight / 2;
    for (int y = cy - 24; y <= cy + 24; ++y)
      for (int x = cx - 24; x <= cx + 24; ++x) {
        const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy));
        // Samples a band 19 to 23 pixels from the centre, around the body's outer edge, where the
        // blended pixels will lie. The plate must not carry knobs yet, or their own colours would
        // be averaged in.
        if (d < 19 || d > 23) continue;
        const tRgb c = FromColour(plate.Pixel(x, y));
        sum.R += c.R, sum.G += c.G, sum.B += c.B;
        ++n;
      }
  }
  return n ? Scale(sum, 1.0f / n) : sum;
}

void DrawKnobFaces(TBitmap& plate, const std::array<const TBitmap*, 3>& bodies) {
  std::array<ui::TImage, 3> images;
  // The array is indexed by place.Body, so bodies must be passed in the order of the tKnobBody
  // values. The images are declared outside the loop because the knobs keep pointers to them.
  for (size_t i = 0; i < images.size(); ++i) images[i].SetPicture(*bodies[i]);
  ui::TSurface surface(W, H);
  for (const L::tKnobLayout& place : L::kKnobs) {
    tFaceplateKnob k;
    k.SetBounds(place.Left, place.Top, L::kKnobWidth, L::kKnobHeight);
    k.SetDiameter(L::kKnobDiameter);
    k.SetTicks(place.Ticks);
    k.SetWedge(L::kKnobWedge);
    k.SetBotLabNudge(place.BotLabNudge);
    k.SetTextRadius(L::kKnobTextRadius);
    k.SetTickRadius(L::kKnobTickRadius);
    k.SetDotRadius(L::kKnobDotRadius);
    ui::TImage* body = &images[static_cast<size_t>(place.Body)];
    k.SetMainImage(body);
    // The plate shows enabled knobs, so the disabled slot simply gets the same body.
    k.SetDisabledImage(body);
    k.SetColour(ui::FromRGBHex(L::kKnobColour));
    k.SetHilight(ui::FromRGBHex(L::kKnobHilight));
    k.SetShadow(ui::FromRGBHex(L::kKnobShadow));
    k.SetDoHilight(false);
    k.SetDoShadow(true);
    k.SetTransColour(ui::FromRGBHex(L::kKnobTransColour));
    ui::TStringList labels;
    for (int c = 0; c < place.LabelCount; ++c) labels.Add(std::string(place.Labels[static_cast<size_t>(c)]));
    k.SetLabels(&labels);
    // Painting builds the face: the captions go onto the plate at the knob's
    // place, then the face (body and ticks) is laid over them.
    ui::TCanvas at(plate, ui::TPoint{place.Left, place.Top}, plate.Bounds());
    k.Captions = &at;
    k.SetParent(&surface);
    surface.PaintDirty();
    // The canvas is destroyed before the knob at the end of each pass, so the pointer must not
    // outlive this point.
    k.Captions = nullptr;
    // A separate canvas with its origin at the plate's corner, hence the knob's position is given
    // in full here.
    ui::TCanvas(plate).Draw(place.Left, place.Top, k.Face());
  }
}

}  // namespace

tPictureSet GeneratePictures() {
  tPictureSet out;
  TBitmap plate;
  DrawBrushedMetal(plate);
  DrawPanels(plate);
  DrawBevels(plate);

  // Pictures drawn over what lies beneath them on the plate.
  const TBitmap logo =
      Logo(MeanColour(plate, L::kLogo.Left, L::kLogo.Top, L::kLogoPictureWidth, L::kLogoPictureHeight));
  // All screws share one picture, whose background is matched to the plate under the first of
  // them.
  const auto& s0 = L::kScrews[0];
  const TBitmap screw = Screw(MeanColour(plate, s0[0], s0[1], L::kScrewSize, L::kScrewSize));
  // One glyph serves every place, so its key colour is the average of the mean colours at all
  // places. Each mean is divided by the count as it is added.
  tRgb piKey;
  for (const L::tPiLayout& p : L::kPis) {
    const tRgb c = MeanColour(plate, p.Box.Left, p.Box.Top, L::kPiWidth, L::kPiHeight);
    piKey.R += c.R / L::kPis.size(), piKey.G += c.G / L::kPis.size(), piKey.B += c.B / L::kPis.size();
  }
  const TBitmap pi = PiGlyph(ToColour(piKey));
  // The number scales the ring's brightness: 8% up for the light body and 8% down for the dark
  // one. All six backdrops are read here, before captions or knobs can colour the sampled bands.
  const TBitmap knobLight = KnobBody({KnobBackdrop(plate, L::tKnobBody::Light), 1.08f, false});
  const TBitmap knob = KnobBody({KnobBackdrop(plate, L::tKnobBody::Normal), 1.0f, false});
  const TBitmap knobDark = KnobBody({KnobBackdrop(plate, L::tKnobBody::Dark), 0.92f, false});
  const TBitmap knobLightDis = KnobBody({KnobBackdrop(plate, L::tKnobBody::Light), 1.08f, true});
  const TBitmap knobDis = KnobBody({KnobBackdrop(plate, L::tKnobBody::Normal), 1.0f, true});
  const TBitmap knobDarkDis = KnobBody({KnobBackdrop(plate, L::tKnobBody::Dark), 0.92f, true});

  // Drawing starts only now that the samples are taken.
  for (const auto& s : L::kScrews) DrawKeyed(plate, screw, s[0], s[1], L::kScrewSize, L::kScrewSize);
  DrawKeyed(plate, logo, L::kLogo.Left, L::kLogo.Top, L::kLogo.Width, L::kLogo.Height);
  DrawCaptions(plate);

  // The crops are taken after the captions, so the recess corners blend into the plate as it looks
  // at this stage.
  const L::tBox mh = L::kModeButtonHole, fh = L::kEnableFFTHole, lh = L::kEnableLifterHole;
  const TBitmap modeHole = Recess(Crop(plate, mh.Left, mh.Top, L::kModeHolePictureWidth, L::kHoleHeight), mh.Width);
  const TBitmap fftHole = Recess(Crop(plate, fh.Left, fh.Top, fh.Width, fh.Height), fh.Width);
  const TBitmap lifterHole = Recess(Crop(plate, lh.Left, lh.Top, lh.Width, lh.Height), lh.Width);
  const TBitmap range = RangeWindow();
  {
    // The mode picture has its own size, apart from the hole's box. The clip keeps any surplus off
    // the plate, while the picture set still gets it whole.
    ui::TCanvas mode(plate, ui::TPoint{0, 0}, ui::TRect::FromSize(mh.Left, mh.Top, mh.Width, mh.Height));
    mode.DrawOpaque(mh.Left, mh.Top, modeHole);
    ui::TCanvas canvas(plate);
    canvas.DrawOpaque(fh.Left, fh.Top, fftHole);
    canvas.DrawOpaque(lh.Left, lh.Top, lifterHole);
    canvas.StretchDraw(ui::TRect::FromSize(L::kRange.Left, L::kRange.Top, L::kRange.Width, L::kRange.Height), range);
  }

  const TBitmap upOff = LedButtonFace({false, false, false}), downOff = LedButtonFace({true, false, false});
  const TBitmap upOn = LedButtonFace({false, true, false}), downOn = LedButtonFace({true, true, false});
  const TBitmap disabledOff = LedButtonFace({false, false, true}), disabledOn = LedButtonFace({false, true, true});
  {
    ui::TCanvas canvas(plate);
    for (const L::tButtonLayout& b : L::kButtons) {
      // Two buttons are pictured lit, and they are found by name: renaming them in the layout
      // would draw them dark. All are drawn raised and enabled.
      const bool lit = b.Name == "rbModeRemove" || b.Name == "rbEnableCentre";
      canvas.DrawOpaque(b.Left, b.Top, lit ? upOn : upOff);
    }
  }

  // Light, normal, dark: the order DrawKnobFaces expects for its index.
  DrawKnobFaces(plate, {&knobLight, &knob, &knobDark});
  for (const L::tPiLayout& p : L::kPis) DrawKeyed(plate, pi, p.Box.Left, p.Box.Top, p.Box.Width, p.Box.Height);

  // The list copies the bitmaps, so the plate must be finished by now. File names count shimmers
  // from 1 and variants from 0.
  out = {{"knob_light.png", knobLight},
         {"knob.png", knob},
         {"knob_dark.png", knobDark},
         {"knob_light_disabled.png", knobLightDis},
         {"knob_disabled.png", knobDis},
         {"knob_dark_disabled.png", knobDarkDis},
         {"shimmer_1.png", KnobShimmer(0)},
         {"shimmer_2.png", KnobShimmer(1)},
         {"shimmer_3.png", KnobShimmer(2)},
         {"shimmer_4.png", KnobShimmer(3)},
         {"inner_dot.png", KnobDot()},
         {"led_up_off.png", upOff},
         {"led_down_off.png", downOff},
         {"led_up_on.png", upOn},
         {"led_down_on.png", downOn},
         {"led_disabled_off.png", disabledOff},
         {"led_disabled_on.png", disabledOn},
         {"mode_button_hole.png", modeHole},
         {"enable_fft_hole.png", fftHole},
         {"enable_lifter_hole.png", lifterHole},
         {"range_window.png", range},
         {"logo.png", logo},
         {"screw.png", screw},
         {"pi.png", pi},
         {"faceplate.png", plate}};
  return out;
}

}  // namespace quellar::art
