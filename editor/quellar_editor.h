// TQuellarEditor: the bridge between the host's editor requests, the plug-in's
// stored parameters and the edit form.
//
// - getRect creates the form (hidden) if needed and reports 783 x 289.
// - open(parent) creates the form if needed, copies all sixteen stored values
//   into it (nothing flows back meanwhile), and shows it as a child window at
//   (0, 0) of the host's window. Answers 0 for a null or unusable window.
// - close hides the form and detaches it from the host's window; the next open
//   shows the same form again.
// - idle (the host's UI thread, many times a second) carries host changes made
//   on other threads to the form, then pumps the window's events and repaints.
// - update(parameter) (from the form, at a mouse release) writes that one value
//   into the plug-in, then tells the host as one gesture: begin edit, automate
//   with the stored value, end edit (on the UI thread). Values the host set on
//   other parameters meanwhile stay as they are.
// - ParameterChanged(index) (from setParameter, on any thread) shows the stored
//   value on the form without writing anything back. On the thread that makes the
//   editor calls it changes the form at once; from any other thread it only sets
//   an atomic flag per parameter, drained by the next idle.
//
// getRect, open and close hold the bridge's lock. The form and the window belong
// to the UI thread: the thread of the first editor call is remembered as such.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "editor/quellar_edit_form.h"
#include "platform/os/critical_section.h"
#include "platform/ui/native_window.h"
#include "shell/editor_link.h"

namespace quellar {

class TQuellarEditor final : public TQuellarEditorLink, private IEditFormBridge {
 public:
  using tWindowFactory = std::function<std::unique_ptr<ui::INativeWindow>()>;

  // Registers itself as the effect's editor (the effect owns it from then on).
  TQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters,
                 tWindowFactory windowFactory = ui::CreateNativeWindow);
  ~TQuellarEditor() override;

  bool getRect(vst2::ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  void update(int parameter) override;
  void ParameterChanged(int index) override;

  // For tests and tools: the form (none before the first getRect or open) and
  // the window that shows it.
  TQuellarEditForm* Form() const { return form_.get(); }
  ui::INativeWindow* Window() const { return window_.get(); }
  bool Updating() const { return updating_; }

 private:
  class tUpdatingScope;

  void NoteUiThread();
  bool OnUiThread() const;
  void CreateForm();
  void DrainPending();

  IQuellarParameters* parameters_;
  tWindowFactory windowFactory_;
  vst2::ERect rect_{0, 0, 0, 0};
  bool updating_ = false;
  os::tCriticalSection lock_;
  std::unique_ptr<ui::INativeWindow> window_;
  std::unique_ptr<TQuellarEditForm> form_;
  std::atomic<std::thread::id> uiThread_{};
  std::atomic<uint32_t> pending_{0};  // one bit per parameter changed off the UI thread
};

// The factory the entry point hands the instance.
TQuellarEditorLink* CreateQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters);

}  // namespace quellar
