#include "editor/quellar_editor.h"

#include "platform/vst2/audio_effect.h"

namespace quellar {

TQuellarEditorLink* CreateQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters) {
  return new TQuellarEditor(effect, parameters);
}

TQuellarEditor::TQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters)
    : TQuellarEditorLink(effect), parameters_(parameters) {
  effect->setEditor(this);
}

TQuellarEditor::~TQuellarEditor() = default;

bool TQuellarEditor::getRect(vst2::ERect** rect) {
  os::tCriticalSection::tScope scope(lock_);
  rect_ = {0, 0, 289, 783};
  if (rect) *rect = &rect_;
  return true;
}

bool TQuellarEditor::open(void* parentWindow) {
  os::tCriticalSection::tScope scope(lock_);
  return parentWindow != nullptr;
}

void TQuellarEditor::close() { os::tCriticalSection::tScope scope(lock_); }

void TQuellarEditor::update() {}

void TQuellarEditor::ParameterChanged(int index) {}

}  // namespace quellar
