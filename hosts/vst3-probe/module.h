// A VST 3 module loaded as hosts load it: the binary opened (dlopen on Linux,
// LoadLibrary on Windows), its entry called (ModuleEntry, or InitDll), the
// factory taken; on destruction the factory released, the exit called
// (ModuleExit, or ExitDll) and the binary closed.
#pragma once

#include <string>

#include "formats/vst3/vst3_abi.h"

namespace qhost::vst3 {

class TModule {
 public:
  TModule() = default;
  ~TModule();
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;

  // False with a one-line reason in *error.
  bool Load(const std::string& path, std::string* error);
  quellar::vst3::IPluginFactory* Factory() const { return factory_; }

 private:
  void* Symbol(const char* name) const;

  void* handle_ = nullptr;
  bool entered_ = false;
  quellar::vst3::IPluginFactory* factory_ = nullptr;
};

}  // namespace qhost::vst3
