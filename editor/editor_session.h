// TEditorSession: the editor as every plug-in format drives it, knowing none of
// them: the edit form, the native window that shows it, and the two-way flow
// between the form and the plug-in's stored parameters.
//
// - Size creates the form (hidden) if needed and gives its size, 783 x 289.
// - Open(parent) creates the form if needed, copies all sixteen stored values
//   into it (nothing flows back meanwhile), and shows it as a child window at
//   (0, 0) of the host's window. False for a null or unusable window.
// - Close hides the form and detaches it from the host's window; the next Open
//   shows the same form again.
// - Idle (the host's UI thread, many times a second) carries host changes made
//   on other threads to the form, then pumps the window's events and repaints.
// - A user's change on the form (at a mouse release) writes that one value into
//   the plug-in, then tells the host as one gesture through IEditHost: begin,
//   the stored value, end. Values the host set on other parameters meanwhile
//   stay as they are.
// - ParameterChanged(index) (on any thread, after the host stored a value) shows
//   the stored value on the form without writing anything back. On the thread
//   that makes the editor calls it changes the form at once; from any other
//   thread it only sets an atomic flag per parameter, drained by the next Idle.
//
// Size, Open and Close hold the session's lock. The form and the window belong
// to the UI thread: the thread of the first editor call is remembered as such.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/edit_host.h"
#include "core/parameter_table.h"
#include "editor/quellar_edit_form.h"
#include "platform/os/critical_section.h"
#include "platform/ui/native_window.h"

namespace quellar {

class TEditorSession final : private IEditFormBridge {
 public:
  using tWindowFactory = std::function<std::unique_ptr<ui::INativeWindow>()>;

  TEditorSession(IQuellarParameters* parameters, IEditHost* host,
                 tWindowFactory windowFactory = ui::CreateNativeWindow);
  ~TEditorSession();
  TEditorSession(const TEditorSession&) = delete;
  TEditorSession& operator=(const TEditorSession&) = delete;

  void Size(int* width, int* height);
  bool Open(void* parentWindow);
  void Close();
  void Idle();
  void ParameterChanged(int index);

  // The form (none before the first Size or Open) and the window that shows it.
  TQuellarEditForm* Form() const { return form_.get(); }
  ui::INativeWindow* Window() const { return window_.get(); }
  bool Updating() const { return updating_; }

 private:
  class tUpdatingScope;

  void update(int parameter) override;
  void NoteUiThread();
  bool OnUiThread() const;
  void CreateForm();
  void DrainPending();

  IQuellarParameters* parameters_;
  IEditHost* host_;
  tWindowFactory windowFactory_;
  bool updating_ = false;
  os::tCriticalSection lock_;
  std::unique_ptr<ui::INativeWindow> window_;
  std::unique_ptr<TQuellarEditForm> form_;
  std::atomic<std::thread::id> uiThread_{};
  std::atomic<uint32_t> pending_{0};  // one bit per parameter changed off the UI thread
};

}  // namespace quellar
