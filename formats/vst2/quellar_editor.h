// TQuellarEditor: the VST 2 editor bridge. It answers the host's editor requests
// (getRect, open, close, idle) through the format-neutral editor session
// (editor_session.h), passes on the parameters the host sets, and tells the host
// of a user's edit as VST 2 does: begin edit, automate with the stored value,
// end edit.
#pragma once

#include "core/edit_host.h"
#include "editor/editor_session.h"
#include "formats/vst2/editor_link.h"

namespace quellar {

class TQuellarEditor final : public TQuellarEditorLink, private IEditHost {
 public:
  using tWindowFactory = TEditorSession::tWindowFactory;

  // Registers itself as the effect's editor (the effect owns it from then on).
  TQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters,
                 tWindowFactory windowFactory = ui::CreateNativeWindow);
  ~TQuellarEditor() override;

  bool getRect(vst2::ERect** rect) override;
  bool open(void* parentWindow) override { return session_.Open(parentWindow); }
  void close() override { session_.Close(); }
  void idle() override;
  void ParameterChanged(int index) override { session_.ParameterChanged(index); }

  // For tests and tools: the form (none before the first getRect or open) and
  // the window that shows it.
  TQuellarEditForm* Form() const { return session_.Form(); }
  ui::INativeWindow* Window() const { return session_.Window(); }
  bool Updating() const { return session_.Updating(); }

 private:
  void BeginEdit(int index) override;
  void EditValue(int index, float value) override;
  void EndEdit(int index) override;

  vst2::ERect rect_{0, 0, 0, 0};
  TEditorSession session_;
};

// The factory the entry point hands the instance.
TQuellarEditorLink* CreateQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters);

}  // namespace quellar
