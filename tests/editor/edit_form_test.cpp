// The edit form, headless: its state when new, the range display, the mode and
// engage switches, and user changes reaching the bridge only at mouse release.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "editor/form_layout.h"
#include "editor/plugin_utils.h"
#include "editor/quellar_edit_form.h"
#include "platform/ui/label.h"

namespace quellar {
namespace {

using State = TRubberLEDButtonState;

// Counts the form's update calls and keeps the mirror and the parameter of the last one.
struct tBridgeSpy : IEditFormBridge {
  explicit tBridgeSpy(TQuellarEditForm& f) : form(f) {}
  // The mirror is copied during the call, so a test can tell whether the form had stored the new
  // value before it told the bridge.
  void update(int parameter) override {
    ++calls;
    seen = form.ParameterMirror();
    last = parameter;
  }
  TQuellarEditForm& form;
  int calls = 0;
  // Stays -1 until the first call.
  int last = -1;
  tParameterValues seen;
};

// Holds a painted form with the spy attached as its bridge. The mouse helpers use form
// coordinates, so a press goes through the form's own dispatch to the control under the pointer.
struct EditFormTest : ::testing::Test {
  EditFormTest() {
    form.PaintDirty();  // the knobs take their centres from their first face build
    form.SetEditor(&spy);
  }
  // Form coordinates of the point at `radius` from a knob's centre, at `turns`
  // counter-clockwise from the positive x axis.
  static ui::TPoint KnobPoint(const layout::tKnobLayout& k, double turns, double radius = 20) {
    const double a = 2 * 3.14159265358979 * turns;
    // Screen y grows downward, so the sine is subtracted. A quarter turn gives the point 20 pixels
    // straight above the centre.
    return {k.Left + layout::kKnobWidth / 2 + static_cast<int>(std::lround(radius * std::cos(a))),
            k.Top + layout::kKnobHeight / 2 - static_cast<int>(std::lround(radius * std::sin(a)))};
  }
  void Click(const ui::TGraphicControl& c) {
    form.MouseDown(ui::TMouseButton::Left, ui::ssLeft, c.Left() + c.Width() / 2, c.Top() + c.Height() / 2);
    // The shift state is 0 because the left button is no longer held at release.
    form.MouseUp(ui::TMouseButton::Left, 0, c.Left() + c.Width() / 2, c.Top() + c.Height() / 2);
  }
  std::string Caption(std::string_view name) {
    // The cast gives null both for an unknown name and for a component that is not a label; the
    // placeholder text then fails the comparison without a null access.
    auto* label = dynamic_cast<ui::TLabel*>(form.FindComponent(name));
    return label ? label->Caption() : "<missing>";
  }

