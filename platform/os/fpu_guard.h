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

// The floating-point control state of the calling thread: MXCSR and the x87
// control word. For hosts and tests that set a host's state and check it after a
// call (the guard itself saves and restores the same two).
struct tFpuState {
  uint32_t mxcsr;
  uint16_t x87;
  friend bool operator==(const tFpuState&, const tFpuState&) = default;
};
tFpuState CurrentFpuState();
void SetFpuState(const tFpuState& state);

// Windows starts threads with the x87 unit at 53 bits, Linux at 64; both with
// every exception masked and rounding to nearest.
constexpr tFpuState kWindowsDefaultFpuState{0x1F80, 0x027F};
constexpr tFpuState kLinuxDefaultFpuState{0x1F80, 0x037F};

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
