// The probe's side of the host: loading the plug-in through its exported entry,
// the callback it answers (recording the edits the plug-in reports), and the
// floating-point state it calls the plug-in with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/fpu_guard.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"

namespace qprobe {

// Every command calls the plug-in with the x87 unit at 53 bits, as Windows starts
// threads, so that the guard in the plug-in is what gives both builds the same
// arithmetic.
constexpr quellar::os::tFpuState kHostFpuState = quellar::os::kWindowsDefaultFpuState;

// One call the plug-in made: audioMasterBeginEdit, audioMasterAutomate or audioMasterEndEdit.
struct tHostEvent {
  int32_t opcode;
  int32_t index;
  float value;
};

// The events recorded so far (the callback is called on the probe's one thread).
std::vector<tHostEvent>& HostEvents();
// "begin 3", "automate 3 0.75", "end 3".
std::string EventText(const tHostEvent& event);

// audioMasterVersion: 2400; audioMasterIOChanged: 1 (the record is re-read when
// used); the edit calls are recorded; everything else 0.
intptr_t ProbeHostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

struct tProbePlugin {
  qhost::tPluginLibrary library;
  std::unique_ptr<qhost::tHostedEffect> effect;
};

// Loads the library and creates one instance through its entry with
// ProbeHostCallback; false with a reason.
bool OpenPlugin(const std::string& path, tProbePlugin* plugin, std::string* error);

// The float's bits as 8 hex digits, for exact comparison across systems.
std::string FloatBits(float value);

}  // namespace qprobe
