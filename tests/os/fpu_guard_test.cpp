#include "platform/os/fpu_guard.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace {

using quellar::os::tFpuGuard;

uint16_t X87Control() {
  fenv_t env;
  fegetenv(&env);
  return static_cast<uint16_t>(env.__control_word);
}

void SetX87Control(uint16_t control) {
  fenv_t env;
  fegetenv(&env);
  env.__control_word = control;
  fesetenv(&env);
}

// Runs `body` with the host's state set to `mxcsr` and `x87`, then puts the
// process's own state back.
template <typename Body>
void WithHostState(uint32_t mxcsr, uint16_t x87, Body body) {
  const uint32_t ownCsr = _mm_getcsr();
  const uint16_t ownX87 = X87Control();
  _mm_setcsr(mxcsr);
  SetX87Control(x87);
  body();
  _mm_setcsr(ownCsr);
  SetX87Control(ownX87);
}

// Host states a guard must override and give back unchanged: the Linux default,
// the Windows default (x87 at 53 bits), a host rounding up with unmasked
// exceptions, one rounding towards zero with 24-bit x87 precision.
struct tHostState {
  const char* what;
  uint32_t mxcsr;
  uint16_t x87;
};
constexpr tHostState kHostStates[] = {
    {"Linux default", 0x1F80, 0x037F},
    {"Windows default", 0x1F80, 0x027F},
    {"rounding up, division by zero unmasked", 0x5D80, 0x0B7B},
    {"towards zero, 24-bit x87", 0x7F80, 0x0C7F},
};

TEST(FpuGuard, InstallsOneStateWhateverTheHostsAndRestoresTheHosts) {
  for (const auto& host : kHostStates) {
    SCOPED_TRACE(host.what);
    WithHostState(host.mxcsr, host.x87, [&] {
      {
        tFpuGuard guard;
        EXPECT_TRUE(tFpuGuard::CurrentStateIsGuarded());
        // Round to nearest, and the x87 unit at 64 bits: 1 + 2^-63 survives in a
        // long double, which 53-bit precision would round back to 1.
        volatile long double one = 1.0L, tiny = 0x1p-63L;
        EXPECT_NE(one + tiny, one);
        volatile float minusOne = -1.0f, three = 3.0f;
        EXPECT_EQ(minusOne / three, -0x1.555556p-2f);  // up or towards zero: -0x1.555554p-2
        // A denormal is read as zero and a tiny product flushed to zero.
        volatile float denormal = 1e-40f, small = 1e-30f;
        EXPECT_EQ(denormal * 1.0f, 0.0f);
        EXPECT_EQ(small * small, 0.0f);
        volatile float zero = 0.0f;
        EXPECT_TRUE(std::isinf(1.0f / zero));  // masked: no trap
      }
      EXPECT_EQ(_mm_getcsr(), host.mxcsr);  // sticky flags raised inside cleared too
      EXPECT_EQ(X87Control(), host.x87);
    });
  }
}

TEST(FpuGuard, NestedGuardsRestoreTheOuterState) {
  WithHostState(0x5D80, 0x027F, [] {
    {
      tFpuGuard outer;
      const uint32_t guarded = _mm_getcsr();
      {
        tFpuGuard inner;
        EXPECT_TRUE(tFpuGuard::CurrentStateIsGuarded());
      }
      EXPECT_EQ(_mm_getcsr(), guarded);
      EXPECT_TRUE(tFpuGuard::CurrentStateIsGuarded());
    }
    EXPECT_EQ(_mm_getcsr(), 0x5D80u);
    EXPECT_EQ(X87Control(), 0x027F);
  });
}

}  // namespace
