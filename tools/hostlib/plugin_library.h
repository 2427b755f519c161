// Loading a VST 2 plug-in library the way Linux hosts do.
#pragma once

#include <string>

#include "platform/vst2/vst2_abi.h"

namespace qhost {

class tPluginLibrary {
 public:
  tPluginLibrary() = default;
  ~tPluginLibrary();
  tPluginLibrary(const tPluginLibrary&) = delete;
  tPluginLibrary& operator=(const tPluginLibrary&) = delete;

  // dlopen with RTLD_NOW | RTLD_LOCAL, then look up VSTPluginMain, falling back to main.
  // On failure returns false with a one-line reason in *error.
  bool Load(const std::string& path, std::string* error);
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }
  vst2::EntryProc Entry() const { return entry_; }
  // Which name the entry was found under.
  const std::string& EntryName() const { return entryName_; }
  const std::string& Path() const { return path_; }

 private:
  void* handle_ = nullptr;
  vst2::EntryProc entry_ = nullptr;
  std::string entryName_;
  std::string path_;
};

// The folder of the running executable (for finding a plug-in beside a tool).
std::string ExecutableDir();

}  // namespace qhost
