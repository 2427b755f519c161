#include "engine/fft.h"

#include <cmath>
#include <utility>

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

void ComplexFFT(float* data, int nn, int isign) {
  if (data == nullptr || !IsPowerOfTwo(nn)) return;
  const int sign = isign < 0 ? -1 : 1;
  const int total = 2 * nn;  // floats

  // Bit-reversal permutation of the complex values.
  int j = 0;
  for (int i = 0; i < total; i += 2) {
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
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

void RealFFT(float* data, int n, int isign) {
  if (data == nullptr || !IsPowerOfTwo(n)) return;
  const bool forward = isign == 1;
  float theta = static_cast<float>(kTwoPi / static_cast<double>(2 * n));
  const double c1 = 0.5;
  double c2;
  if (forward) {
    c2 = -0.5;
    ComplexFFT(data, n, +1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }

  const tRotation rot = RotationFor(theta);
  float wr = static_cast<float>(1.0 + rot.wpr);
  float wi = rot.wpi;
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

  const double d0 = data[0];
  const double d1 = data[1];
  if (forward) {
    data[0] = static_cast<float>(d0 + d1);
    data[1] = static_cast<float>(d0 - d1);
  } else {
    data[0] = static_cast<float>(c1 * (d0 + d1));
    data[1] = static_cast<float>(c1 * (d0 - d1));
    ComplexFFT(data, n, -1);
  }
}

void UnpackNyquist(float* p, int N) {
  p[N] = p[1];
  p[N + 1] = 0.0f;
  p[1] = 0.0f;
}

void PackNyquist(float* p, int N) { p[1] = p[N]; }

}  // namespace quellar
