// TQuellarEditForm: the editor's whole user interface, a fixed 783 x 289 panel.
//
// Over the faceplate picture it shows thirteen rubber knobs and four LED buttons,
// one per parameter, the version text, the six mode-dependent node captions (each
// with its shadow) and the tracked pitch range. It keeps a mirror of the sixteen
// parameter values that always equals what the controls show.
//
// Two directions:
// - the bridge calls the update family (UpdateParameter and the switches'
//   routines) with the plug-in's values; each routine stores the value, moves its control and
//   then calls the bridge's update(parameter), which the bridge ignores while it is the
//   one pushing values in;
// - a user's click or drag ends in ControlChange at the mouse release, which runs
//   the same routine with the control's value, and so the bridge's update()
//   writes that one parameter into the plug-in and tells the host.
//
// The form is a surface: a window layer shows its framebuffer and feeds it the
// mouse. All of it runs on the thread of the host's editor window. No routine
// fails; values are not validated (a value outside 0..1 puts a knob's dot past
// the end of its scale).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "editor/controls/rubber_knob.h"
#include "editor/controls/rubber_led_button.h"
#include "editor/picture_store.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/surface.h"
#include "core/parameter_table.h"

namespace quellar {

// What the form calls on its editor bridge.
class IEditFormBridge {
 public:
  // The form's value of `parameter` changed (a user's edit, or a value the bridge pushed in).
  virtual void update(int parameter) = 0;

 protected:
  ~IEditFormBridge() = default;
};

class TQuellarEditForm final : public ui::TSurface {
 public:
  // Creates every element and runs FormCreate. The screen's resolution decides
  // the font face (FixFormFonts); positions never scale.
  explicit TQuellarEditForm(int pixelsPerInch = 96);
  ~TQuellarEditForm() override;

  const std::string& Caption() const { return caption_; }

  // The bridge; none while the form is created, so nothing reaches the plug-in then.
  IEditFormBridge* Editor() const { return editor_; }
  void SetEditor(IEditFormBridge* editor) { editor_ = editor; }

  const tParameterValues& ParameterMirror() const { return mirror_; }

  // The update family: store, show, then tell the bridge. UpdateParameter runs
  // the routine of parameter `index` (0..15; a switch is on above 0.5); any
  // other index does nothing.
  void UpdateParameter(int index, float value);
  void UpdateIsolate(bool value);
  void UpdateEnableCentre(bool value);
  void UpdateEnableLifter(bool value);
  void UpdateRangeDisplay();

  // Change notice of every knob and LED button (at mouse release).
  void ControlChange(ui::TObject* sender);
  // LED notice of the two mode buttons: the other one goes dark.
  void rbModeLEDChange(ui::TObject* sender);

  // Elements, for the bridge, the font routine and inspection.
  const std::vector<ui::TGraphicControl*>& Components() const { return components_; }
  ui::TGraphicControl* FindComponent(std::string_view name) const;
  TRubberKnob& Knob(int i) { return knobs_[static_cast<size_t>(i)]; }  // index into layout::kKnobs
  TRubberKnob* KnobOf(int parameter);
  TRubberLEDButton& rbModeRemove() { return buttons_[0]; }
  TRubberLEDButton& rbModeIsolate() { return buttons_[1]; }
  TRubberLEDButton& rbEnableCentre() { return buttons_[2]; }
  TRubberLEDButton& rbEnableLifter() { return buttons_[3]; }
  ui::TLabel& labLCDRange() { return labLCDRange_; }
  ui::TLabel& labVersion() { return labVersion_; }
  // Node captions in layout::kNodeCaptions order, and their shadows.
  ui::TLabel& NodeCaption(int i) { return nodeCaptions_[static_cast<size_t>(i)]; }
  ui::TLabel& NodeCaptionShadow(int i) { return nodeShadows_[static_cast<size_t>(i)]; }
  TPictureStore& Pictures() { return pictures_; }

 private:
  void CreateElements();
  void FormCreate();
  void Own(ui::TGraphicControl& element, std::string_view name);
  void PlaceImage(ui::TImage& image, std::string_view name, const assets::tEmbeddedPicture& picture, int left, int top,
                  int width, int height);
  void PlaceLabel(ui::TLabel& label, std::string_view name, int left, int top, int width, int height,
                  ui::TAlignment alignment, uint32_t rgb);
  void PlaceButton(int i);
  void PlaceKnob(int i);
  void UpdateKnob(int parameter, float value);
  void UpdateSwitch(int parameter, TRubberLEDButton& button, const std::array<int, 6>& knobs, bool value);
  void NotifyEditor(int parameter);

  std::string caption_;
  IEditFormBridge* editor_ = nullptr;
  tParameterValues mirror_;
  std::vector<ui::TGraphicControl*> components_;

  // Declared before the controls that reference its pictures.
  TPictureStore pictures_;
  ui::TImage IFacePlate_;
  ui::TLabel labVersionShadow_, labVersion_;
  std::array<ui::TLabel, 6> nodeCaptions_, nodeShadows_;
  ui::TImage iModeButtonHole_, iEnableFFTHole_, iEnableLifterHole_, iRange_;
  ui::TLabel labLCDRange_;
  std::array<TRubberLEDButton, 4> buttons_;
  std::array<TRubberKnob, 13> knobs_;
};

}  // namespace quellar
