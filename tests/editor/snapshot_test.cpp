// Renders the controls into PNG files under the build tree's snapshots/ folder
// for a person to look at (also 3x enlarged). Checks only that they were written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/controls/plugin_controls.h"
#include "platform/ui/label.h"
#include "platform/ui/surface.h"
#include "support/png_writer.h"
#include "support/test_pictures.h"

#ifndef QUELLAR_SNAPSHOT_DIR
// Used when the build gives no folder. The path is relative, so the pictures land under the
// directory the test is run from.
#define QUELLAR_SNAPSHOT_DIR "snapshots"
#endif

namespace quellar {
namespace {

using ui::FromRGBHex;

// Paints what is still dirty, then writes the framebuffer once as it is and once enlarged. The
// checks are EXPECTs, so a failed write does not stop the remaining pictures from being tried.
void Save(const std::string& name, ui::TSurface& surface) {
  surface.PaintDirty();
  const std::string dir = QUELLAR_SNAPSHOT_DIR;
  EXPECT_TRUE(test::WritePng(dir + "/" + name + ".png", surface.Framebuffer()));
  const ui::TBitmap& fb = surface.Framebuffer();
  ui::TBitmap big(fb.Width() * 3, fb.Height() * 3);
  ui::TCanvas canvas(big);
  canvas.StretchDraw(big.Bounds(), fb);
  EXPECT_TRUE(test::WritePng(dir + "/" + name + "_x3.png", big));
}

TEST(SnapshotTest, KnobsButtonsMetalAndPanels) {
  // Knobs as the form sets them up, with captions and in several states.
  ui::TSurface knobs(5 * 94, 84);
  knobs.SetColour(FromRGBHex(0x00A000));
  ui::TImage body, bodyDisabled, dot, shimmer[4];
  body.SetPicture(test::KnobBody(false));
  bodyDisabled.SetPicture(test::KnobBody(true));
  dot.SetBounds(0, 0, 6, 6);
  dot.SetPicture(test::Dot());
  for (int i = 0; i < 4; ++i) {
    shimmer[i].SetPicture(test::Shimmer(i));
    shimmer[i].SetTransparent(true);
  }
  const std::vector<std::vector<std::string>> captions = {{"-20dB", "0dB", "+20dB"},
                                                          {"50 Hz", "100", "200", "400", "800 Hz"},
                                                          {"2KHz", "4K", "8K", "16K", "Off"},
                                                          {"C2", "C3", "C4", "C5"},
                                                          {"0%", "25", "50%"}};
  const float values[] = {0.0f, 0.5f, 1.0f, 0.3f, 0.7f};
  // The surface refers to the knobs by address, so each is allocated on its own and stays put
  // while the vector grows. Declared after the surface and the images, the row is also destroyed
  // before them.
  std::vector<std::unique_ptr<TRubberKnob>> row;
  for (int i = 0; i < 5; ++i) {
    auto k = std::make_unique<TRubberKnob>();
    k->SetParent(&knobs);
    k->SetBounds(i * 94, 0, 94, 84);
    k->SetDiameter(42);
    // The fourth knob has four captions, so seven ticks place one at every second tick: six gaps
    // shared by three. With nine ticks, eight gaps would not divide by three.
    k->SetTicks(i == 3 ? 7 : 9);
    k->SetTextRadius(33);
    k->SetTickRadius(24);
    k->SetDotRadius(9);
    k->SetColour(FromRGBHex(0xFBFBFB));
    k->SetHilight(FromRGBHex(0xF8F0F8));
    k->SetShadow(FromRGBHex(0x505050));
    // Only the last knob has the highlight, so both tick styles can be compared in one picture.
    k->SetDoHilight(i == 4);
    k->SetMainImage(&body);
    k->SetDisabledImage(&bodyDisabled);
    k->SetDotImage(&dot);
    for (int s = 0; s < 4; ++s) k->SetShimmer(s + 1, &shimmer[s]);
    k->Labels().BeginUpdate();
    k->Labels().Clear();
    for (const auto& c : captions[static_cast<size_t>(i)]) k->Labels().Add(c);
    k->Labels().EndUpdate();
    k->SetBotLabNudge(i == 0 ? 0.12f : 0.0f);
    k->SetValue(values[i]);
    // The fourth knob is disabled and shows the other body picture without a shimmer.
    k->SetEnabled(i != 3);
    row.push_back(std::move(k));
  }
  Save("knobs", knobs);

  // The button in its six faces: up/down dark, up/down lit, disabled dark/lit.
  ui::TSurface buttons(6 * 30, 40);
  buttons.SetColour(FromRGBHex(0x00A000));
  ui::TImage faces[6];
  // The columns are down, lit and disabled, in the order ButtonFace takes them. The rows set the
  // order of faces[], which the setters below rely on by index.
  const bool looks[6][3] = {{false, false, false}, {true, false, false}, {false, true, false},
                            {true, true, false},   {false, false, true}, {false, true, true}};
  for (int i = 0; i < 6; ++i) faces[i].SetPicture(test::ButtonFace(looks[i][0], looks[i][1], looks[i][2]));
  using S = TRubberLEDButtonState;
  // The last two buttons repeat the up states but are disabled further down, so they should show
  // faces[4] and faces[5], chosen by whether the light is on.
  const S states[6] = {S::rlbUpOff, S::rlbDownOff, S::rlbUpOn, S::rlbDownOn, S::rlbUpOff, S::rlbUpOn};
  TRubberLEDButton button[6];
  for (int i = 0; i < 6; ++i) {
    button[i].SetParent(&buttons);
    // Each button has the 24 x 34 size of its pictures and sits in a 30 x 40 cell with a margin of
    // 3.
    button[i].SetBounds(3 + 30 * i, 3, 24, 34);
    button[i].SetUpOff(&faces[0]);
    button[i].SetDownOff(&faces[1]);
    button[i].SetUpOn(&faces[2]);
    button[i].SetDownOn(&faces[3]);
    button[i].SetDisabledOff(&faces[4]);
    button[i].SetDisabledOn(&faces[5]);
    button[i].SetButtonState(states[i]);
    button[i].SetEnabled(i < 4);
  }
  Save("buttons", buttons);

  // Brushed metal with the faceplate's colours.
  ui::TSurface metalPatch(300, 120);
  TBrushedMetal metal;
  metal.SetParent(&metalPatch);
  metal.SetBounds(0, 0, 300, 120);
  metal.SetLight(FromRGBHex(0xECDFEC));
  metal.SetMedLight(FromRGBHex(0xE3E3E3));
  metal.SetMedDark(FromRGBHex(0xDBDBDB));
  metal.SetDark(FromRGBHex(0xD2D2D2));
  Save("brushed_metal", metalPatch);

  // Two panels sharing one gradient over brushed metal, with a label on each.
  ui::TSurface panels(300, 120);
  TBrushedMetal back;
  // Controls given their parent later are painted above earlier ones, so the metal has to come
  // first, and each panel before its caption.
  back.SetParent(&panels);
  back.SetBounds(0, 0, 300, 120);
  TPaintedPanel panel[2];
  ui::TLabel caption[2];
  for (int i = 0; i < 2; ++i) {
    panel[i].SetParent(&panels);
    // The panels cover x from 10 to 144 and from 155 to 289, leaving a 10 pixel strip of metal
    // between them. With ShadeInParent the gradient is spread over the whole 300 x 120 surface and
    // continues beyond that strip.
    panel[i].SetBounds(10 + 145 * i, 10, 135, 100);
    panel[i].SetFill1(FromRGBHex(0x00B300));
    panel[i].SetFill2(FromRGBHex(0x006C00));
    panel[i].SetShadeInParent(true);
    caption[i].SetParent(&panels);
    caption[i].SetTransparent(true);
    caption[i].Font().SetColour(ui::clWhite);
    caption[i].Font().SetBold(true);
    caption[i].SetLeft(20 + 145 * i);
    caption[i].SetTop(16);
    caption[i].SetCaption(i == 0 ? "Mode" : "FFT Center Chan");
  }
  Save("panels", panels);
}

}  // namespace
}  // namespace quellar