  TQuellarEditForm form;
  // Declared after the form because it binds a reference to it.
  tBridgeSpy spy{form};
};

// Every text on the panel: the decibel unit as "dB", the lifter's name spelled right.
TEST(FormTexts, UnitsAndNamesAreSpelledRight) {
  std::vector<std::string_view> texts = {layout::kNodeTopRemove, layout::kNodeTopIsolate, layout::kNodeBotRemove,
                                         layout::kNodeBotIsolate};
  for (const auto& k : layout::kKnobs)
    for (int i = 0; i < k.LabelCount; ++i) texts.push_back(k.Labels[static_cast<size_t>(i)]);
  bool lifterNamed = false;
  for (const auto& c : layout::kStaticCaptions) {
    texts.push_back(c.Text);
    // The flag is carried along, so a later caption cannot clear an earlier match.
    lifterNamed = lifterNamed || c.Text == "Cepstral Lifter";
  }
  // The search is case-sensitive, so "dB" passes and "db" fails.
  for (std::string_view t : texts) EXPECT_EQ(t.find("db"), std::string_view::npos) << t;
  EXPECT_TRUE(lifterNamed);
}

TEST_F(EditFormTest, NewFormShowsTheCreationState) {
  EXPECT_EQ(form.Width(), 783);
  EXPECT_EQ(form.Height(), 289);
  EXPECT_EQ(form.Caption(), "Quellar");
  EXPECT_EQ(form.rbModeRemove().ButtonState(), State::rlbUpOn);
  EXPECT_EQ(form.rbModeIsolate().ButtonState(), State::rlbUpOff);
  EXPECT_EQ(form.rbEnableCentre().ButtonState(), State::rlbUpOn);
  EXPECT_EQ(form.rbEnableLifter().ButtonState(), State::rlbUpOff);
  for (int k : layout::kCentreKnobs) EXPECT_TRUE(form.Knob(k).Enabled()) << layout::kKnobs[k].Name;
  for (int k : layout::kLifterKnobs) EXPECT_FALSE(form.Knob(k).Enabled()) << layout::kKnobs[k].Name;
  for (int i = 0; i < 6; ++i) {
    const bool top = layout::kNodeCaptions[i].IsTop;
    EXPECT_EQ(form.NodeCaption(i).Caption(), top ? "Suppress" : "Invert");
    // Each caption is drawn with a shadow label of its own, and the two must carry the same text.
    EXPECT_EQ(form.NodeCaptionShadow(i).Caption(), form.NodeCaption(i).Caption());
  }
  // The low end is 184.98 Hz and the default range is 1.75 octaves, so the high end is 184.98
  // times 3.364, about 622 Hz.
  EXPECT_EQ(form.labLCDRange().Caption(), "F#3 to Eb5 (185 to 622 Hz)");
  EXPECT_EQ(Caption("labVersion"), "V2.0");
  EXPECT_EQ(Caption("labVersionShadow"), "V2.0");
  // The knobs draw no captions of their own (the faceplate carries them) and
  // show the creation values.
  const tParameterValues defaults;
  for (size_t i = 0; i < layout::kKnobs.size(); ++i) {
    EXPECT_EQ(form.Knob(static_cast<int>(i)).Labels().Count(), 0);
    EXPECT_EQ(form.Knob(static_cast<int>(i)).Value(), defaults[layout::kKnobs[i].Parameter]);
  }
  // This loop also covers the parameters that have no knob, such as the switches.
  for (int p = 0; p < kParameterCount; ++p) EXPECT_EQ(form.ParameterMirror()[p], defaults[p]) << p;
}

TEST_F(EditFormTest, ElementsSitWherePlacedAndPaintInOrder) {
  const auto& order = form.Components();
  // Gives a component's position in the form's list, or -1 if the name is absent. Components later
  // in the list are painted over earlier ones.
  auto at = [&](std::string_view name) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i]->Name() == name) return static_cast<int>(i);
    return -1;
  };
  // The faceplate comes first so that it lies beneath all the other elements.
  EXPECT_EQ(at("IFacePlate"), 0);
  EXPECT_LT(at("labVersionShadow"), at("labVersion"));
  EXPECT_LT(at("labNodeTop1Shad"), at("labNodeTop1"));
  EXPECT_LT(at("labLCDRange"), at("rbModeRemove"));
  EXPECT_LT(at("rbModeIsolate"), at("rkGain"));
  EXPECT_LT(at("rkGain"), at("rbEnableCentre"));
  EXPECT_LT(at("rkPhaseProfile"), at("rbEnableLifter"));
  EXPECT_LT(at("rbEnableLifter"), at("rkTrackLow"));
  EXPECT_EQ(at("rkShortNode"), static_cast<int>(order.size()) - 1);
  for (const auto& k : layout::kKnobs) {
    const ui::TGraphicControl* c = form.FindComponent(k.Name);
    ASSERT_NE(c, nullptr) << k.Name;
    EXPECT_EQ(c->BoundsRect(), ui::TRect::FromSize(k.Left, k.Top, 94, 84)) << k.Name;
  }
  EXPECT_EQ(form.labLCDRange().BoundsRect(), ui::TRect::FromSize(225, 173, 141, 13));
}

TEST(EditFormRange, ShowsNotesAndRoundedFrequencies) {
  struct tCase {
    float low, range;
    const char* text;
  };
  // The top case is 523.2 Hz raised by four octaves, 523.2 times 16, or about 8371 Hz. The bottom
  // case is 65.4 Hz raised by one octave.
  const tCase cases[] = {
      {0.0f, 0.0f, "C2 to C3 (65 to 131 Hz)"},
      {1.0f, 1.0f, "C5 to C9 (523 to 8371 Hz)"},
      {0.5f, 0.25f, "F#3 to Eb5 (185 to 622 Hz)"},
  };
  // One form serves all the cases, so the caption must be rebuilt from the current pair of values;
  // no bridge is attached here.
  TQuellarEditForm form;
  for (const tCase& c : cases) {
    form.UpdateParameter(kTrackLow, c.low);
    form.UpdateParameter(kTrackRange, c.range);
    EXPECT_EQ(form.labLCDRange().Caption(), c.text) << c.low << ' ' << c.range;
  }
}

