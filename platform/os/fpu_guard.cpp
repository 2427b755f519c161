#include "platform/os/fpu_guard.h"

#include <xmmintrin.h>

namespace quellar::os {

namespace {
constexpr uint32_t kMxcsrAllMasks = 0x1F80;  // IM DM ZM OM UM PM
constexpr uint32_t kMxcsrRounding = 0x6000;  // RC: 00 = to nearest
constexpr uint32_t kMxcsrFtz = 0x8000;
constexpr uint32_t kMxcsrDaz = 0x0040;
constexpr uint32_t kMxcsrFlags = 0x003F;
constexpr uint16_t kX87AllMasks = 0x003F;
constexpr uint16_t kX87Precision = 0x0300;  // PC: 11 = 64-bit significand
constexpr uint16_t kX87Rounding = 0x0C00;   // RC: 00 = to nearest

// The x87 environment as FNSTENV stores it in 64-bit mode (28 bytes); only the
// control word is changed here. FNSTENV, FLDENV and FNCLEX are GNU inline
// assembly, which GCC (Linux and mingw-w64) and Clang accept alike. Loading an
// environment also loads the status and tag words, so no x87 register or status
// flag is taken to survive it.
struct tX87Environment {
  uint16_t control;
  uint16_t reserved0;
  uint16_t status;
  uint16_t reserved1;
  uint32_t rest[5];
};
static_assert(sizeof(tX87Environment) == 28);

void StoreX87Environment(tX87Environment& env) { asm volatile("fnstenv %0" : "=m"(env) : : "fpsr"); }

void LoadX87Environment(const tX87Environment& env) {
  asm volatile("fldenv %0" : : "m"(env) : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "fpsr");
}

void ClearX87Exceptions() { asm volatile("fnclex" : : : "fpsr"); }

uint16_t ReadX87() {
  tX87Environment env;
  StoreX87Environment(env);  // masks every x87 exception as a side effect ...
  LoadX87Environment(env);   // ... which reloading the stored environment undoes
  return env.control;
}

void WriteX87(uint16_t control) {
  tX87Environment env;
  StoreX87Environment(env);
  env.control = control;
  LoadX87Environment(env);
}

constexpr uint16_t GuardedX87(uint16_t control) {
  return static_cast<uint16_t>((control & ~kX87Rounding) | kX87Precision | kX87AllMasks);
}
}  // namespace

tFpuState CurrentFpuState() { return {_mm_getcsr(), ReadX87()}; }

void SetFpuState(const tFpuState& state) {
  _mm_setcsr(state.mxcsr);
  WriteX87(state.x87);
}

tFpuGuard::tFpuGuard() : savedMxcsr_(_mm_getcsr()), savedX87_(ReadX87()) {
  _mm_setcsr((savedMxcsr_ & ~(kMxcsrFlags | kMxcsrRounding)) | kMxcsrAllMasks | kMxcsrFtz | kMxcsrDaz);
  WriteX87(GuardedX87(savedX87_));
}

tFpuGuard::~tFpuGuard() {
  // Keep the sticky flags raised meanwhile out of the host's view, restore its modes.
  ClearX87Exceptions();
  _mm_setcsr(savedMxcsr_);
  WriteX87(savedX87_);
}

bool tFpuGuard::CurrentStateIsGuarded() {
  const uint32_t csr = _mm_getcsr();
  const uint16_t x87 = ReadX87();
  return (csr & kMxcsrAllMasks) == kMxcsrAllMasks && (csr & kMxcsrFtz) && (csr & kMxcsrDaz) &&
         (csr & kMxcsrRounding) == 0 && x87 == GuardedX87(x87);
}

}  // namespace quellar::os
