/*
 * Answers a CLAP host that looks for presets before any plug-in instance is needed. The host asks
 * the factory for the provider by id and calls its init, which declares the plug-in itself as the
 * one location. A metadata request for that location then walks Presets() and reports them to the
 * host's receiver. Destroying the provider ends its life and frees its memory.
 */
#include "formats/clap/clap_presets.h"

#include <cstring>
#include <new>

#include "core/presets.h"
#include "formats/clap/clap_identity.h"
#include "platform/os/fpu_guard.h"

namespace quellar::clap {

namespace {

const tPresetProviderDescriptor kProviderDescriptor = {kVersion, kPresetProviderId, "Quellar presets", kPluginVendor};

// The host sees only the inner table. Its providerData points back to this whole object, so one
// delete in ProviderDestroy frees the table along with the indexer pointer, which is borrowed.
struct tProvider {
  tPresetProvider provider;
  const tPresetIndexer* indexer;
};

const tPresetIndexer* IndexerOf(const tPresetProvider* p) {
  return static_cast<const tProvider*>(p->providerData)->indexer;
}

bool ProviderInit(const tPresetProvider* p) {
  os::tFpuGuard guard;
  // IndexerOf reads through p, so the null test has to come first.
  const tPresetIndexer* indexer = p ? IndexerOf(p) : nullptr;
  if (!indexer || !indexer->declareLocation) return false;
  const tPresetLocation location = {kPresetIsFactoryContent, kPluginName, kPresetLocationPlugin, nullptr};
  return indexer->declareLocation(indexer, &location);
}

void ProviderDestroy(const tPresetProvider* p) {
  if (p) delete static_cast<const tProvider*>(p->providerData);
}

bool ProviderMetadata(const tPresetProvider* p, uint32_t kind, const char* location,
                      const tPresetMetadataReceiver* receiver) {
  os::tFpuGuard guard;
  // Answers only for what ProviderInit declared: the plug-in kind with a null path.
  if (!p || !receiver || !receiver->beginPreset || kind != kPresetLocationPlugin || location) return false;
  const tUniversalPluginId plugin = {"clap", kPluginId};
  for (const tPreset& preset : Presets()) {
    // The name is passed both as the title and as the load key, so renaming a preset also changes
    // its key.
    if (!receiver->beginPreset(receiver, preset.Name, preset.Name)) break;  // the host has heard enough
    if (receiver->addPluginId) receiver->addPluginId(receiver, &plugin);
    if (receiver->setFlags) receiver->setFlags(receiver, kPresetIsFactoryContent);
    if (receiver->setDescription) receiver->setDescription(receiver, preset.Description);
    if (receiver->addCreator) receiver->addCreator(receiver, kPluginVendor);
  }
  return true;
}

const void* ProviderExtension(const tPresetProvider*, const char*) { return nullptr; }

uint32_t FactoryCount(const tPresetDiscoveryFactory*) { return 1; }

const tPresetProviderDescriptor* FactoryDescriptor(const tPresetDiscoveryFactory*, uint32_t index) {
  return index == 0 ? &kProviderDescriptor : nullptr;
}

const tPresetProvider* FactoryCreate(const tPresetDiscoveryFactory*, const tPresetIndexer* indexer,
                                     const char* providerId) {
  if (!indexer || !providerId || std::strcmp(providerId, kPresetProviderId) != 0) return nullptr;
  // An allocation failure becomes a null result here, not an exception crossing into the host.
  auto* provider = new (std::nothrow) tProvider{};
  if (!provider) return nullptr;
  provider->indexer = indexer;
  provider->provider = {&kProviderDescriptor, provider,        ProviderInit, ProviderDestroy,
                        ProviderMetadata,     ProviderExtension};
  return &provider->provider;
}

}  // namespace

const tPresetDiscoveryFactory kPresetDiscoveryFactory = {FactoryCount, FactoryDescriptor, FactoryCreate};

}  // namespace quellar::clap
