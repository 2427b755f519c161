/*
 * Opens a plug-in with a callback that records the edits it reports. ProbeHostCallback appends to
 * the one list that HostEvents returns, and EventText turns an entry into text. The list is not
 * cleared here, so events from earlier actions stay in front of new ones until a caller removes
 * them.
 */
#include "hosts/vst2-probe/probe_host.h"

#include <cstdio>
#include <cstring>

namespace qprobe {

std::vector<tHostEvent>& HostEvents() {
  static std::vector<tHostEvent> events;
  return events;
}

std::string EventText(const tHostEvent& event) {
  char text[64];
  switch (event.opcode) {
    case vst2::audioMasterBeginEdit: std::snprintf(text, sizeof text, "begin %d", event.index); break;
    case vst2::audioMasterEndEdit: std::snprintf(text, sizeof text, "end %d", event.index); break;
    // The value appears as its bits: 0.75 for parameter 3 gives "automate 3 3f400000".
    default: std::snprintf(text, sizeof text, "automate %d %s", event.index, FloatBits(event.value).c_str()); break;
  }
  return text;
}

intptr_t ProbeHostCallback(vst2::AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
  switch (opcode) {
    case vst2::audioMasterVersion: return vst2::kVstVersion;
    case vst2::audioMasterIOChanged: return 1;
    case vst2::audioMasterAutomate:
    case vst2::audioMasterBeginEdit:
    case vst2::audioMasterEndEdit: HostEvents().push_back({opcode, index, opt}); return 1;
    default: return 0;
  }
}

bool OpenPlugin(const std::string& path, tProbePlugin* plugin, std::string* error) {
  if (!plugin->library.Load(path, error)) return false;
  plugin->effect = qhost::tHostedEffect::Create(plugin->library, error, ProbeHostCallback);
  return plugin->effect != nullptr;
}

// Works on the representation, so values that compare equal can still differ here: 0.0f gives
// 00000000 and -0.0f gives 80000000.
std::string FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(bits));
  return text;
}

}  // namespace qprobe
