// The seam between the plug-in instance and its editor bridge. The entry point
// hands the instance a factory for the bridge, so that the instance itself builds
// without the editor; the instance tells the bridge of every parameter the host sets.
#pragma once

#include "formats/vst2/eff_editor.h"
#include "core/parameter_table.h"

namespace quellar {

class TQuellarEditorLink : public TEffEditor {
 public:
  using TEffEditor::TEffEditor;
  // Called by setParameter on whatever thread the host uses, after the value is stored.
  virtual void ParameterChanged(int index) = 0;
};

// Creates the bridge; it registers itself as the effect's editor (setEditor), so
// the effect owns and frees it.
using tEditorFactory = TQuellarEditorLink* (*)(TAudioEffect* effect, IQuellarParameters* parameters);

}  // namespace quellar
