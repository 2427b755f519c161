// Floating-point state guard for every entry from the host.
// On construction: all SSE and x87 exceptions masked, denormals flushed to zero
// (FTZ) and read as zero (DAZ), both units rounding to nearest, and the x87 unit
// at its full 64-bit precision (Linux starts threads so, Windows at 53 bits; the
// long double arithmetic of the parameter units must give the same bits on
// both). On destruction: the caller's state comes back, sticky flags raised
// meanwhile cleared.
#pragma once

#include <cstdint>

namespace quellar::os {

class tFpuGuard {
 public:
  tFpuGuard();
  ~tFpuGuard();
  tFpuGuard(const tFpuGuard&) = delete;
  tFpuGuard& operator=(const tFpuGuard&) = delete;

  // The state a guard installs, for tests: exceptions masked, FTZ and DAZ set,
  // rounding to nearest, x87 precision 64 bits.
  static bool CurrentStateIsGuarded();

 private:
  uint32_t savedMxcsr_;
  uint16_t savedX87_;
};

}  // namespace quellar::os