TEST_F(EditFormTest, IsolateSwitchesTheTwelveNodeCaptionsAndBack) {
  // Each of the six captions is checked together with its shadow, which makes the twelve.
  form.UpdateIsolate(true);
  for (int i = 0; i < 6; ++i) {
    const char* want = layout::kNodeCaptions[i].IsTop ? "+10dB" : "+20dB";
    EXPECT_EQ(form.NodeCaption(i).Caption(), want);
    EXPECT_EQ(form.NodeCaptionShadow(i).Caption(), want);
  }
  EXPECT_EQ(form.rbModeRemove().ButtonState(), State::rlbUpOff);
  EXPECT_EQ(form.rbModeIsolate().ButtonState(), State::rlbUpOn);
  form.UpdateIsolate(false);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(form.NodeCaptionShadow(i).Caption(), layout::kNodeCaptions[i].IsTop ? "Suppress" : "Invert");
  EXPECT_EQ(spy.calls, 2);  // each routine tells the bridge
}

TEST_F(EditFormTest, KnobDragReachesTheBridgeOnlyAtRelease) {
  const layout::tKnobLayout& gain = layout::kKnobs[0];
  // The two points lie a quarter turn apart, and moving from the top to the right is clockwise,
  // which raises the value.
  const ui::TPoint top = KnobPoint(gain, 0.25), right = KnobPoint(gain, 0.0);
  form.MouseDown(ui::TMouseButton::Left, ui::ssLeft, top.X, top.Y);
  form.MouseMove(ui::ssLeft, right.X, right.Y);
  // Far outside the knob the drag still follows the pointer's angle.
  form.MouseMove(ui::ssLeft, right.X + 300, right.Y);
  EXPECT_EQ(spy.calls, 0);
  // During the drag the knob shows the new value while the mirror still holds the old one.
  EXPECT_FLOAT_EQ(form.ParameterMirror()[kGain], 0.5f);
  const float shown = form.Knob(0).Value();
  // A wedge of the circle carries no values, so the full range is spread over the remaining 1 -
  // kKnobWedge of a turn. A quarter turn therefore adds a little more than 0.25 to the starting
  // 0.5.
  EXPECT_NEAR(shown, 0.5f + 0.25f / (1 - layout::kKnobWedge), 0.01f);
  form.MouseUp(ui::TMouseButton::Left, 0, right.X + 300, right.Y);
  ASSERT_EQ(spy.calls, 1);
  EXPECT_EQ(spy.last, kGain);
  // The mirror was already up to date when the bridge was called.
  EXPECT_EQ(spy.seen[kGain], shown);
  EXPECT_EQ(form.ParameterMirror()[kGain], shown);
}

TEST_F(EditFormTest, ReleaseWithoutMovementStillWritesItsValue) {
  const ui::TPoint top = KnobPoint(layout::kKnobs[1], 0.25);  // Bass Cutoff at its middle
  form.UpdateParameter(kBassCutoff, 0.5f);
  // UpdateParameter reports to the bridge as well, so the count is reset to leave just the mouse
  // action.
  spy.calls = 0;
  form.MouseDown(ui::TMouseButton::Left, ui::ssLeft, top.X, top.Y);
  form.MouseUp(ui::TMouseButton::Left, 0, top.X, top.Y);
  EXPECT_EQ(spy.calls, 1);
  EXPECT_EQ(spy.last, kBassCutoff);
  // The press was straight above the centre, the angle of the middle value, so the written value
  // equals the old one.
  EXPECT_FLOAT_EQ(spy.seen[kBassCutoff], 0.5f);
}

TEST_F(EditFormTest, EngageButtonsGreyAndFreezeTheirSixKnobs) {
  struct tCase {
    // Both members are references: the click must reach the form's own button, and the knob lists
    // belong to the layout.
    TRubberLEDButton& button;
    const std::array<int, 6>& knobs;
    int flag;
  };
  const tCase cases[] = {{form.rbEnableCentre(), layout::kCentreKnobs, kEnableCentre},
                         {form.rbEnableLifter(), layout::kLifterKnobs, kEnableLifter}};
  for (const tCase& c : cases) {
    // The centre section starts on and the lifter off, so the two cases cover switching in both
    // directions.
    const bool before = form.ParameterMirror().On(c.flag);
    Click(c.button);
    EXPECT_EQ(form.ParameterMirror().On(c.flag), !before);
    for (int k : c.knobs) EXPECT_EQ(form.Knob(k).Enabled(), !before);
  }
  // Now the FFT knobs are off: a press on one changes nothing and sends nothing,
  // and their values stay in the mirror.
  form.UpdateParameter(kCentreWidth, 0.4f);
  spy.calls = 0;
  // Knob 3 belongs to the centre section, which the first click switched off. The point is to the
  // right of its centre, where an enabled knob would have taken a value other than 0.4.
  const ui::TPoint p = KnobPoint(layout::kKnobs[3], 0.0);
  form.MouseDown(ui::TMouseButton::Left, ui::ssLeft, p.X, p.Y);
  form.MouseUp(ui::TMouseButton::Left, 0, p.X, p.Y);
  EXPECT_EQ(spy.calls, 0);
  EXPECT_FLOAT_EQ(form.Knob(3).Value(), 0.4f);
  // Changing another parameter makes the form call the bridge, and the spy then copies the whole
  // mirror. This shows that the disabled knob's value and the cleared switch are both passed on.
  form.UpdateParameter(kGain, 0.7f);
  EXPECT_FLOAT_EQ(spy.seen[kCentreWidth], 0.4f);
  EXPECT_FALSE(spy.seen.On(kEnableCentre));
}

