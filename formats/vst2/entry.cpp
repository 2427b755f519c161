// The library's entry: hosts look up VSTPluginMain, older ones main. Here the
// instance meets its editor: it is handed the editor bridge's factory.
//
// What the library exports is listed beside this file, per binary format:
// exports.map (ELF, a version script) and exports.def (PE, a module definition).
#include <new>

#include "formats/vst2/quellar_editor.h"
#include "platform/os/fpu_guard.h"
#include "formats/vst2/vst2_abi.h"
#include "formats/vst2/quellar.h"

#if defined(_WIN32)
#define QUELLAR_EXPORT  // exports.def names the exports
#else
#define QUELLAR_EXPORT __attribute__((visibility("default")))
#endif

namespace {

vst2::AEffect* CreateInstance(vst2::HostCallback audioMaster) {
  if (!audioMaster) return nullptr;
  quellar::os::tFpuGuard guard;
  try {
    if (audioMaster(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    auto* effect = new quellar::TQuellar(audioMaster, &quellar::CreateQuellarEditor);
    return effect->getAeffect();
  } catch (...) {
    return nullptr;  // out of memory or any other failure: the host sees a refusal
  }
}

}  // namespace

extern "C" {

QUELLAR_EXPORT vst2::AEffect* VSTPluginMain(vst2::HostCallback audioMaster) { return CreateInstance(audioMaster); }

#if defined(_WIN32)
// exports.def exports it under the name main.
vst2::AEffect* QuellarLegacyMain(vst2::HostCallback audioMaster) { return CreateInstance(audioMaster); }
#else
// A C++ program cannot define a function called main with this signature, so the
// symbol gets its name from the assembler.
QUELLAR_EXPORT vst2::AEffect* QuellarLegacyMain(vst2::HostCallback audioMaster) __asm__("main");
vst2::AEffect* QuellarLegacyMain(vst2::HostCallback audioMaster) { return CreateInstance(audioMaster); }
#endif

}  // extern "C"
