/*
 * Carries parameter values between the plug-in's store, the edit form and the host. Values going
 * to the form are copied under an updating flag, so the form's echo through update() stops there;
 * a user's edit finds the flag clear and goes on to the store and the host. Changes from other
 * threads wait as bits in one atomic word until idle drains them on the UI thread.
 */
#include "editor/quellar_editor.h"

#include <cstdint>

#include "platform/vst2/audio_effect.h"

namespace quellar {

TQuellarEditorLink* CreateQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters) {
  return new TQuellarEditor(effect, parameters);
}

// Sets Updating for its lifetime, so the form's update calls return at once;
// cleared also when an exception leaves the copy.
class TQuellarEditor::tUpdatingScope {
 public:
  explicit tUpdatingScope(TQuellarEditor& editor) : editor_(editor) { editor_.updating_ = true; }
  // Clears the flag instead of restoring it, so scopes must not nest; DrainPending and
  // ParameterChanged test the flag before opening one.
  ~tUpdatingScope() { editor_.updating_ = false; }
  tUpdatingScope(const tUpdatingScope&) = delete;
  tUpdatingScope& operator=(const tUpdatingScope&) = delete;

 private:
  TQuellarEditor& editor_;
};

TQuellarEditor::TQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters, tWindowFactory windowFactory)
    : TQuellarEditorLink(effect), parameters_(parameters), windowFactory_(std::move(windowFactory)) {
  effect->setEditor(this);
}

TQuellarEditor::~TQuellarEditor() {
  // The window goes first: it shows the form's pixels until then.
  window_.reset();
  form_.reset();
}

void TQuellarEditor::NoteUiThread() { uiThread_.store(std::this_thread::get_id(), std::memory_order_release); }

// Before the first editor call the stored id is the default one, which matches no running thread,
// so changes are then only flagged.
bool TQuellarEditor::OnUiThread() const {
  return uiThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void TQuellarEditor::CreateForm() {
  if (form_) return;
  // The window comes before the form because its resolution is a constructor argument of the form.
  if (!window_ && windowFactory_) window_ = windowFactory_();
  const int ppi = window_ ? window_->PixelsPerInch() : 96;
  form_ = std::make_unique<TQuellarEditForm>(ppi);
  form_->SetEditor(this);
}

bool TQuellarEditor::getRect(vst2::ERect** rect) {
  os::tCriticalSection::tScope scope(lock_);
  NoteUiThread();
  CreateForm();
  // The order is top, left, bottom, right, so height precedes width. The rectangle is a member
  // because the host reads it through the pointer after the call returns.
  rect_ = vst2::ERect{0, 0, static_cast<int16_t>(form_->Height()), static_cast<int16_t>(form_->Width())};
  if (rect) *rect = &rect_;
  return true;
}

bool TQuellarEditor::open(void* parentWindow) {
  os::tCriticalSection::tScope scope(lock_);
  if (!parentWindow) return false;
  NoteUiThread();
  CreateForm();
  pending_.store(0, std::memory_order_relaxed);  // the copy below covers them
  {
    tUpdatingScope updating(*this);
    const tParameterValues values = parameters_->ReadParameters();
    for (int i = 0; i < kParameterCount; ++i) form_->UpdateParameter(i, values[i]);
  }
  if (!window_) return false;
  return window_->Attach(reinterpret_cast<uintptr_t>(parentWindow), *form_);
}

void TQuellarEditor::close() {
  os::tCriticalSection::tScope scope(lock_);
  if (form_ && window_) window_->Detach();
}

void TQuellarEditor::DrainPending() {
  // Taking and clearing the bits in one step, before the values are read, means a later change
  // sets its bit again and is shown by the next idle.
  const uint32_t bits = pending_.exchange(0, std::memory_order_acq_rel);
  if (!bits || !form_ || updating_) return;
  tUpdatingScope updating(*this);
  const tParameterValues values = parameters_->ReadParameters();
  for (int i = 0; i < kParameterCount; ++i)
    if (bits & (1u << i)) form_->UpdateParameter(i, values[i]);
}

void TQuellarEditor::idle() {
  if (!form_) return;
  NoteUiThread();
  DrainPending();
  if (window_) window_->Pump();
  TQuellarEditorLink::idle();
}

void TQuellarEditor::update(int parameter) {
  if (updating_ || !form_ || !IsParameter(parameter)) return;
  // The form has already put the new value in its mirror when it calls here.
  const float stored = parameters_->WriteParameter(parameter, form_->ParameterMirror()[parameter]);
  // Hosts record automation, follow in their own views and mark the project as
  // changed only when told; begin comes before the value and end after it.
  effect_->beginEdit(parameter);
  effect_->automate(parameter, stored);
  effect_->endEdit(parameter);
}

void TQuellarEditor::ParameterChanged(int index) {
  if (index < 0 || index >= kParameterCount) return;
  if (!OnUiThread()) {
    // Index 3 sets bit value 8. Repeated changes merge into one bit, and the drain reads the
    // latest value.
    pending_.fetch_or(1u << index, std::memory_order_acq_rel);
    return;
  }
  if (updating_ || !form_) return;
  tUpdatingScope updating(*this);
  form_->UpdateParameter(index, parameters_->ReadParameters()[index]);
}

}  // namespace quellar
