// TQuellarEditor: the bridge between the host's editor requests, the plug-in's
// parameters and the edit form.
#pragma once

#include "platform/os/critical_section.h"
#include "shell/editor_link.h"

namespace quellar {

class TQuellarEditor final : public TQuellarEditorLink {
 public:
  TQuellarEditor(TAudioEffect* effect, IQuellarParameters* parameters);
  ~TQuellarEditor() override;

  bool getRect(vst2::ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void update() override;
  void ParameterChanged(int index) override;

 private:
  IQuellarParameters* parameters_;
  vst2::ERect rect_{0, 0, 289, 783};
  bool Updating = false;
  os::tCriticalSection lock_;
};

}  // namespace quellar
