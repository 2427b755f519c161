// The module's one export, clap_entry: init and deinit, and the two factories:
// plug-ins (one descriptor) and preset discovery.
#include <cstring>
#include <new>

#include "formats/clap/clap_abi.h"
#include "formats/clap/clap_identity.h"
#include "formats/clap/clap_plugin.h"
#include "formats/clap/clap_presets.h"
#include "platform/os/fpu_guard.h"

namespace quellar::clap {

namespace {

uint32_t PluginCount(const tPluginFactory*) { return 1; }

const tPluginDescriptor* PluginDescriptor(const tPluginFactory*, uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}

const tPlugin* CreatePlugin(const tPluginFactory*, const tHost* host, const char* pluginId) {
  os::tFpuGuard guard;
  if (!host || !pluginId || std::strcmp(pluginId, kPluginId) != 0 || !VersionIsCompatible(host->clapVersion))
    return nullptr;
  try {
    return (new TClapPlugin(host))->Plugin();
  } catch (...) {
    return nullptr;  // out of memory or any other failure: the host sees a refusal
  }
}

const tPluginFactory kPluginFactory = {PluginCount, PluginDescriptor, CreatePlugin};

// Nothing is shared between instances that needs setting up or tearing down.
bool EntryInit(const char*) { return true; }
void EntryDeinit() {}

const void* EntryFactory(const char* id) {
  if (!id) return nullptr;
  if (std::strcmp(id, kPluginFactoryId) == 0) return &kPluginFactory;
  if (std::strcmp(id, kPresetDiscoveryFactoryId) == 0 || std::strcmp(id, kPresetDiscoveryFactoryIdDraft) == 0)
    return &kPresetDiscoveryFactory;
  return nullptr;
}

}  // namespace

}  // namespace quellar::clap

extern "C" {
#if defined(_WIN32)
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
extern const quellar::clap::tPluginEntry clap_entry = {quellar::clap::kVersion, quellar::clap::EntryInit,
                                                       quellar::clap::EntryDeinit, quellar::clap::EntryFactory};
}
