// A critical section for the editor's UI-thread requests. Never used on the audio path.
#pragma once

#include <mutex>

namespace quellar::os {

class tCriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }

  class tScope {
   public:
    explicit tScope(tCriticalSection& cs) : cs_(cs) { cs_.Enter(); }
    ~tScope() { cs_.Leave(); }
    tScope(const tScope&) = delete;
    tScope& operator=(const tScope&) = delete;

   private:
    tCriticalSection& cs_;
  };

 private:
  std::recursive_mutex mutex_;
};

}  // namespace quellar::os
