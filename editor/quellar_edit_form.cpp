/*
 * Builds the edit form from the layout tables and keeps its controls, its mirror of the parameter
 * values and the attached editor in step. Values from outside enter through UpdateParameter and
 * user actions through ControlChange; both lead to the same update methods, which write the
 * mirror, set the controls and then call NotifyEditor. The session's update method reads the new
 * value back from the mirror, so the mirror has to be written before that call. While the session
 * copies stored values in, its updating flag makes the call return at once, so nothing is written
 * back.
 */
#include "editor/quellar_edit_form.h"

#include <cmath>
#include <cstdio>

#include "editor/plugin_utils.h"
#include "engine/round_half_even.h"
#include "core/pitch.h"
#include "platform/ui/colour.h"
#include "core/parameter_texts.h"

namespace quellar {

namespace {

using layout::kButtons;
using layout::kKnobs;
using layout::kNodeCaptions;

// The decimal integer nearest to v, halves to even ("?" when there is none).
std::string NearestInteger(float v) {
  // The limit also bounds the text: below 1e15 there are at most 15 digits and a sign, which fit
  // the 32-byte buffer.
  if (!std::isfinite(v) || std::fabs(v) >= 1e15f) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", NearestEven(static_cast<double>(v)));
  return text;
}

}  // namespace

TQuellarEditForm::TQuellarEditForm(int pixelsPerInch)
    : ui::TSurface(layout::kFormWidth, layout::kFormHeight), caption_(layout::kFormCaption) {
  // The resolution must be set before FormCreate runs, because FixFormFonts picks the font face
  // from it. CreateElements must also come first, since FormCreate sets captions, values and fonts
  // on the elements it registers.
  SetPixelsPerInch(pixelsPerInch);
  SetColour(ui::clBlack);
  CreateElements();
  FormCreate();
}

TQuellarEditForm::~TQuellarEditForm() = default;

// ---- elements -------------------------------------------------------------------

void TQuellarEditForm::Own(ui::TGraphicControl& element, std::string_view name) {
  element.SetName(std::string(name));
  element.SetParent(this);
  // The list holds plain pointers to elements that are members of the form. Its order is the order
  // of the Place calls, which FindComponent and FixFormFonts follow.
  components_.push_back(&element);
}

void TQuellarEditForm::PlaceImage(ui::TImage& image, std::string_view name, const assets::tEmbeddedPicture& picture,
                                  int left, int top, int width, int height) {
  image.SetPicture(BitmapOf(picture));
  image.SetBounds(left, top, width, height);
  Own(image, name);
}

void TQuellarEditForm::PlaceLabel(ui::TLabel& label, std::string_view name, int left, int top, int width, int height,
                                  ui::TAlignment alignment, uint32_t rgb) {
  // Auto-size is turned off so that a caption set later leaves the box as laid out; right-aligned
  // and centred texts are placed against that box.
  label.SetAutoSize(false);
  label.SetTransparent(true);
  label.SetAlignment(alignment);
  label.Font().SetColour(ui::FromRGBHex(rgb));
  label.SetBounds(left, top, width, height);
  Own(label, name);
}

// The index i selects both the table row and the button object, so the order of kButtons is also
// the order of buttons_.
void TQuellarEditForm::PlaceButton(int i) {
  const layout::tButtonLayout& place = kButtons[static_cast<size_t>(i)];
  TRubberLEDButton& b = buttons_[static_cast<size_t>(i)];
  b.SetBounds(place.Left, place.Top, layout::kButtonWidth, layout::kButtonHeight);
  b.SetUpOff(&pictures_.iUpOff);
  b.SetDownOff(&pictures_.iDownOff);
  b.SetUpOn(&pictures_.iUpOn);
  b.SetDownOn(&pictures_.iDownOn);
  b.SetDisabledOff(&pictures_.iDisabledOff);
  b.SetDisabledOn(&pictures_.iDisabledOn);
  b.SetButtonState(TRubberLEDButtonState::rlbUpOff);
  b.SetQuickChange(true);
  b.OnChange = [this](ui::TObject* sender) { ControlChange(sender); };
  // Buttons 0 and 1 are the Remove and Isolate pair. They alone need the LED event, because
  // lighting one has to darken the other during the press; the two enable buttons act at release
  // through OnChange.
  if (i < 2) b.OnLEDChange = [this](ui::TObject* sender) { rbModeLEDChange(sender); };
  Own(b, place.Name);
}

// As with the buttons, i selects both the table row and the knob object. KnobOf and ControlChange
// rely on this pairing to get from a parameter to its knob and back.
void TQuellarEditForm::PlaceKnob(int i) {
  const layout::tKnobLayout& place = kKnobs[static_cast<size_t>(i)];
  TRubberKnob& k = knobs_[static_cast<size_t>(i)];
  k.SetBounds(place.Left, place.Top, layout::kKnobWidth, layout::kKnobHeight);
  k.SetDiameter(layout::kKnobDiameter);
  k.SetTicks(place.Ticks);
  k.SetWedge(layout::kKnobWedge);
  k.SetAngleOffset(0.0f);
  k.SetQuantise(false);
  k.SetBotLabNudge(place.BotLabNudge);
  k.SetTextRadius(layout::kKnobTextRadius);
  k.SetTickRadius(layout::kKnobTickRadius);
  k.SetDotRadius(layout::kKnobDotRadius);
  k.SetMainImage(pictures_.Body(place.Body, false));
  k.SetDisabledImage(pictures_.Body(place.Body, true));
  k.SetShimmer1(&pictures_.IShimmer1);
  k.SetShimmer2(&pictures_.IShimmer2);
  k.SetShimmer3(&pictures_.IShimmer3);
  k.SetShimmer4(&pictures_.IShimmer4);
  k.SetColour(ui::FromRGBHex(layout::kKnobColour));
  k.SetHilight(ui::FromRGBHex(layout::kKnobHilight));
  k.SetShadow(ui::FromRGBHex(layout::kKnobShadow));
  k.SetDoHilight(false);
  k.SetDoShadow(true);
  k.SetTransColour(ui::FromRGBHex(layout::kKnobTransColour));
  k.SetShowTicks("");
  ui::TStringList labels;
  for (int c = 0; c < place.LabelCount; ++c) labels.Add(std::string(place.Labels[static_cast<size_t>(c)]));
  // These captions come from the layout table, but FormCreate clears them again because the
  // faceplate already shows them.
  k.SetLabels(&labels);
  k.OnChange = [this](ui::TObject* sender) { ControlChange(sender); };
  Own(k, place.Name);
  k.SetDotImage(&pictures_.InnerDot);
}

// The order of the calls decides what covers what: the faceplate comes first, each shadow before
// its caption, the holes before their buttons, and the range window before its text.
void TQuellarEditForm::CreateElements() {
  using ui::TAlignment;
  PlaceImage(IFacePlate_, "IFacePlate", assets::kFacePlate, 0, 0, layout::kFormWidth, layout::kFormHeight);
  const layout::tBox vs = layout::kVersionShadow, v = layout::kVersion;
  PlaceLabel(labVersionShadow_, "labVersionShadow", vs.Left, vs.Top, vs.Width, vs.Height, TAlignment::taRightJustify,
             layout::kCaptionShadowColour);
  PlaceLabel(labVersion_, "labVersion", v.Left, v.Top, v.Width, v.Height, TAlignment::taRightJustify,
             layout::kCaptionColour);
  for (size_t i = 0; i < kNodeCaptions.size(); ++i) {
    const layout::tNodeCaptionLayout& n = kNodeCaptions[i];
    const TAlignment a = n.Centred ? TAlignment::taCenter : TAlignment::taLeftJustify;
    // For labNodeTop1 the table has Left 505, and the top width of 48 is 4 more than the designed
    // 44, so the box starts at 505 - 2 = 503. The shadow goes to 504, 180 and the caption to 503,
    // 179.
    const layout::tBox box = layout::NodeCaptionBox(n);
    PlaceLabel(nodeShadows_[i], n.ShadowName, box.Left + 1, box.Top + 1, box.Width, box.Height, a,
               layout::kCaptionShadowColour);
    PlaceLabel(nodeCaptions_[i], n.Name, box.Left, box.Top, box.Width, box.Height, a, layout::kCaptionColour);
  }
  const layout::tBox mh = layout::kModeButtonHole, fh = layout::kEnableFFTHole, lh = layout::kEnableLifterHole;
  PlaceImage(iModeButtonHole_, "iModeButtonHole", assets::kModeButtonHole, mh.Left, mh.Top, mh.Width, mh.Height);
  PlaceImage(iEnableFFTHole_, "iEnableFFTHole", assets::kEnableFFTHole, fh.Left, fh.Top, fh.Width, fh.Height);
  PlaceImage(iEnableLifterHole_, "iEnableLifterHole", assets::kEnableLifterHole, lh.Left, lh.Top, lh.Width, lh.Height);
  const layout::tBox r = layout::kRange, lcd = layout::kLCDRange;
  iRange_.SetStretch(true);
  PlaceImage(iRange_, "iRange", assets::kRangeWindow, r.Left, r.Top, r.Width, r.Height);
  PlaceLabel(labLCDRange_, "labLCDRange", lcd.Left, lcd.Top, lcd.Width, lcd.Height, TAlignment::taCenter,
             layout::kLCDColour);

  // Controls in paint order: mode pair, Gain, the FFT row, the lifter row.
  PlaceButton(0);
  PlaceButton(1);
  PlaceKnob(0);
  PlaceButton(2);
  // The same index lists place the knobs here and grey them out in UpdateSwitch, so a change to a
  // list affects both. With Gain at index 0 placed above, the two lists cover the remaining
  // indices 1 to 12 once each.
  for (int k : layout::kCentreKnobs) PlaceKnob(k);
  PlaceButton(3);
  for (int k : layout::kLifterKnobs) PlaceKnob(k);
}

// The match is exact, including case, and an unknown name gives null.
ui::TGraphicControl* TQuellarEditForm::FindComponent(std::string_view name) const {
  for (ui::TGraphicControl* c : components_)
    if (c->Name() == name) return c;
  return nullptr;
}

// Gives null for the three switch parameters, which have no row in kKnobs, so callers must test
// the result.
TRubberKnob* TQuellarEditForm::KnobOf(int parameter) {
  for (size_t i = 0; i < kKnobs.size(); ++i)
    if (kKnobs[i].Parameter == parameter) return &knobs_[i];
  return nullptr;
}

// ---- creation -------------------------------------------------------------------

void TQuellarEditForm::FormCreate() {
  // On this form the scale captions are printed on the faceplate: the knobs draw
  // only body, ticks, shimmer and dot.
  for (TRubberKnob& k : knobs_) k.Labels().Clear();
  labVersionShadow_.SetCaption(std::string(layout::kVersionText));
  labVersion_.SetCaption(std::string(layout::kVersionText));

  const tParameterValues creation;  // the creation values of the mirror
  // Going through the update methods sets the mirror, the controls, the mode captions and the
  // greyed knobs together, so the form is consistent before an editor is attached.
  for (int i = 0; i < kParameterCount; ++i) UpdateParameter(i, creation[i]);
  FixFormFonts(*this, {});
  UpdateRangeDisplay();
}

// ---- the update family ----------------------------------------------------------

void TQuellarEditForm::NotifyEditor(int parameter) {
  // The session attaches itself after construction, so the updates made by FormCreate must be able
  // to run without an editor.
  if (editor_) editor_->update(parameter);
}

// Expects a valid parameter index, since it indexes the mirror unchecked; UpdateParameter tests
// this beforehand. The mirror is written first because UpdateRangeDisplay reads it.
void TQuellarEditForm::UpdateKnob(int parameter, float value) {
  mirror_[parameter] = value;
  if (TRubberKnob* k = KnobOf(parameter)) k->SetValue(value);
  if (parameter == kTrackLow || parameter == kTrackRange) UpdateRangeDisplay();
  NotifyEditor(parameter);
}

// Shared by both enable switches. The callers store the mirror value before calling, as the notice
// at the end makes the editor read it.
void TQuellarEditForm::UpdateSwitch(int parameter, TRubberLEDButton& button, const std::array<int, 6>& knobs,
                                    bool value) {
  button.SetButtonState(value ? TRubberLEDButtonState::rlbUpOn : TRubberLEDButtonState::rlbUpOff);
  for (int k : knobs) knobs_[static_cast<size_t>(k)].SetEnabled(value);
  NotifyEditor(parameter);
}

void TQuellarEditForm::UpdateIsolate(bool value) {
  mirror_[kIsolate] = value ? 1.0f : 0.0f;
  using S = TRubberLEDButtonState;
  // The two buttons always get opposite states, so one mode is shown lit: true lights Isolate,
  // false lights Remove.
  rbModeRemove().SetButtonState(value ? S::rlbUpOff : S::rlbUpOn);
  rbModeIsolate().SetButtonState(value ? S::rlbUpOn : S::rlbUpOff);
  for (size_t i = 0; i < kNodeCaptions.size(); ++i) {
    const std::string text(kNodeCaptions[i].IsTop ? (value ? layout::kNodeTopIsolate : layout::kNodeTopRemove)
                                                  : (value ? layout::kNodeBotIsolate : layout::kNodeBotRemove));
    nodeShadows_[i].SetCaption(text);
    nodeCaptions_[i].SetCaption(text);
  }
  NotifyEditor(kIsolate);
}

void TQuellarEditForm::UpdateEnableCentre(bool value) {
  mirror_[kEnableCentre] = value ? 1.0f : 0.0f;
  UpdateSwitch(kEnableCentre, rbEnableCentre(), layout::kCentreKnobs, value);
}

void TQuellarEditForm::UpdateEnableLifter(bool value) {
  mirror_[kEnableLifter] = value ? 1.0f : 0.0f;
  UpdateSwitch(kEnableLifter, rbEnableLifter(), layout::kLifterKnobs, value);
}

// Switch values are reduced to on or off before they reach the mirror, which then holds exactly 1
// or 0. An index that is not a parameter is ignored.
void TQuellarEditForm::UpdateParameter(int index, float value) {
  switch (index) {
    case kIsolate: UpdateIsolate(SwitchOn(value)); break;
    case kEnableCentre: UpdateEnableCentre(SwitchOn(value)); break;
    case kEnableLifter: UpdateEnableLifter(SwitchOn(value)); break;
    default:
      if (IsParameter(index)) UpdateKnob(index, value);
      break;
  }
}

void TQuellarEditForm::UpdateRangeDisplay() {
  const float low = TrackLowToHz(mirror_[kTrackLow]);
  // The upper limit is calculated from the lower one, so moving Track Low can change both ends and
  // the whole text is rebuilt.
  const float high = TrackRangeToHz(low, mirror_[kTrackRange]);
  labLCDRange_.SetCaption(HzToNoteName(low) + " to " + HzToNoteName(high) + " (" + NearestInteger(low) + " to " +
                          NearestInteger(high) + " Hz)");
}

// ---- events ---------------------------------------------------------------------

void TQuellarEditForm::ControlChange(ui::TObject* sender) {
  if (sender == &rbModeRemove() || sender == &rbModeIsolate()) {
    // The button that was clicked decides the mode, not its LED. Clicking Isolate while it is lit
    // turns its LED off at the press, and this call lights it again at the release, so the pair
    // cannot stay dark.
    UpdateIsolate(sender == &rbModeIsolate());
    return;
  }
  if (sender == &rbEnableCentre()) {
    // OnChange is sent after the release has stored a raised state, so comparing with rlbUpOn is
    // enough. A click on an unlit button goes through rlbDownOn to rlbUpOn and gives true here.
    UpdateEnableCentre(rbEnableCentre().ButtonState() == TRubberLEDButtonState::rlbUpOn);
    return;
  }
  if (sender == &rbEnableLifter()) {
    UpdateEnableLifter(rbEnableLifter().ButtonState() == TRubberLEDButtonState::rlbUpOn);
    return;
  }
  for (size_t i = 0; i < kKnobs.size(); ++i)
    if (sender == &knobs_[i]) {
      // The knob already holds the user's value; passing it on updates the mirror, the range text
      // where needed, and the editor.
      UpdateKnob(kKnobs[i].Parameter, knobs_[i].Value());
      return;
    }
}

// Runs during the press, before the mode itself changes at the release. SetButtonState sends no
// events, so darkening the other button does not call back into this handler.
void TQuellarEditForm::rbModeLEDChange(ui::TObject* sender) {
  for (TRubberLEDButton* b : {&rbModeRemove(), &rbModeIsolate()})
    if (b != sender) b->SetButtonState(TRubberLEDButtonState::rlbUpOff);
}

}  // namespace quellar
