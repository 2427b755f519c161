/*
 * Loads a plug-in with dlopen, finds its entry point and keeps both until Unload or destruction;
 * also finds the running executable's folder through /proc. A failed Load leaves nothing loaded,
 * and a new Load first drops the previous library.
 */
#include "tools/hostlib/plugin_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace qhost {

tPluginLibrary::~tPluginLibrary() { Unload(); }

bool tPluginLibrary::Load(const std::string& path, std::string* error) {
  Unload();
  if (access(path.c_str(), F_OK) != 0) {
    if (error) *error = "plug-in not found: " + path;
    return false;
  }
  // dlopen searches the system's library folders for a name without a slash; "./" makes "plug.so"
  // mean the file that access just found.
  std::string target = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    if (error) *error = "cannot load " + path + ": " + (why ? why : "unknown error");
    return false;
  }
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

vst2::EntryProc tPluginLibrary::Lookup(const char* name) const {
  return handle_ ? reinterpret_cast<vst2::EntryProc>(dlsym(handle_, name)) : nullptr;
}

void tPluginLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  // dlclose may unmap the library, so its entry must not outlive the handle.
  entry_ = nullptr;
  entryName_.clear();
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink adds no terminating zero, so the string is built from the returned length.
  std::string p(buf, static_cast<size_t>(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace qhost
