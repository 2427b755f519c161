/*
 * Checks the in-place real and complex transforms against a slow direct DFT, against impulses
 * whose spectra are known, and by round trips. The transforms do not normalise: forward then
 * inverse returns the input times N/2 for N real samples and times nn for nn complex ones. Limits
 * for the noise inputs scale with size and signal level, as float rounding does. The data sit
 * between guard words, which show a write past either end.
 */
#include "engine/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "centre_test_support.h"

namespace quellar {
namespace {

using tGuarded = testing_support::tGuardedFloats;

// A fixed seed repeats the same values in each run, so a failure can be reproduced.
std::vector<float> Noise(int count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(count);
  for (float& x : v) x = dist(gen);
  return v;
}

// Direct DFT in double with exponent sign `sign`.
std::vector<std::complex<double>> DirectDFT(const std::vector<std::complex<double>>& x, int sign) {
  const int n = static_cast<int>(x.size());
  std::vector<std::complex<double>> out(n);
  for (int k = 0; k < n; ++k) {
    std::complex<double> sum = 0.0;
    for (int j = 0; j < n; ++j) {
      // Reducing j * k modulo n keeps the angle within one turn, where cos and sin are most
      // accurate. For n = 4096 and j = k = 4095 the product 16769025 becomes 1. The cast comes
      // first so that the product is formed in 64 bits.
      const long long jk = static_cast<long long>(j) * k % n;
      const double a = sign * 2.0 * M_PI * static_cast<double>(jk) / n;
      sum += x[j] * std::complex<double>(std::cos(a), std::sin(a));
    }
    out[k] = sum;
  }
  return out;
}

// Needs at least one value, since an empty vector would divide zero by zero.
double Rms(const std::vector<float>& v) {
  double s = 0.0;
  for (float x : v) s += static_cast<double>(x) * x;
  return std::sqrt(s / static_cast<double>(v.size()));
}

// Float rounding of an FFT grows roughly with log2(N) * sqrt(N) * rms; the
// trigonometric recurrence in floats adds a little on top.
double Tolerance(int size, double rms) { return 4e-7 * std::log2(2.0 * size) * std::sqrt(size) * rms + 1e-6; }

// The parameter is the number of real samples in the RealFFT tests but of complex values in the
// ComplexFFT test, whose buffer is then twice as long.
class tRealFFTSizes : public ::testing::TestWithParam<int> {};

TEST_P(tRealFFTSizes, ForwardMatchesDirectDFTInPackedLayout) {
  const int N = GetParam();
  const std::vector<float> x = Noise(N, 100 + N);
  tGuarded p(N);
  std::vector<std::complex<double>> xc(N);
  for (int j = 0; j < N; ++j) {
    p[j] = x[j];
    xc[j] = x[j];
  }
  RealFFT(p.data(), N / 2, +1);
  const auto ref = DirectDFT(xc, +1);
  // For N = 4096 and noise with an rms near 0.58 this comes to about 4e-7 * 13 * 64 * 0.58, or
  // 1.9e-4.
  const double tol = Tolerance(N, Rms(x));

  // For real input the bins 0 and N/2 have no imaginary part, so they share the first pair: p[0]
  // holds bin 0 and p[1] bin N/2. At N = 2 these are the only bins and the loop below does not
  // run.
  EXPECT_NEAR(p[0], ref[0].real(), tol);
  EXPECT_NEAR(p[1], ref[N / 2].real(), tol);
  double worst = 0.0;
  for (int k = 1; k < N / 2; ++k) {
    worst = std::max(worst, std::abs(std::complex<double>(p[2 * k], p[2 * k + 1]) - ref[k]));
  }
  EXPECT_LE(worst, tol) << "N = " << N;
  EXPECT_TRUE(p.GuardsIntact());
}

TEST_P(tRealFFTSizes, ForwardThenInverseGivesHalfNTimesInput) {
  const int N = GetParam();
  const std::vector<float> x = Noise(N, 200 + N);
  tGuarded p(N);
  for (int j = 0; j < N; ++j) p[j] = x[j];
  RealFFT(p.data(), N / 2, +1);
  RealFFT(p.data(), N / 2, -1);
  // The result is N/2 times the input, so the limit grows too: for N = 4096 by 2048 / 64 = 32.
  const double tol = Tolerance(N, Rms(x)) * (N / 2) / std::sqrt(N);
  for (int j = 0; j < N; ++j) ASSERT_NEAR(p[j], x[j] * (N / 2), tol) << "N = " << N << " j = " << j;
  EXPECT_TRUE(p.GuardsIntact());
}

TEST_P(tRealFFTSizes, ComplexFFTMatchesDirectDFTBothSignsAndRoundTrips) {
  const int nn = GetParam();
  const std::vector<float> x = Noise(2 * nn, 300 + nn);
  std::vector<std::complex<double>> xc(nn);
  for (int j = 0; j < nn; ++j) xc[j] = {x[2 * j], x[2 * j + 1]};
  // Each complex value is made of two floats, so its rms magnitude is sqrt(2) times that of the
  // single floats.
  const double tol = Tolerance(nn, Rms(x) * std::sqrt(2.0));
  for (int sign : {+1, -1}) {
    tGuarded p(2 * nn);
    for (int j = 0; j < 2 * nn; ++j) p[j] = x[j];
    ComplexFFT(p.data(), nn, sign);
    const auto ref = DirectDFT(xc, sign);
    double worst = 0.0;
    for (int k = 0; k < nn; ++k) {
      worst = std::max(worst, std::abs(std::complex<double>(p[2 * k], p[2 * k + 1]) - ref[k]));
    }
    EXPECT_LE(worst, tol) << "nn = " << nn << " sign = " << sign;
    // The opposite sign undoes the transform whichever sign came first.
    ComplexFFT(p.data(), nn, -sign);
    for (int j = 0; j < 2 * nn; ++j) ASSERT_NEAR(p[j], x[j] * nn, tol * std::sqrt(nn)) << "j = " << j;
    EXPECT_TRUE(p.GuardsIntact());
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, tRealFFTSizes, ::testing::Values(2, 4, 16, 256, 4096));

TEST(RealFFT, ImpulseAtZeroGivesFlatSpectrum) {
  const int N = 16;
  tGuarded p(N);
  p[0] = 1.0f;
  RealFFT(p.data(), N / 2, +1);
  EXPECT_FLOAT_EQ(p[0], 1.0f);
  EXPECT_FLOAT_EQ(p[1], 1.0f);
  for (int k = 1; k < N / 2; ++k) {
    EXPECT_NEAR(p[2 * k], 1.0f, 1e-6f) << k;
    EXPECT_NEAR(p[2 * k + 1], 0.0f, 1e-6f) << k;
  }
  EXPECT_TRUE(p.GuardsIntact());
}

TEST(RealFFT, ImpulseAtOneHasPositiveExponent) {
  const int N = 16;
  tGuarded p(N);
  p[1] = 1.0f;
  RealFFT(p.data(), N / 2, +1);
  EXPECT_FLOAT_EQ(p[0], 1.0f);
  EXPECT_FLOAT_EQ(p[1], -1.0f);
  for (int k = 1; k < N / 2; ++k) {
    EXPECT_NEAR(p[2 * k], std::cos(2 * M_PI * k / N), 1e-6) << k;
    EXPECT_NEAR(p[2 * k + 1], std::sin(2 * M_PI * k / N), 1e-6) << k;
  }
  // Bin 1 is sin(22.5 degrees), about 0.38. With a negative exponent it would be -0.38, so this
  // pins down the sign convention.
  EXPECT_GT(p[3], 0.0f);
  // Round trip of the impulse: 8 at sample 1, zeros elsewhere.
  RealFFT(p.data(), N / 2, -1);
  for (int j = 0; j < N; ++j) EXPECT_NEAR(p[j], j == 1 ? 8.0f : 0.0f, 1e-5f) << j;
  EXPECT_TRUE(p.GuardsIntact());
}

TEST(ComplexFFT, UnitImpulseGivesAllOnes) {
  const int nn = 32;
  tGuarded p(2 * nn);
  p[0] = 1.0f;
  ComplexFFT(p.data(), nn, +1);
  for (int k = 0; k < nn; ++k) {
    // Exact equality works here: the zeros stay zero under any twiddle factor, so only 1 and 0 are
    // ever added and nothing is rounded.
    EXPECT_EQ(p[2 * k], 1.0f) << k;
    EXPECT_EQ(p[2 * k + 1], 0.0f) << k;
  }
  EXPECT_TRUE(p.GuardsIntact());
}

TEST(FFT, SizesThatAreNoPowerOfTwoLeaveTheDataAlone) {
  tGuarded p(12);
  for (int i = 0; i < 12; ++i) p[i] = static_cast<float>(i + 1);
  const std::vector<float> before = p.Copy();
  // The buffer of 12 floats is just long enough for 6 complex values, the largest of the small
  // sizes. 1 << 30 is a power of two, but its 2^31 floats are more than an int can count, and it
  // must be refused as well.
  for (int size : {0, -4, 3, 6, 5, 1 << 30}) {
    ComplexFFT(p.data(), size, +1);
    RealFFT(p.data(), size, +1);
    RealFFT(p.data(), size, -1);
  }
  EXPECT_EQ(p.Copy(), before);
  EXPECT_TRUE(p.GuardsIntact());
}

TEST(NyquistPacking, UnpackMovesNyquistAndPackRestoresLayout) {
  const int N = 8;
  tGuarded p(N + 2);
  const std::vector<float> packed = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < N; ++i) p[i] = packed[i];
  // Stale values in the two spare floats show that unpacking writes both of them.
  p[N] = 99.0f;
  p[N + 1] = 98.0f;

  UnpackNyquist(p.data(), N);
  EXPECT_EQ(p[1], 0.0f);
  EXPECT_EQ(p[N], 2.0f);
  EXPECT_EQ(p[N + 1], 0.0f);
  for (int i = 2; i < N; ++i) EXPECT_EQ(p[i], packed[i]);

  p[N] = -7.5f;  // the Nyquist value may change while unpacked
  PackNyquist(p.data(), N);
  EXPECT_EQ(p[1], -7.5f);
  // Packing copies the Nyquist value back to p[1] and leaves the spare pair as it was.
  EXPECT_EQ(p[N], -7.5f);
  EXPECT_EQ(p[N + 1], 0.0f);
  EXPECT_EQ(p[0], 1.0f);
  for (int i = 2; i < N; ++i) EXPECT_EQ(p[i], packed[i]);
  EXPECT_TRUE(p.GuardsIntact());
}

}  // namespace
}  // namespace quellar
