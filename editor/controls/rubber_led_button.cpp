/*
 * Keeps a push-button's state and its LED flag in step. The mouse handlers flip the flag first and
 * then choose the state from it, while SetButtonState works the other way and sets the flag from
 * the state.
 */
#include "editor/controls/rubber_led_button.h"

namespace quellar {

using State = TRubberLEDButtonState;

TRubberLEDButton::TRubberLEDButton() { SetBounds(0, 0, 40, 40); }

void TRubberLEDButton::SetButtonState(State state) {
  state_ = state;
  ledOn_ = state == State::rlbUpOn || state == State::rlbDownOn;
  Repaint();
}

ui::TImage* TRubberLEDButton::CurrentFace() const {
  switch (state_) {
    case State::rlbUpOff: return Enabled() || !disabledOff_ ? upOff_ : disabledOff_;
    case State::rlbDownOff: return downOff_;
    case State::rlbUpOn: return Enabled() || !disabledOn_ ? upOn_ : disabledOn_;
    case State::rlbDownOn: return downOn_;
  }
  return nullptr;
}

void TRubberLEDButton::Paint(ui::TCanvas& canvas) {
  if (const ui::TImage* face = CurrentFace()) canvas.Draw(0, 0, face->Picture());
}

void TRubberLEDButton::ToggleLED() {
  ledOn_ = !ledOn_;
  if (OnLEDChange) OnLEDChange(this);
}

void TRubberLEDButton::MouseDown(ui::TMouseButton, ui::TShiftState, int, int) {
  // The toggle comes before the face is chosen: with quick change, pressing an unlit button gives
  // rlbDownOn, and the release then gives rlbUpOn without a second toggle.
  if (quickChange_) ToggleLED();
  SetButtonState(ledOn_ ? State::rlbDownOn : State::rlbDownOff);
}

void TRubberLEDButton::MouseUp(ui::TMouseButton, ui::TShiftState, int, int) {
  if (!quickChange_) ToggleLED();
  SetButtonState(ledOn_ ? State::rlbUpOn : State::rlbUpOff);
  if (OnChange) OnChange(this);
}

}  // namespace quellar
