#include "platform/os/fpu_guard.h"

#include <xmmintrin.h>

namespace quellar::os {

namespace {
constexpr uint32_t kMxcsrAllMasks = 0x1F80;  // IM DM ZM OM UM PM
constexpr uint32_t kMxcsrFtz = 0x8000;
constexpr uint32_t kMxcsrDaz = 0x0040;
constexpr uint32_t kMxcsrFlags = 0x003F;
constexpr uint16_t kX87AllMasks = 0x003F;

uint16_t ReadX87() {
  uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  return cw;
}
void WriteX87(uint16_t cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw)); }
}  // namespace

tFpuGuard::tFpuGuard() : savedMxcsr_(_mm_getcsr()), savedX87_(ReadX87()) {
  _mm_setcsr((savedMxcsr_ & ~kMxcsrFlags) | kMxcsrAllMasks | kMxcsrFtz | kMxcsrDaz);
  WriteX87(static_cast<uint16_t>(savedX87_ | kX87AllMasks));
}

tFpuGuard::~tFpuGuard() {
  // Keep the sticky flags raised meanwhile out of the host's view, restore its modes.
  __asm__ __volatile__("fnclex");
  _mm_setcsr(savedMxcsr_);
  WriteX87(savedX87_);
}

bool tFpuGuard::CurrentStateIsGuarded() {
  const uint32_t csr = _mm_getcsr();
  return (csr & kMxcsrAllMasks) == kMxcsrAllMasks && (csr & kMxcsrFtz) && (csr & kMxcsrDaz) &&
         (ReadX87() & kX87AllMasks) == kX87AllMasks;
}

}  // namespace quellar::os