TEST_F(EditFormTest, ModeButtonsActAsRadioButtons) {
  // Pressing Isolate while Remove is lit darkens Remove at once.
  const auto& iso = form.rbModeIsolate();
  // The press alone, without a release, lets the test see the state in between: the lamps have
  // changed but the bridge has not been told.
  form.MouseDown(ui::TMouseButton::Left, ui::ssLeft, iso.Left() + 5, iso.Top() + 5);
  EXPECT_EQ(form.rbModeIsolate().ButtonState(), State::rlbDownOn);
  EXPECT_EQ(form.rbModeRemove().ButtonState(), State::rlbUpOff);
  EXPECT_EQ(spy.calls, 0);
  form.MouseUp(ui::TMouseButton::Left, 0, iso.Left() + 5, iso.Top() + 5);
  EXPECT_TRUE(form.ParameterMirror().On(kIsolate));
  EXPECT_EQ(form.rbModeIsolate().ButtonState(), State::rlbUpOn);
  EXPECT_EQ(form.NodeCaption(0).Caption(), "+10dB");
  EXPECT_EQ(spy.calls, 1);
  EXPECT_EQ(spy.last, kIsolate);

  // Clicking the lit button leaves the mode as it is.
  Click(form.rbModeIsolate());
  EXPECT_TRUE(form.ParameterMirror().On(kIsolate));
  EXPECT_EQ(form.rbModeIsolate().ButtonState(), State::rlbUpOn);
  EXPECT_EQ(form.rbModeRemove().ButtonState(), State::rlbUpOff);
  // A click on the lit button is still reported, although the mode stays the same.
  EXPECT_EQ(spy.calls, 2);

  Click(form.rbModeRemove());
  EXPECT_FALSE(form.ParameterMirror().On(kIsolate));
  EXPECT_EQ(form.rbModeRemove().ButtonState(), State::rlbUpOn);
  EXPECT_EQ(form.rbModeIsolate().ButtonState(), State::rlbUpOff);
}

TEST_F(EditFormTest, OutOfRangeValuesAreShownUnchanged) {
  // The value is kept as given and not limited to 0 ... 1, in the knob as well as in the mirror.
  form.UpdateParameter(kGain, 1.5f);
  EXPECT_EQ(form.Knob(0).Value(), 1.5f);
  EXPECT_EQ(form.ParameterMirror()[kGain], 1.5f);
  // A NaN frequency has no note name, so the range display shows a question mark in its place.
  form.UpdateParameter(kTrackLow, std::nanf(""));
  EXPECT_NE(form.labLCDRange().Caption().find('?'), std::string::npos);
}

TEST(EditFormFonts, FaceFollowsTheScreenResolution) {
  EXPECT_EQ(FormFontName(96), "MS Sans Serif");
  EXPECT_EQ(FormFontName(100), "MS Sans Serif");
  EXPECT_EQ(FormFontName(120), "Arial");
  // The resolution is passed at construction, so the fonts are already chosen when the form is
  // first used.
  TQuellarEditForm hiDpi(120);
  EXPECT_EQ(hiDpi.Knob(0).Font().Name(), "Arial");
  EXPECT_EQ(hiDpi.labLCDRange().Font().Name(), "Arial");
  // The face is replaced but the height stays as it was.
  EXPECT_EQ(hiDpi.labLCDRange().Font().Height(), -11);
  EXPECT_EQ(hiDpi.labLCDRange().Font().Colour(), ui::FromRGBHex(0x00E000));  // colour kept

  // Exceptions keep their font; knobs are never exceptions.
  hiDpi.SetPixelsPerInch(96);
  // Knob 0 is listed as an exception on purpose: it must change to the new face all the same,
  // while the version label keeps Arial from the 120 dpi setup.
  FixFormFonts(hiDpi, {&hiDpi.labVersion(), &hiDpi.Knob(0)});
  EXPECT_EQ(hiDpi.labVersion().Font().Name(), "Arial");
  EXPECT_EQ(hiDpi.labLCDRange().Font().Name(), "MS Sans Serif");
  EXPECT_EQ(hiDpi.Knob(0).Font().Name(), "MS Sans Serif");
}

}  // namespace
}  // namespace quellar
