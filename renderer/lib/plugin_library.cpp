/*
 * Finds the entry of a library that the platform's Load has put into handle_, and releases the
 * library again.
 */
#include "renderer/lib/plugin_library.h"

namespace qhost {

tPluginLibrary::~tPluginLibrary() { Unload(); }

bool tPluginLibrary::TakeEntry(const std::string& path, std::string* error) {
  for (const char* name : kEntryNames) {
    if ((entry_ = Lookup(name))) {
      entryName_ = name;
      break;
    }
  }
  if (!entry_) {
    if (error) *error = "not a VST 2 plug-in (no VSTPluginMain or main): " + path;
    Unload();
    return false;
  }
  path_ = path;
  return true;
}

void tPluginLibrary::Unload() {
  // Without a handle this only clears the fields, so repeated calls do no harm.
  if (handle_) CloseLibrary(handle_);
  handle_ = nullptr;
  entry_ = nullptr;
  entryName_.clear();
}

}  // namespace qhost
