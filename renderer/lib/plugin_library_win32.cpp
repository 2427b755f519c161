/*
 * Loads the plug-in through the wide-character Windows calls, while paths and messages outside
 * stay UTF-8. Load converts the path with Wide, and when the system refuses the library,
 * LastErrorText brings its message back through Utf8. A loaded module goes into handle_ before the
 * shared TakeEntry runs, because that calls Lookup, which needs it.
 */
#include <windows.h>

#include "renderer/lib/plugin_library.h"

namespace qhost {

namespace {

std::wstring Wide(const std::string& utf8) {
  // The length -1 makes the count include the terminating zero: "abc" gives n = 4, and the resize
  // at the end leaves 3. A failed conversion gives 0 and so an empty string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string Utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string LastErrorText() {
  // Read first, since later system calls may replace the thread's error code.
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence the
  // cast of &text and the LocalFree below.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = text ? Utf8(text) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

bool tPluginLibrary::Load(const std::string& path, std::string* error) {
  Unload();
  const std::wstring wide = Wide(path);
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (error) *error = "plug-in not found: " + path;
    return false;
  }
  // The plug-in's own folder is searched for the libraries it needs, as hosts do.
  HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    if (error) *error = "cannot load " + path + ": " + LastErrorText();
    return false;
  }
  handle_ = module;
  return TakeEntry(path, error);
}

vst2::EntryProc tPluginLibrary::Lookup(const char* name) const {
  if (!handle_) return nullptr;
  FARPROC proc = GetProcAddress(static_cast<HMODULE>(handle_), name);
  return reinterpret_cast<vst2::EntryProc>(reinterpret_cast<void*>(proc));
}

void tPluginLibrary::CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

std::string ExecutableDir() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  // A path too long for the buffer is cut and returns n == MAX_PATH, so that counts as a failure
  // too.
  if (n == 0 || n >= MAX_PATH) return ".";
  std::string p = Utf8(buf);
  const auto slash = p.find_last_of("\\/");
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace qhost
