// Loading a VST 2 plug-in library the way hosts do: dlopen on Linux
// (plugin_library_posix.cpp), LoadLibrary on Windows (plugin_library_win32.cpp);
// what both share is in plugin_library.cpp.
#pragma once

#include <string>

#include "formats/vst2/vst2_abi.h"

namespace qhost {

// The names hosts look the entry up under: VSTPluginMain, falling back to main.
inline constexpr const char* kEntryNames[] = {"VSTPluginMain", "main"};

class tPluginLibrary {
 public:
  tPluginLibrary() = default;
  ~tPluginLibrary();
  tPluginLibrary(const tPluginLibrary&) = delete;
  tPluginLibrary& operator=(const tPluginLibrary&) = delete;

  // dlopen with RTLD_NOW | RTLD_LOCAL (LoadLibraryW on Windows), then look up the
  // entry under kEntryNames in that order.
  // On failure returns false with a one-line reason in *error.
  bool Load(const std::string& path, std::string* error);
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }
  // The system's handle of the loaded library (HMODULE on Windows), or nullptr.
  void* Handle() const { return handle_; }
  vst2::EntryProc Entry() const { return entry_; }
  // The exported function of that name as an entry (nullptr when not exported or
  // nothing is loaded).
  vst2::EntryProc Lookup(const char* name) const;
  // Which name the entry was found under.
  const std::string& EntryName() const { return entryName_; }
  const std::string& Path() const { return path_; }

 private:
  // After the system loaded the library into handle_: finds the entry, or unloads
  // and says why.
  bool TakeEntry(const std::string& path, std::string* error);
  static void CloseLibrary(void* handle);

  void* handle_ = nullptr;
  vst2::EntryProc entry_ = nullptr;
  std::string entryName_;
  std::string path_;
};

// The folder of the running executable (for finding a plug-in beside a tool).
std::string ExecutableDir();

}  // namespace qhost
