#include "hosts/vst3-probe/module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace qhost::vst3 {

namespace {
#if defined(_WIN32)
constexpr const char* kEntry = "InitDll";
constexpr const char* kExit = "ExitDll";
#else
constexpr const char* kEntry = "ModuleEntry";
constexpr const char* kExit = "ModuleExit";
#endif
}  // namespace

void* TModule::Symbol(const char* name) const {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

bool TModule::Load(const std::string& path, std::string* error) {
#if defined(_WIN32)
  handle_ = LoadLibraryA(path.c_str());
  if (!handle_) {
    *error = "LoadLibrary failed for " + path;
    return false;
  }
#else
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    *error = dlerror();
    return false;
  }
#endif
  auto factory = reinterpret_cast<quellar::vst3::IPluginFactory* (*)()>(Symbol("GetPluginFactory"));
  if (!factory) {
    *error = "no GetPluginFactory in " + path;
    return false;
  }
#if defined(_WIN32)
  auto entry = reinterpret_cast<bool (*)()>(Symbol(kEntry));
  entered_ = !entry || entry();
#else
  auto entry = reinterpret_cast<bool (*)(void*)>(Symbol(kEntry));
  entered_ = entry && entry(handle_);
#endif
  if (!entered_) {
    *error = std::string(kEntry) + " refused or missing";
    return false;
  }
  factory_ = factory();
  if (!factory_) *error = "GetPluginFactory gave no factory";
  return factory_ != nullptr;
}

TModule::~TModule() {
  if (factory_) factory_->release();
  if (entered_)
    if (auto exit = reinterpret_cast<bool (*)()>(Symbol(kExit))) exit();
#if defined(_WIN32)
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
#else
  if (handle_) dlclose(handle_);
#endif
}

}  // namespace qhost::vst3
