// The module's entry: the factory hosts find through GetPluginFactory, with its
// one class, the effect; and the module's load and unload calls, ModuleEntry and
// ModuleExit on Linux, InitDll and ExitDll on Windows. Nothing else is exported
// (exports.map for ELF, exports.def for PE).
#include <cstring>
#include <new>

#include "formats/vst3/class_id.h"
#include "formats/vst3/identity.h"
#include "formats/vst3/quellar_vst3.h"
#include "formats/vst3/vst3_abi.h"
#include "platform/os/fpu_guard.h"

#if defined(_WIN32)
#define QUELLAR_EXPORT  // exports.def names the exports
#else
#define QUELLAR_EXPORT __attribute__((visibility("default")))
#endif

namespace quellar::vst3 {

namespace {

void CopyText(char* to, size_t size, const char* from) {
  std::strncpy(to, from, size - 1);
  to[size - 1] = 0;
}

// What both class-info records start with (the second one adds to the first).
template <class tInfo>
void FillClassInfo(tInfo* info) {
  std::memset(info, 0, sizeof *info);
  std::memcpy(info->cid, kEffectClass.bytes, 16);
  info->cardinality = kManyInstances;
  CopyText(info->category, sizeof info->category, kAudioEffectClass);
  CopyText(info->name, sizeof info->name, kModuleName);
}

class TFactory final : public IPluginFactory2 {
 public:
  tResult QUELLAR_VST3_CALL queryInterface(const char* iid, void** object) override {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (!SameUid(iid, kIidUnknown) && !SameUid(iid, kIidPluginFactory) && !SameUid(iid, kIidPluginFactory2))
      return kNoInterface;
    *object = static_cast<IPluginFactory2*>(this);
    return kResultOk;
  }
  // The factory is static: it lives as long as the module.
  uint32_t QUELLAR_VST3_CALL addRef() override { return 1; }
  uint32_t QUELLAR_VST3_CALL release() override { return 1; }

  tResult QUELLAR_VST3_CALL getFactoryInfo(tFactoryInfo* info) override {
    if (!info) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    CopyText(info->vendor, sizeof info->vendor, kModuleVendor);
    CopyText(info->url, sizeof info->url, kModuleUrl);
    CopyText(info->email, sizeof info->email, kModuleEmail);
    info->flags = kModuleFactoryFlags;
    return kResultOk;
  }

  int32_t QUELLAR_VST3_CALL countClasses() override { return 1; }

  tResult QUELLAR_VST3_CALL getClassInfo(int32_t index, tClassInfo* info) override {
    if (index != 0 || !info) return kInvalidArgument;
    FillClassInfo(info);
    return kResultOk;
  }

  tResult QUELLAR_VST3_CALL getClassInfo2(int32_t index, tClassInfo2* info) override {
    if (index != 0 || !info) return kInvalidArgument;
    FillClassInfo(info);
    info->classFlags = kModuleClassFlags;
    CopyText(info->subCategories, sizeof info->subCategories, kModuleSubCategories);
    CopyText(info->vendor, sizeof info->vendor, kModuleVendor);
    CopyText(info->version, sizeof info->version, kModuleVersion);
    CopyText(info->sdkVersion, sizeof info->sdkVersion, kModuleFormatVersion);
    return kResultOk;
  }

  tResult QUELLAR_VST3_CALL createInstance(tIdString cid, tIdString iid, void** object) override {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (!SameUid(cid, kEffectClass)) return kNoInterface;
    os::tFpuGuard guard;
    try {
      auto* effect = new TQuellarVst3();
      const tResult result = effect->queryInterface(iid, object);
      effect->release();  // the creator's reference; the host holds the one it asked for
      return result;
    } catch (...) {
      return kInternalError;  // out of memory or any other failure: the host sees a refusal
    }
  }

};

TFactory gFactory;

}  // namespace

}  // namespace quellar::vst3

extern "C" {

QUELLAR_EXPORT quellar::vst3::IPluginFactory* GetPluginFactory() { return &quellar::vst3::gFactory; }

#if defined(_WIN32)
QUELLAR_EXPORT bool InitDll() { return true; }
QUELLAR_EXPORT bool ExitDll() { return true; }
#else
QUELLAR_EXPORT bool ModuleEntry(void*) { return true; }
QUELLAR_EXPORT bool ModuleExit() { return true; }
#endif

}  // extern "C"
