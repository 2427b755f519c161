// A critical section for the editor's UI-thread requests. Never used on the audio
// path. Recursive: the thread that holds it may enter it again.
//
// The system's lock lives inside the object, kept opaque so that no system header
// reaches the includer: a CRITICAL_SECTION on Windows
// (critical_section_win32.cpp), a std::recursive_mutex elsewhere
// (critical_section_posix.cpp).
#pragma once

#include <cstddef>

namespace quellar::os {

class tCriticalSection {
 public:
  tCriticalSection();
  ~tCriticalSection();
  tCriticalSection(const tCriticalSection&) = delete;
  tCriticalSection& operator=(const tCriticalSection&) = delete;

  void Enter();
  void Leave();

  class tScope {
   public:
    explicit tScope(tCriticalSection& cs) : cs_(cs) { cs_.Enter(); }
    ~tScope() { cs_.Leave(); }
    tScope(const tScope&) = delete;
    tScope& operator=(const tScope&) = delete;

   private:
    tCriticalSection& cs_;
  };

  // Room for the system's lock; each implementation checks that its lock fits.
  static constexpr size_t kStorageSize = 64;
  static constexpr size_t kStorageAlign = 16;

 private:
  alignas(kStorageAlign) unsigned char storage_[kStorageSize];
};

}  // namespace quellar::os
