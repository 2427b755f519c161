/*
 * Computes complex and real FFTs in place, either with plain loops or with vector kernels fed from
 * tables. PrepareFFT fills the tables by running the same twiddle recurrences as the plain loops,
 * then publishes them through gTables; gPath selects the kernel. Each ComplexFFT or RealFFT call
 * asks FastTables whether its size is covered and otherwise falls back to the reference loops. A
 * real transform of 2n samples is a complex one of n values plus a pass that separates the spectra
 * of even and odd samples, run after it when going forward and before it when going back.
 */
#include "engine/fft.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/fft_kernels.h"

namespace quellar {

namespace {

constexpr double kTwoPi = 6.28318530717959;
constexpr int kLargestCount = 1 << 29;  // 2 * count floats must fit an int

// Powers of two from 1 up; any other count leaves the data alone.
bool IsPowerOfTwo(int count) { return count >= 1 && count <= kLargestCount && (count & (count - 1)) == 0; }

// The recurrence terms for angle theta: wpr = -2 sin^2(theta/2), wpi = sin(theta).
struct tRotation {
  float wpr;
  float wpi;
};

// wpr equals cos(theta) - 1. The half-angle form keeps its digits for small angles, where
// subtracting 1 from a cosine near 1 would lose them.
tRotation RotationFor(float theta) {
  const double s = std::sin(0.5 * static_cast<double>(theta));
  return {static_cast<float>(-2.0 * s * s), static_cast<float>(std::sin(static_cast<double>(theta)))};
}

// (wr, wi) <- (wr*wpr - wi*wpi + wr, wi*wpr + wr*wpi + wi), both from the old values.
inline void Advance(float& wr, float& wi, const tRotation& r) {
  const double oldR = wr;
  const double oldI = wi;
  wr = static_cast<float>(oldR * r.wpr - oldI * r.wpi + oldR);
  wi = static_cast<float>(oldI * r.wpr + oldR * r.wpi + oldI);
}

}  // namespace

void ReferenceComplexFFT(float* data, int nn, int isign) {
  if (data == nullptr || !IsPowerOfTwo(nn)) return;
  // Zero and positive isign both run forward here.
  const int sign = isign < 0 ? -1 : 1;
  const int total = 2 * nn;  // floats

  // Bit-reversal permutation of the complex values.
  int j = 0;
  for (int i = 0; i < total; i += 2) {
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    // Adds one to j with its bits reversed: set bits are cleared from the top down until a clear
    // one is found and set. For nn = 4, j runs 0, 4, 2, 6 as i runs 0, 2, 4, 6, and the j > i test
    // above swaps each pair only once.
    int m = nn;
    while (m >= 2 && j >= m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }

  // Danielson-Lanczos stages; mmax is the span of a stage in floats.
  for (int mmax = 2; mmax < total; mmax <<= 1) {
    const int istep = mmax << 1;
    const float theta = static_cast<float>(kTwoPi / static_cast<double>(sign * mmax));
    const tRotation rot = RotationFor(theta);
    float wr = 1.0f;
    float wi = 0.0f;
    // The outer loop walks the twiddles and the inner one all butterflies sharing that twiddle, so
    // the recurrence advances once per twiddle and its rounding sequence depends only on the
    // stage. BuildTables relies on this to store the same values.
    for (int m = 0; m < mmax; m += 2) {
      const double dwr = wr;
      const double dwi = wi;
      for (int i = m; i < total; i += istep) {
        const int k = i + mmax;
        const float tr = static_cast<float>(dwr * data[k] - dwi * data[k + 1]);
        const float ti = static_cast<float>(dwr * data[k + 1] + dwi * data[k]);
        data[k] = data[i] - tr;
        data[k + 1] = data[i + 1] - ti;
        data[i] += tr;
        data[i + 1] += ti;
      }
      Advance(wr, wi, rot);
    }
  }
}

void ReferenceRealFFT(float* data, int n, int isign) {
  if (data == nullptr || !IsPowerOfTwo(n)) return;
  // Only isign equal to 1 is forward here; any other value runs the inverse, whereas the complex
  // transform goes by the sign.
  const bool forward = isign == 1;
  float theta = static_cast<float>(kTwoPi / static_cast<double>(2 * n));
  const double c1 = 0.5;
  double c2;
  if (forward) {
    c2 = -0.5;
    ReferenceComplexFFT(data, n, +1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }

  const tRotation rot = RotationFor(theta);
  // The loop starts at bin 1, so the twiddle starts one step on, at cos(theta) = 1 + wpr and
  // sin(theta).
  float wr = static_cast<float>(1.0 + rot.wpr);
  float wi = rot.wpi;
  // Bins b and n - b are rewritten together, since each result needs both old values. For n = 8
  // the pairs are 1 and 7, 2 and 6, 3 and 5; bin 4 would map to itself unchanged, so it is not
  // visited.
  for (int b = 1; b < n / 2; ++b) {
    const int i1 = 2 * b;
    const int i2 = i1 + 1;
    const int i3 = 2 * (n - b);
    const int i4 = i3 + 1;
    const float h1r = static_cast<float>(c1 * (static_cast<double>(data[i1]) + data[i3]));
    const float h1i = static_cast<float>(c1 * (static_cast<double>(data[i2]) - data[i4]));
    const float h2r = static_cast<float>(-c2 * (static_cast<double>(data[i2]) + data[i4]));
    const float h2i = static_cast<float>(c2 * (static_cast<double>(data[i1]) - data[i3]));
    const double dwr = wr;
    const double dwi = wi;
    data[i1] = static_cast<float>(h1r + dwr * h2r - dwi * h2i);
    data[i2] = static_cast<float>(h1i + dwr * h2i + dwi * h2r);
    data[i3] = static_cast<float>(h1r - dwr * h2r + dwi * h2i);
    data[i4] = static_cast<float>(-static_cast<double>(h1i) + dwr * h2i + dwi * h2r);
    Advance(wr, wi, rot);
  }

  // Bin 0 holds the sums of the even and of the odd samples. For samples 1, 2, 3, 4 these are 4
  // and 6, giving DC 10 and Nyquist -2; the inverse halves 10 - 2 and 10 + 2 to get 4 and 6 back.
  const double d0 = data[0];
  const double d1 = data[1];
  if (forward) {
    data[0] = static_cast<float>(d0 + d1);
    data[1] = static_cast<float>(d0 - d1);
  } else {
    data[0] = static_cast<float>(c1 * (d0 + d1));
    data[1] = static_cast<float>(c1 * (d0 - d1));
    ReferenceComplexFFT(data, n, -1);
  }
}

// The fast path.

namespace {

using fft_detail::kDirections;
using fft_detail::kPreparedCount;
using fft_detail::kPreparedLog2;
using fft_detail::kSmallestFast;
using fft_detail::tTables;

constexpr int kPathUnset = -1;
std::atomic<const tTables*> gTables{nullptr};
std::atomic<int> gPath{kPathUnset};

// Runs the reference recurrences and keeps every value they produce.
void BuildTables(tTables& t) {
  for (int d = 0; d < kDirections; ++d) {
    const int sign = d == 0 ? 1 : -1;
    // ReferenceComplexFFT's stages: mmax = 2 * half floats.
    for (int half = 1; half < kPreparedCount; half <<= 1) {
      const float theta = static_cast<float>(kTwoPi / static_cast<double>(sign * 2 * half));
      const tRotation rot = RotationFor(theta);
      float wr = 1.0f;
      float wi = 0.0f;
      // A stage owns the 2 * half entries from index 2 * half on, so stages 1, 2 and 4 fill 2 to
      // 3, 4 to 7 and 8 to 15 without overlap. Each twiddle is stored twice, once per component,
      // with wi's signs as they appear in the reference's tr and ti.
      double* r = t.stageWr[d] + 2 * half;
      double* i = t.stageWi[d] + 2 * half;
      for (int m = 0; m < half; ++m) {
        r[2 * m] = wr;
        r[2 * m + 1] = wr;
        i[2 * m] = -static_cast<double>(wi);
        i[2 * m + 1] = wi;
        Advance(wr, wi, rot);
      }
    }
    // ReferenceRealFFT's untangling loop.
    for (int n = 2; n <= kPreparedCount; n <<= 1) {
      float theta = static_cast<float>(kTwoPi / static_cast<double>(2 * n));
      if (d == 1) theta = -theta;
      const tRotation rot = RotationFor(theta);
      float wr = static_cast<float>(1.0 + rot.wpr);
      float wi = rot.wpi;
      for (int b = 1; b < n / 2; ++b) {
        // Size n uses entries n/2 + 1 to n - 1, so sizes share one array without collisions: n = 8
        // fills 5 to 7, n = 16 fills 9 to 15.
        t.realWr[d][n / 2 + b] = wr;
        t.realWi[d][n / 2 + b] = wi;
        Advance(wr, wi, rot);
      }
    }
  }
  int count = 0;
  for (int k = 0; k <= kPreparedLog2; ++k) {
    // The swaps for size 2^k lie from swapStart[k] up to swapStart[k + 1], which is why one extra
    // end mark is written after the loop. Size 4 has the pair (1, 2), size 8 the pairs (1, 4) and
    // (3, 6), so swapStart[2], [3] and [4] are 0, 1 and 3.
    t.swapStart[k] = count;
    for (int i = 0; i < (1 << k); ++i) {
      int j = 0;
      for (int bit = 0; bit < k; ++bit) j |= ((i >> bit) & 1) << (k - 1 - bit);
      if (j > i) {
        t.swapFirst[count] = static_cast<uint16_t>(i);
        t.swapSecond[count] = static_cast<uint16_t>(j);
        ++count;
      }
    }
  }
  t.swapStart[kPreparedLog2 + 1] = count;
}

// The tables when the fast path takes `count` values, with the path to run; null otherwise.
const tTables* FastTables(int count, tFFTPath& path) {
  if (count < kSmallestFast || count > kPreparedCount || (count & (count - 1)) != 0) return nullptr;
  // Acquire pairs with the release store in PrepareFFT: a non-null pointer means that the tables
  // are complete and gPath has been set, so the path itself can be read relaxed.
  const tTables* t = gTables.load(std::memory_order_acquire);
  if (t == nullptr) return nullptr;
  path = static_cast<tFFTPath>(gPath.load(std::memory_order_relaxed));
  return path == tFFTPath::Sse2 || path == tFFTPath::Avx2 ? t : nullptr;
}

// Off x86-64 the body is empty, but it is not reached there: the path can only be Reference, for
// which FastTables returns null.
void FastComplexFFT(float* data, int nn, int direction, const tTables& t, tFFTPath path) {
#if defined(__x86_64__)
  if (path == tFFTPath::Avx2) {
    fft_detail::ComplexAvx2(data, nn, direction, t);
  } else {
    fft_detail::ComplexSse2(data, nn, direction, t);
  }
#endif
}

void FastRealPass(float* data, int n, double c2, int direction, const tTables& t, tFFTPath path) {
  // The shift by n/2 matches BuildTables' layout, so that wr[b] and wi[b] belong to bin b.
  const double* wr = t.realWr[direction] + n / 2;
  const double* wi = t.realWi[direction] + n / 2;
#if defined(__x86_64__)
  if (path == tFFTPath::Avx2) {
    fft_detail::RealPassAvx2(data, n, c2, wr, wi);
  } else {
    fft_detail::RealPassSse2(data, n, c2, wr, wi);
  }
#endif
}

}  // namespace

void ComplexFFT(float* data, int nn, int isign) {
  tFFTPath path = tFFTPath::Reference;
  const tTables* t = FastTables(nn, path);
  if (t == nullptr || data == nullptr) {
    ReferenceComplexFFT(data, nn, isign);
    return;
  }
  FastComplexFFT(data, nn, isign < 0 ? 1 : 0, *t, path);
}

void RealFFT(float* data, int n, int isign) {
  tFFTPath path = tFFTPath::Reference;
  // The path is read once per call, so a switch made meanwhile cannot mix kernels within one
  // transform.
  const tTables* t = FastTables(n, path);
  if (t == nullptr || data == nullptr) {
    ReferenceRealFFT(data, n, isign);
    return;
  }
  // ReferenceRealFFT's steps, each one fast.
  const bool forward = isign == 1;
  const double c1 = 0.5;
  const double c2 = forward ? -0.5 : 0.5;
  if (forward) FastComplexFFT(data, n, 0, *t, path);
  FastRealPass(data, n, c2, forward ? 0 : 1, *t, path);
  const double d0 = data[0];
  const double d1 = data[1];
  if (forward) {
    data[0] = static_cast<float>(d0 + d1);
    data[1] = static_cast<float>(d0 - d1);
  } else {
    data[0] = static_cast<float>(c1 * (d0 + d1));
    data[1] = static_cast<float>(c1 * (d0 - d1));
    FastComplexFFT(data, n, 1, *t, path);
  }
}

bool PrepareFFT(int maxN) {
  // Initialising a function-local static runs the builder once, and threads arriving meanwhile
  // wait for it. The path is set before the table pointer is released, so whoever sees the tables
  // sees a path too.
  static const bool built = [] {
    static tTables tables;  // zero-initialised static storage, filled here once
    BuildTables(tables);
    int unset = kPathUnset;
    gPath.compare_exchange_strong(unset, static_cast<int>(BestFFTPath()));
    gTables.store(&tables, std::memory_order_release);
    return true;
  }();
  // The limit is doubled because RealFFT handles maxN samples as maxN / 2 complex values.
  return built && maxN <= 2 * kPreparedCount;
}

tFFTPath BestFFTPath() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? tFFTPath::Avx2 : tFFTPath::Sse2;
#else
  return tFFTPath::Reference;
#endif
}

tFFTPath FFTPathFor(int count) {
  tFFTPath path = tFFTPath::Reference;
  return FastTables(count, path) != nullptr ? path : tFFTPath::Reference;
}

bool SetFFTPathForTesting(tFFTPath path) {
  const tFFTPath best = BestFFTPath();
  const bool runs = path == tFFTPath::Reference || path == best || (path == tFFTPath::Sse2 && best == tFFTPath::Avx2);
  if (!runs) return false;
  // The tables must exist for a fast path to take effect, and preparing them first keeps their
  // default path from replacing the one chosen here.
  PrepareFFT(0);
  gPath.store(static_cast<int>(path), std::memory_order_relaxed);
  return true;
}

void UnpackNyquist(float* p, int N) {
  // p[1] is saved to p[N] before being cleared, as it becomes the imaginary part of DC, which is
  // zero for real input.
  p[N] = p[1];
  p[N + 1] = 0.0f;
  p[1] = 0.0f;
}

// Needed before an inverse RealFFT on an unpacked spectrum, which expects the Nyquist value in
// p[1]; whatever p[1] held is lost.
void PackNyquist(float* p, int N) { p[1] = p[N]; }

}  // namespace quellar
