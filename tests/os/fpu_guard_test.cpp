#include "platform/os/fpu_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using quellar::os::CurrentFpuState;
using quellar::os::SetFpuState;
using quellar::os::tFpuGuard;
using quellar::os::tFpuState;

// Runs `body` with the host's state set to `state`, then puts the process's own
// state back.
template <typename Body>
void WithHostState(const tFpuState& state, Body body) {
  const tFpuState own = CurrentFpuState();
  SetFpuState(state);
  body();
  SetFpuState(own);
}

// Host states a guard must override and give back unchanged: the Linux default,
// the Windows default (x87 at 53 bits), a host rounding up with unmasked
// exceptions, one rounding towards zero with 24-bit x87 precision.
struct tHostState {
  const char* what;
  tFpuState state;
};
constexpr tHostState kHostStates[] = {
    {"Linux default", quellar::os::kLinuxDefaultFpuState},
    {"Windows default", quellar::os::kWindowsDefaultFpuState},
    {"rounding up, division by zero unmasked", {0x5D80, 0x0B7B}},
    {"towards zero, 24-bit x87", {0x7F80, 0x0C7F}},
};

TEST(FpuGuard, InstallsOneStateWhateverTheHostsAndRestoresTheHosts) {
  for (const auto& host : kHostStates) {
    SCOPED_TRACE(host.what);
    WithHostState(host.state, [&] {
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
      EXPECT_TRUE(CurrentFpuState() == host.state);  // sticky flags raised inside cleared too
    });
  }
}

TEST(FpuGuard, NestedGuardsRestoreTheOuterState) {
  constexpr tFpuState kHost{0x5D80, 0x027F};
  WithHostState(kHost, [&] {
    {
      tFpuGuard outer;
      const tFpuState guarded = CurrentFpuState();
      {
        tFpuGuard inner;
        EXPECT_TRUE(tFpuGuard::CurrentStateIsGuarded());
      }
      EXPECT_TRUE(CurrentFpuState() == guarded);
      EXPECT_TRUE(tFpuGuard::CurrentStateIsGuarded());
    }
    EXPECT_TRUE(CurrentFpuState() == kHost);
  });
}

}  // namespace
