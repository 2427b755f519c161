/*
 * Opens the plug-in with dlopen, looks up its functions with dlsym and finds the executable's
 * folder through /proc/self/exe.
 */
#include "renderer/lib/plugin_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace qhost {

bool tPluginLibrary::Load(const std::string& path, std::string* error) {
  Unload();
  if (access(path.c_str(), F_OK) != 0) {
    if (error) *error = "plug-in not found: " + path;
    return false;
  }
  // dlopen searches the system's library paths for a name without a slash; with "./" in front,
  // "gain.so" means the file that access() found.
  std::string target = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    if (error) *error = "cannot load " + path + ": " + (why ? why : "unknown error");
    return false;
  }
  return TakeEntry(path, error);
}

vst2::EntryProc tPluginLibrary::Lookup(const char* name) const {
  return handle_ ? reinterpret_cast<vst2::EntryProc>(dlsym(handle_, name)) : nullptr;
}

void tPluginLibrary::CloseLibrary(void* handle) { dlclose(handle); }

std::string ExecutableDir() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string below is built from the length n.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace qhost
