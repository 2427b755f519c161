// The lifter's per-bin conversions between rectangular and log-polar form (see
// lifter.h), in two implementations: libm bin by bin, the reference, and the
// batch functions of vector_math.h, which take over unless VectorMathPath() is
// the reference. Both do the same float roundings on every bin and draw the
// random floor powers in the same order; the results differ only where the
// batch functions' last bits tip a rounding to float, one float at most.
//
// Built with -ffp-contract=off -fno-tree-vectorize (see CMakeLists.txt): GCC 12's
// vectorizer, pairing a bin's real and imaginary parts, has dropped the float
// rounding between the product e^m cos(phi) and the division by the tilt here.
#include "engine/lifter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/vector_math.h"

namespace quellar {

namespace {

constexpr double kPowerFloor = 1e-9;

// Bins per batch of the vectorised conversions (their scratch lives on the stack).
constexpr int kBatch = 128;

// A random power between half the floor and the floor: one draw of `noise`.
float RandomPower(tLifterNoise& noise) {
  const double u = static_cast<double>(noise() - tLifterNoise::min()) /
                   (static_cast<double>(tLifterNoise::max() - tLifterNoise::min()) + 1.0);
  return static_cast<float>((u + 1.0) * kPowerFloor / 2.0);
}

// Bin k of the spectrum, tilted when k lies in the band.
void TiltedBin(const float* p, const tLifterFrame& f, int k, float& re, float& im) {
  re = p[2 * k];
  im = p[2 * k + 1];
  if (f.i0 <= k && k <= f.i1) {
    const double t = TiltAt(f, k);
    re = static_cast<float>(re * t);
    im = static_cast<float>(im * t);
  }
}

// (re, im) untilted when k lies in the band, stored as bin k.
void StoreUntilted(float* p, const tLifterFrame& f, int k, float re, float im) {
  if (f.i0 <= k && k <= f.i1) {
    const double t = TiltAt(f, k);
    re = static_cast<float>(re / t);
    im = static_cast<float>(im / t);
  }
  p[2 * k] = re;
  p[2 * k + 1] = im;
}

// The per-bin conversions with libm, bin by bin.
void ReferenceToLogPolar(float* p, const tLifterFrame& f, tLifterNoise& noise, int begin, int end) {
  for (int k = begin; k < end; ++k) {
    float re, im;
    TiltedBin(p, f, k, re, im);
    const tLogPolar lp = RectToLogPolar(re, im, noise);
    p[2 * k] = lp.logMagnitude;
    p[2 * k + 1] = lp.phase;
  }
}

void ReferenceToSpectrum(float* p, const tLifterFrame& f, int begin, int end) {
  for (int k = begin; k < end; ++k) {
    const tRect r = LogPolarToRect(p[2 * k], p[2 * k + 1]);
    StoreUntilted(p, f, k, r.re, r.im);
  }
}

// The bins of first .. first + count - 1 inside the tilt band, as offsets
// [lo, hi) from first.
void BandWithin(const tLifterFrame& f, int first, int count, int& lo, int& hi) {
  lo = static_cast<int>(std::clamp<int64_t>(f.i0 - first, 0, count));
  hi = static_cast<int>(std::clamp<int64_t>(f.i1 + 1 - first, lo, count));
}

// The same with the batch functions of vector_math.h, kBatch bins at a time, step
// by step over the batch with the reference's operations on each bin. The random
// powers are drawn in a pass of their own, bin by bin in order, so the generator
// is drawn as the reference draws it.
void BatchToLogPolar(float* p, const tLifterFrame& f, tLifterNoise& noise, int begin, int end) {
  double power[kBatch], re[kBatch], im[kBatch];
  for (int first = begin; first < end; first += kBatch) {
    const int count = std::min(kBatch, end - first);
    const float* bins = p + 2 * first;
    for (int j = 0; j < count; ++j) {
      re[j] = bins[2 * j];
      im[j] = bins[2 * j + 1];
    }
    int lo, hi;
    BandWithin(f, first, count, lo, hi);
    for (int j = lo; j < hi; ++j) {
      const double t = TiltAt(f, first + j);
      re[j] = static_cast<float>(re[j] * t);
      im[j] = static_cast<float>(im[j] * t);
    }
    for (int j = 0; j < count; ++j) power[j] = static_cast<float>(re[j] * re[j] + im[j] * im[j]);
    for (int j = 0; j < count; ++j) {
      if (power[j] < kPowerFloor) power[j] = RandomPower(noise);
    }
    VectorLog(power, power, count);
    VectorPhase(re, im, re, count);
    float* out = p + 2 * first;
    for (int j = 0; j < count; ++j) {
      out[2 * j] = static_cast<float>(0.5 * power[j]);
      out[2 * j + 1] = static_cast<float>(re[j]);
    }
  }
}

void BatchToSpectrum(float* p, const tLifterFrame& f, int begin, int end) {
  double magnitude[kBatch], sine[kBatch], cosine[kBatch];
  for (int first = begin; first < end; first += kBatch) {
    const int count = std::min(kBatch, end - first);
    float* bins = p + 2 * first;
    for (int j = 0; j < count; ++j) {
      magnitude[j] = bins[2 * j];
      sine[j] = bins[2 * j + 1];
    }
    VectorExp(magnitude, magnitude, count);
    VectorSinCos(sine, sine, cosine, count);
    for (int j = 0; j < count; ++j) {
      bins[2 * j] = static_cast<float>(magnitude[j] * cosine[j]);
      bins[2 * j + 1] = static_cast<float>(magnitude[j] * sine[j]);
    }
    int lo, hi;
    BandWithin(f, first, count, lo, hi);
    for (int j = lo; j < hi; ++j) {
      const double t = TiltAt(f, first + j);
      bins[2 * j] = static_cast<float>(bins[2 * j] / t);
      bins[2 * j + 1] = static_cast<float>(bins[2 * j + 1] / t);
    }
  }
}

}  // namespace

tLogPolar RectToLogPolar(float re, float im, tLifterNoise& noise) {
  float p = static_cast<float>(static_cast<double>(re) * re + static_cast<double>(im) * im);
  if (p < kPowerFloor) p = RandomPower(noise);
  const float logMagnitude = static_cast<float>(0.5 * std::log(static_cast<double>(p)));
  return {logMagnitude, static_cast<float>(ReferencePhase(re, im))};
}

tRect LogPolarToRect(float logMagnitude, float phase) {
  const double magnitude = std::exp(static_cast<double>(logMagnitude));
  return {static_cast<float>(magnitude * std::cos(static_cast<double>(phase))),
          static_cast<float>(magnitude * std::sin(static_cast<double>(phase)))};
}

void SpectrumToLogPolar(float* p, const tLifterFrame& f, tLifterNoise& noise) {
  SpectrumToLogPolar(p, f, noise, 0, f.N / 2 + 1);
}

void SpectrumToLogPolar(float* p, const tLifterFrame& f, tLifterNoise& noise, int begin, int end) {
  begin = std::max(begin, 0);
  end = std::min(end, f.N / 2 + 1);
  if (VectorMathPath() == tVectorMathPath::Reference) return ReferenceToLogPolar(p, f, noise, begin, end);
  BatchToLogPolar(p, f, noise, begin, end);
}

void LogPolarToSpectrum(float* p, const tLifterFrame& f) { LogPolarToSpectrum(p, f, 0, f.N / 2 + 1); }

void LogPolarToSpectrum(float* p, const tLifterFrame& f, int begin, int end) {
  begin = std::max(begin, 0);
  end = std::min(end, f.N / 2 + 1);
  if (VectorMathPath() == tVectorMathPath::Reference) return ReferenceToSpectrum(p, f, begin, end);
  BatchToSpectrum(p, f, begin, end);
}

}  // namespace quellar
