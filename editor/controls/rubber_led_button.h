// TRubberLEDButton: a push-button drawn from six face pictures that toggles a
// lit LED, a windowless control.
//
// The face by state (drawn at (0, 0) at the picture's own size, with the
// picture's own transparency; an unassigned picture draws nothing):
//   state        enabled    disabled
//   rlbUpOff     UpOff      DisabledOff, or UpOff when unassigned
//   rlbDownOff   DownOff    DownOff
//   rlbUpOn      UpOn       DisabledOn, or UpOn when unassigned
//   rlbDownOn    DownOn     DownOn
//
// Mouse (any button; the parent surface only routes to an enabled button):
//   press:   with QuickChange, toggle the LED and send OnLEDChange; then show
//            the pressed face of the current LED.
//   release: without QuickChange, toggle the LED and send OnLEDChange; then show
//            the raised face of the current LED; then send OnChange.
// Setting ButtonState also sets the LED (lit for the two On states), so a program
// that sets the state between a press and its release changes what the release
// shows. Pictures are referenced, not owned.
#pragma once

#include "platform/ui/graphic_control.h"
#include "platform/ui/image.h"

namespace quellar {

enum class TRubberLEDButtonState { rlbUpOff, rlbDownOff, rlbUpOn, rlbDownOn };

class TRubberLEDButton : public ui::TGraphicControl {
 public:
  TRubberLEDButton();

  ui::TImage* UpOff() const { return upOff_; }
  void SetUpOff(ui::TImage* image) { upOff_ = image, Invalidate(); }
  ui::TImage* DownOff() const { return downOff_; }
  void SetDownOff(ui::TImage* image) { downOff_ = image, Invalidate(); }
  ui::TImage* UpOn() const { return upOn_; }
  void SetUpOn(ui::TImage* image) { upOn_ = image, Invalidate(); }
  ui::TImage* DownOn() const { return downOn_; }
  void SetDownOn(ui::TImage* image) { downOn_ = image, Invalidate(); }
  ui::TImage* DisabledOff() const { return disabledOff_; }
  void SetDisabledOff(ui::TImage* image) { disabledOff_ = image; }
  ui::TImage* DisabledOn() const { return disabledOn_; }
  void SetDisabledOn(ui::TImage* image) { disabledOn_ = image; }

  TRubberLEDButtonState ButtonState() const { return state_; }
  // Stores the state, sets the LED from it and paints the button at once.
  void SetButtonState(TRubberLEDButtonState state);
  bool LEDOn() const { return ledOn_; }
  bool QuickChange() const { return quickChange_; }
  void SetQuickChange(bool on) { quickChange_ = on; }

  // Sent at every release, after the new face.
  ui::TNotifyEvent OnChange;
  // Sent whenever a click toggles the LED.
  ui::TNotifyEvent OnLEDChange;

  // The picture element shown for the current state and enabled flag (or none).
  ui::TImage* CurrentFace() const;

  void Paint(ui::TCanvas& canvas) override;
  void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
  void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;

 protected:
  void EnabledChanged() override { Repaint(); }

 private:
  void ToggleLED();

  ui::TImage* upOff_ = nullptr;
  ui::TImage* downOff_ = nullptr;
  ui::TImage* upOn_ = nullptr;
  ui::TImage* downOn_ = nullptr;
  ui::TImage* disabledOff_ = nullptr;
  ui::TImage* disabledOn_ = nullptr;
  TRubberLEDButtonState state_ = TRubberLEDButtonState::rlbUpOff;
  bool ledOn_ = false;
  bool quickChange_ = true;
};

}  // namespace quellar
