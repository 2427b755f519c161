// The fast FFT's tables and kernels, shared by fft.cpp and the per-instruction-set
// sources. Engine-internal: the rest of the engine uses fft.h.
//
// Every kernel does exactly the reference's operations on every element, in the
// same order and with the same roundings (double products and sums, rounded to
// float where the reference stores a float); only the order in which independent
// butterflies are visited differs. The twiddles are the reference recurrence's
// own values, run once into the tables.
#pragma once

#include <cstdint>

namespace quellar::fft_detail {

// The tables cover complex transforms of up to 2^13 values: real frames of up to
// N = 16384 samples. Smaller than kSmallestFast values go to the reference code.
constexpr int kPreparedLog2 = 13;
constexpr int kPreparedCount = 1 << kPreparedLog2;
constexpr int kSmallestFast = 8;

// Index 0: forward (positive exponent), 1: inverse.
constexpr int kDirections = 2;

struct tTables {
  // Butterfly stage with half-span L (L complex values between partners, L = 1, 2,
  // 4 .. kPreparedCount / 2): twiddle m of 0 .. L - 1 is entry L + m, so that from
  // L = 2 on a stage starts on a 32-byte boundary. Each entry is two doubles,
  // stageWr = (wr, wr) and stageWi = (-wi, wi): a partner (br, bi) turns into
  // (wr*br + (-wi)*bi, wr*bi + wi*br), which is (wr*br - wi*bi, wr*bi + wi*br) bit
  // for bit (x - y is x + (-y), and (-wi)*bi is -(wi*bi); a NaN bi comes through
  // either way unchanged, as x86 passes a NaN operand on).
  alignas(64) double stageWr[kDirections][2 * kPreparedCount];
  alignas(64) double stageWi[kDirections][2 * kPreparedCount];
  // RealFFT post-processing for n complex values: twiddle b of 1 .. n/2 - 1 is
  // entry n/2 + b (plain wr and wi).
  alignas(64) double realWr[kDirections][kPreparedCount];
  alignas(64) double realWi[kDirections][kPreparedCount];
  // Bit-reversal swaps for 2^k values: pairs swapFirst/swapSecond[swapStart[k] ..
  // swapStart[k + 1] - 1], first < second, in complex values.
  uint16_t swapFirst[kPreparedCount];
  uint16_t swapSecond[kPreparedCount];
  int swapStart[kPreparedLog2 + 2];
};

inline const double* StageWr(const tTables& t, int direction, int half) { return t.stageWr[direction] + 2 * half; }
inline const double* StageWi(const tTables& t, int direction, int half) { return t.stageWi[direction] + 2 * half; }

inline int Log2(int count) {
  int k = 0;
  while ((1 << k) < count) ++k;
  return k;
}

// The reference's ComplexFFT after the checks, for kSmallestFast <= nn <=
// kPreparedCount: the bit-reversal permutation, then the butterfly stages.
void ComplexSse2(float* data, int nn, int direction, const tTables& t);
void ComplexAvx2(float* data, int nn, int direction, const tTables& t);

// RealFFT's untangling loop over b = 1 .. n/2 - 1 (kSmallestFast <= n <=
// kPreparedCount); c2 is -0.5 forward and 0.5 inverse.
void RealPassSse2(float* data, int n, double c2, const double* wr, const double* wi);
void RealPassAvx2(float* data, int n, double c2, const double* wr, const double* wi);

// One b of the untangling loop, written as the reference writes it.
inline void RealPassOne(float* data, int n, int b, double c2, double dwr, double dwi) {
  const double c1 = 0.5;
  const int i1 = 2 * b;
  const int i2 = i1 + 1;
  const int i3 = 2 * (n - b);
  const int i4 = i3 + 1;
  const float h1r = static_cast<float>(c1 * (static_cast<double>(data[i1]) + data[i3]));
  const float h1i = static_cast<float>(c1 * (static_cast<double>(data[i2]) - data[i4]));
  const float h2r = static_cast<float>(-c2 * (static_cast<double>(data[i2]) + data[i4]));
  const float h2i = static_cast<float>(c2 * (static_cast<double>(data[i1]) - data[i3]));
  data[i1] = static_cast<float>(h1r + dwr * h2r - dwi * h2i);
  data[i2] = static_cast<float>(h1i + dwr * h2i + dwi * h2r);
  data[i3] = static_cast<float>(h1r - dwr * h2r + dwi * h2i);
  data[i4] = static_cast<float>(-static_cast<double>(h1i) + dwr * h2i + dwi * h2r);
}

}  // namespace quellar::fft_detail
