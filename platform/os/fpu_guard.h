// Floating-point state guard for every entry from the host.
// On construction: all SSE and x87 exceptions masked, denormals flushed to zero
// (FTZ) and read as zero (DAZ). On destruction: the caller's state comes back.
#pragma once

#include <cstdint>

namespace quellar::os {

class tFpuGuard {
 public:
  tFpuGuard();
  ~tFpuGuard();
  tFpuGuard(const tFpuGuard&) = delete;
  tFpuGuard& operator=(const tFpuGuard&) = delete;

  // The state a guard installs, for tests: exceptions masked, FTZ and DAZ set.
  static bool CurrentStateIsGuarded();

 private:
  uint32_t savedMxcsr_;
  uint16_t savedX87_;
};

}  // namespace quellar::os
