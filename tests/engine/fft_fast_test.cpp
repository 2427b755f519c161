// The fast FFT path against the reference loops: the same bits, for every size,
// direction and instruction set this processor runs.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "centre_test_support.h"
#include "engine/fft.h"

namespace quellar {
namespace {

using tGuarded = testing_support::tGuardedFloats;

constexpr int kLargestLog2 = 16;

std::vector<float> Noise(int count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(count);
  for (float& x : v) x = dist(gen);
  return v;
}

float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Inputs of `count` floats.
struct tInput {
  const char* name;
  std::vector<float> (*make)(int count);
};

const tInput kInputs[] = {
    {"noise", [](int count) { return Noise(count, 7u + static_cast<unsigned>(count)); }},
    {"impulse at 0",
     [](int count) {
       std::vector<float> v(count, 0.0f);
       v[0] = 1.0f;
       return v;
     }},
    {"impulse at the last float",
     [](int count) {
       std::vector<float> v(count, 0.0f);
       v[count - 1] = -0.75f;
       return v;
     }},
    // Signed zeros, subnormals and values whose sums overflow float: the
    // roundings and signs of zero results must agree too.
    {"zeros, subnormals, huge values",
     [](int count) {
       const float kinds[] = {-0.0f, 0.0f, 1e-40f, -3e-39f, FLT_MAX, -FLT_MAX, 0.5f, -0.0f, FLT_TRUE_MIN};
       std::vector<float> v(count);
       std::mt19937 gen(3);
       for (float& x : v) x = kinds[gen() % (sizeof kinds / sizeof kinds[0])];
       return v;
     }},
    // Infinities and NaNs among noise. Every NaN is the processor's default NaN
    // (what inf - inf gives), so that the NaNs that meet in one operation are
    // alike and the result does not hang on which operand a compiler put first.
    {"noise with NaN and infinities",
     [](int count) {
       std::vector<float> v = Noise(count, 11u);
       const float specials[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 FromBits(0xFFC00000u)};
       for (int i = 0; i < count; i += 37) v[i] = specials[(i / 37) % 3];
       return v;
     }},
};

// One transform, fast and reference.
struct tTransform {
  const char* name;
  void (*fast)(float*, int, int);
  void (*reference)(float*, int, int);
  int isign;
};

const tTransform kTransforms[] = {
    {"ComplexFFT forward", ComplexFFT, ReferenceComplexFFT, +1},
    {"ComplexFFT inverse", ComplexFFT, ReferenceComplexFFT, -1},
    {"RealFFT forward", RealFFT, ReferenceRealFFT, +1},
    {"RealFFT inverse", RealFFT, ReferenceRealFFT, -1},
    // Any isign other than these: ComplexFFT takes its sign, RealFFT goes inverse.
    {"ComplexFFT isign 0", ComplexFFT, ReferenceComplexFFT, 0},
    {"RealFFT isign 2", RealFFT, ReferenceRealFFT, 2},
};

// Empty when the bits agree, else where and how they differ first.
std::string BitDifference(const tGuarded& fast, const tGuarded& reference) {
  const int count = fast.size();
  if (std::memcmp(fast.data(), reference.data(), count * sizeof(float)) == 0) return "";
  for (int i = 0; i < count; ++i) {
    if (Bits(fast[i]) != Bits(reference[i])) {
      char text[96];
      std::snprintf(text, sizeof text, "float %d: fast %08x, reference %08x", i, Bits(fast[i]), Bits(reference[i]));
      return text;
    }
  }
  return "";
}

const char* PathName(tFFTPath path) {
  switch (path) {
    case tFFTPath::Reference: return "Reference";
    case tFFTPath::Sse2: return "Sse2";
    case tFFTPath::Avx2: return "Avx2";
  }
  return "?";
}

// Each case forces one instruction set and puts back the best one afterwards.
class tFastFFTPaths : public ::testing::TestWithParam<tFFTPath> {
 protected:
  void SetUp() override {
    if (!SetFFTPathForTesting(GetParam())) GTEST_SKIP() << PathName(GetParam()) << " is not available here";
  }
  void TearDown() override { SetFFTPathForTesting(BestFFTPath()); }
};

TEST_P(tFastFFTPaths, SameBitsAsTheReferenceForEverySizeDirectionAndInput) {
  for (int log2 = 0; log2 <= kLargestLog2; ++log2) {
    const int count = 1 << log2;  // nn or n
    for (const tInput& input : kInputs) {
      const std::vector<float> x = input.make(2 * count);
      for (const tTransform& transform : kTransforms) {
        // At offset 1 the data are not even 8-byte aligned.
        for (int offset : {0, 1}) {
          tGuarded fast(2 * count + offset);
          tGuarded reference(2 * count + offset);
          for (int i = 0; i < 2 * count; ++i) fast[offset + i] = reference[offset + i] = x[i];
          transform.fast(fast.data() + offset, count, transform.isign);
          transform.reference(reference.data() + offset, count, transform.isign);
          ASSERT_EQ(BitDifference(fast, reference), "")
              << transform.name << ", size " << count << ", " << input.name << ", offset " << offset;
          ASSERT_TRUE(fast.GuardsIntact()) << transform.name << ", size " << count << ", offset " << offset;
        }
      }
    }
  }
}

TEST_P(tFastFFTPaths, NaNsOfDifferentKindsLandWhereTheReferenceHasNaNs) {
  // Where an input NaN meets one made from infinities, which of the two comes out
  // follows the operand order the compiler chose for an addition or product, so
  // only the places of the NaNs must agree; every other bit must be the same.
  for (int count : {8, 64, 2048, 8192}) {
    std::vector<float> x = Noise(2 * count, 13u);
    for (int i = 0; i < 2 * count; i += 29) {
      x[i] = (i / 29) % 2 ? std::numeric_limits<float>::infinity() : FromBits(0x7FC12345u);
    }
    for (const tTransform& transform : kTransforms) {
      std::vector<float> fast = x;
      std::vector<float> reference = x;
      transform.fast(fast.data(), count, transform.isign);
      transform.reference(reference.data(), count, transform.isign);
      for (int i = 0; i < 2 * count; ++i) {
        if (std::isnan(reference[i])) {
          ASSERT_TRUE(std::isnan(fast[i])) << transform.name << ", size " << count << ", float " << i;
        } else {
          ASSERT_EQ(Bits(fast[i]), Bits(reference[i])) << transform.name << ", size " << count << ", float " << i;
        }
      }
    }
  }
}

TEST_P(tFastFFTPaths, ForwardInverseChainsMatchStepByStep) {
  // The plug-in's use: forward, inverse, forward again on the result; any bit
  // that differs once would be carried along.
  for (int N : {4096, 8192, 16384}) {
    tGuarded fast(N);
    tGuarded reference(N);
    const std::vector<float> x = Noise(N, 5u);
    for (int i = 0; i < N; ++i) fast[i] = reference[i] = x[i];
    for (int isign : {+1, -1, +1, -1}) {
      RealFFT(fast.data(), N / 2, isign);
      ReferenceRealFFT(reference.data(), N / 2, isign);
      ASSERT_EQ(BitDifference(fast, reference), "") << "N " << N << ", isign " << isign;
    }
  }
}

TEST_P(tFastFFTPaths, CoveredSizesRunTheChosenPathAndTheRestTheReference) {
  const struct {
    int count;
    bool fast;
  } cases[] = {{8, true},  {16, true}, {2048, true}, {4096, true}, {8192, true},   {4, false},      {2, false},
               {1, false}, {0, false}, {-8, false},  {12, false},  {16384, false}, {1 << 20, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(FFTPathFor(c.count), c.fast ? GetParam() : tFFTPath::Reference) << "count " << c.count;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, tFastFFTPaths, ::testing::Values(tFFTPath::Sse2, tFFTPath::Avx2),
                         [](const ::testing::TestParamInfo<tFFTPath>& info) { return PathName(info.param); });

TEST(FastFFT, PreparedFramesReachSixteenThousand) {
  EXPECT_TRUE(PrepareFFT(4096));
  EXPECT_TRUE(PrepareFFT(16384));
  EXPECT_FALSE(PrepareFFT(32768));
  EXPECT_NE(FFTPathFor(2048), tFFTPath::Reference);
}

TEST(FastFFT, ForcedReferenceRunsTheReferenceEverywhere) {
  ASSERT_TRUE(SetFFTPathForTesting(tFFTPath::Reference));
  for (int count : {8, 4096, 8192}) EXPECT_EQ(FFTPathFor(count), tFFTPath::Reference) << count;
  ASSERT_TRUE(SetFFTPathForTesting(BestFFTPath()));
  EXPECT_EQ(FFTPathFor(4096), BestFFTPath());
}

}  // namespace
}  // namespace quellar
