#include "editor/editor_session.h"

#include <cstdint>

namespace quellar {

// Sets Updating for its lifetime, so the form's update calls return at once;
// cleared also when an exception leaves the copy.
class TEditorSession::tUpdatingScope {
 public:
  explicit tUpdatingScope(TEditorSession& session) : session_(session) { session_.updating_ = true; }
  ~tUpdatingScope() { session_.updating_ = false; }
  tUpdatingScope(const tUpdatingScope&) = delete;
  tUpdatingScope& operator=(const tUpdatingScope&) = delete;

 private:
  TEditorSession& session_;
};

TEditorSession::TEditorSession(IQuellarParameters* parameters, IEditHost* host, tWindowFactory windowFactory)
    : parameters_(parameters), host_(host), windowFactory_(std::move(windowFactory)) {}

TEditorSession::~TEditorSession() {
  // The window goes first: it shows the form's pixels until then.
  window_.reset();
  form_.reset();
}

void TEditorSession::NoteUiThread() { uiThread_.store(std::this_thread::get_id(), std::memory_order_release); }

bool TEditorSession::OnUiThread() const {
  return uiThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void TEditorSession::CreateForm() {
  if (form_) return;
  if (!window_ && windowFactory_) {
    window_ = windowFactory_();
    // Hosts that send no idle calls get them from the window's timer, where it has one.
    if (window_) window_->SetIdleHandler([this] { Idle(); });
  }
  const int ppi = window_ ? window_->PixelsPerInch() : 96;
  form_ = std::make_unique<TQuellarEditForm>(ppi);
  form_->SetEditor(this);
}

void TEditorSession::Size(int* width, int* height) {
  os::tCriticalSection::tScope scope(lock_);
  NoteUiThread();
  CreateForm();
  *width = form_->Width();
  *height = form_->Height();
}

bool TEditorSession::Open(void* parentWindow) {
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

void TEditorSession::Close() {
  os::tCriticalSection::tScope scope(lock_);
  if (form_ && window_) window_->Detach();
}

void TEditorSession::DrainPending() {
  const uint32_t bits = pending_.exchange(0, std::memory_order_acq_rel);
  if (!bits || !form_ || updating_) return;
  tUpdatingScope updating(*this);
  const tParameterValues values = parameters_->ReadParameters();
  for (int i = 0; i < kParameterCount; ++i)
    if (bits & (1u << i)) form_->UpdateParameter(i, values[i]);
}

void TEditorSession::Idle() {
  if (!form_) return;
  NoteUiThread();
  DrainPending();
  if (window_) window_->Pump();
}

void TEditorSession::update(int parameter) {
  if (updating_ || !form_ || !IsParameter(parameter)) return;
  const float stored = parameters_->WriteParameter(parameter, form_->ParameterMirror()[parameter]);
  // Hosts record automation, follow in their own views and mark the project as
  // changed only when told; begin comes before the value and end after it.
  if (!host_) return;
  host_->BeginEdit(parameter);
  host_->EditValue(parameter, stored);
  host_->EndEdit(parameter);
}

void TEditorSession::ParameterChanged(int index) {
  if (index < 0 || index >= kParameterCount) return;
  if (!OnUiThread()) {
    pending_.fetch_or(1u << index, std::memory_order_acq_rel);
    return;
  }
  if (updating_ || !form_) return;
  tUpdatingScope updating(*this);
  form_->UpdateParameter(index, parameters_->ReadParameters()[index]);
}

}  // namespace quellar
