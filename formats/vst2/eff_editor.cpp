/*
 * Runs at most one update per idle, clearing the request first so that one posted during update()
 * waits for the next idle.
 */
#include "formats/vst2/eff_editor.h"

namespace quellar {

void TEffEditor::idle() {
  if (updatePending_.exchange(false, std::memory_order_acq_rel)) update();
}

}  // namespace quellar
