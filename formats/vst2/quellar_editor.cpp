/*
 * Joins the effect to an editor session: host requests go down to session_, and the user's edits
 * come back through the IEditHost overrides to the effect, which calls the host.
 */
#include "formats/vst2/quellar_editor.h"

#include <cstdint>

#include "formats/vst2/audio_effect.h"

namespace quellar {

TQuellarEditorLink* CreateQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters) {
  return new TQuellarEditor(effect, parameters);
}

TQuellarEditor::TQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters, tWindowFactory windowFactory)
    : TQuellarEditorLink(effect), session_(parameters, this, std::move(windowFactory)) {
  effect->setEditor(this);
}

TQuellarEditor::~TQuellarEditor() = default;

bool TQuellarEditor::getRect(vst2::ERect** rect) {
  int width = 0, height = 0;
  session_.Size(&width, &height);
  // Height comes before width here: a 600 by 400 form gives {0, 0, 400, 600}.
  rect_ = vst2::ERect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  if (rect) *rect = &rect_;
  return true;
}

void TQuellarEditor::idle() {
  // Without a form the base idle is not reached either, so a posted update stays pending until
  // there is one.
  if (!session_.Form()) return;
  session_.Idle();
  TQuellarEditorLink::idle();
}

void TQuellarEditor::BeginEdit(int index) { effect_->beginEdit(index); }
void TQuellarEditor::EditValue(int index, float value) { effect_->automate(index, value); }
void TQuellarEditor::EndEdit(int index) { effect_->endEdit(index); }

}  // namespace quellar
