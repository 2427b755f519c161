// Every text the editor and its faceplate can show: drawn from the glyph atlas
// without a stand-in glyph, and, on the form, inside its label's box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/form_layout.h"
#include "editor/quellar_edit_form.h"
#include "platform/ui/glyph_atlas.h"
#include "platform/ui/glyph_cache.h"
#include "platform/ui/label.h"
#include "core/parameter_texts.h"

namespace quellar {
namespace {

ui::TFont FontOf(int height, bool bold) {
  ui::TFont f;
  f.SetHeight(height);
  f.SetBold(bold);
  return f;
}

// Host values to walk each parameter over: a fine grid over 0 ... 1 and values
// outside it (the form and the texts take what they are given).
std::vector<float> WalkValues() {
  std::vector<float> v;
  for (int i = 0; i <= 1000; ++i) v.push_back(static_cast<float>(i) / 1000.0f);
  for (float x : {-1.0f, -0.001f, 1.001f, 2.0f, 10.0f, 1e9f, -1e9f, 1e-30f, std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    v.push_back(x);
  return v;
}

// Runs `visit` on the form in each state its labels can show: both modes, at both
// resolutions (the face name follows it), over a grid of tracked ranges.
void ForEachFormState(const std::function<void(TQuellarEditForm&, const std::string&)>& visit, bool hostRangeOnly) {
  std::vector<float> values;
  for (int i = 0; i <= 40; ++i) values.push_back(static_cast<float>(i) / 40.0f);
  if (!hostRangeOnly)
    for (float x : {-1.0f, 1.5f, 4.0f, 20.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) values.push_back(x);
  for (int ppi : {96, 144}) {
    TQuellarEditForm form(ppi);
    for (bool isolate : {false, true}) {
      form.UpdateIsolate(isolate);
      for (float low : values)
        for (float range : values) {
          form.UpdateParameter(kTrackLow, low);
          form.UpdateParameter(kTrackRange, range);
          visit(form, std::to_string(ppi) + " ppi, isolate " + std::to_string(isolate) + ", low " +
                          std::to_string(low) + ", range " + std::to_string(range));
        }
    }
  }
}

std::vector<ui::TLabel*> LabelsOf(const TQuellarEditForm& form) {
  std::vector<ui::TLabel*> labels;
  for (ui::TGraphicControl* c : form.Components())
    if (auto* l = dynamic_cast<ui::TLabel*>(c)) labels.push_back(l);
  return labels;
}

TEST(FormTextCoverage, EveryLabelOfTheFormInEveryState) {
  int failures = 0;
  ForEachFormState(
      [&](TQuellarEditForm& form, const std::string& state) {
        for (ui::TLabel* l : LabelsOf(form))
          if (!ui::atlas::AtlasHolds(l->Font(), l->Caption()) && ++failures < 10)
            ADD_FAILURE() << l->Name() << " \"" << l->Caption() << "\" (" << state << ")";
      },
      false);
  EXPECT_EQ(failures, 0);
}

TEST(FormTextCoverage, EveryFaceplateText) {
  const ui::TFont plain = FontOf(-11, false), bold = FontOf(-11, true);
  for (const auto& c : layout::kStaticCaptions)
    EXPECT_TRUE(ui::atlas::AtlasHolds(c.Bold ? bold : plain, c.Text)) << c.Text;
  EXPECT_TRUE(ui::atlas::AtlasHolds(plain, layout::kCopyrightText));
  EXPECT_TRUE(ui::atlas::AtlasHolds(plain, layout::kWebAddressText));
  // Knob scale captions: plain, except "Off", which is bold.
  for (const auto& k : layout::kKnobs)
    for (int i = 0; i < k.LabelCount; ++i) {
      const std::string_view text = k.Labels[static_cast<size_t>(i)];
      EXPECT_TRUE(ui::atlas::AtlasHolds(plain, text) && ui::atlas::AtlasHolds(bold, text)) << k.Name << " " << text;
    }
  // The pi picture and the logo (generators/editor-art).
  EXPECT_TRUE(ui::atlas::AtlasHolds(FontOf(-12, true), "\xCF\x80"));
  EXPECT_TRUE(ui::atlas::AtlasHolds(FontOf(-34, true), layout::kFormCaption));
}

TEST(FormTextCoverage, EveryParameterTextOverItsRange) {
  // The texts of each parameter, in the form's label font, over its range with the
  // others at their defaults and at both ends (the pitch texts depend on two).
  const ui::TFont font = FontOf(-11, false);
  const std::vector<float> walk = WalkValues();
  int failures = 0;
  for (float others : {-1.0f, 0.0f, 1.0f})
    for (int index = 0; index < kParameterCount; ++index)
      for (float v : walk) {
        tParameterValues values;
        if (others >= 0)
          for (int i = 0; i < kParameterCount; ++i) values[i] = others;
        values[index] = v;
        const std::string texts[] = {ParameterName(index), ParameterDisplay(index, values), PitchText(v * 1000.0f),
                                     HzToNoteName(v * 100.0f), RoundedText(v * 1e4f)};
        for (const std::string& t : texts)
          if (!ui::atlas::AtlasHolds(font, t) && ++failures < 10)
            ADD_FAILURE() << "parameter " << index << " at " << v << ": \"" << t << "\"";
      }
  EXPECT_EQ(failures, 0);
}

TEST(FormTextFit, EveryLabelHoldsItsText) {
  int failures = 0;
  ForEachFormState(
      [&](TQuellarEditForm& form, const std::string& state) {
        for (ui::TLabel* l : LabelsOf(form)) {
          const int w = ui::TextWidthOf(l->Font(), l->Caption()), h = ui::MetricsOf(l->Font()).Height;
          if ((w > l->Width() || h > l->Height()) && ++failures < 10)
            ADD_FAILURE() << l->Name() << " \"" << l->Caption() << "\" is " << w << " x " << h << " in a " << l->Width()
                          << " x " << l->Height() << " box (" << state << ")";
        }
      },
      true);
  EXPECT_EQ(failures, 0);
}

TEST(FormTextFit, FaceplateTextsInTheirBoxes) {
  const ui::TFont plain = FontOf(-11, false);
  const int h = ui::MetricsOf(plain).Height;
  for (const auto& [text, box] : {std::pair{layout::kCopyrightText, layout::kCopyright},
                                  std::pair{layout::kWebAddressText, layout::kWebAddress}}) {
    EXPECT_LE(ui::TextWidthOf(plain, text), box.Width) << text;
    EXPECT_LE(h, box.Height) << text;
  }
}

TEST(FormTextFit, CentredCaptionsKeepTheirDesignedCentres) {
  // A box widened to hold its text grows on both sides alike.
  TQuellarEditForm form;
  for (size_t i = 0; i < layout::kNodeCaptions.size(); ++i) {
    const auto& n = layout::kNodeCaptions[i];
    const ui::TLabel& l = form.NodeCaption(static_cast<int>(i));
    if (n.Centred)
      EXPECT_EQ(2 * l.Left() + l.Width(), 2 * n.Left + layout::kNodeCaptionWidth) << n.Name;
    else
      EXPECT_EQ(l.Left(), n.Left) << n.Name;
    const ui::TLabel& s = form.NodeCaptionShadow(static_cast<int>(i));
    EXPECT_EQ(s.Left(), l.Left() + 1);
    EXPECT_EQ(s.Width(), l.Width());
  }
}

}  // namespace
}  // namespace quellar
