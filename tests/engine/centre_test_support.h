// Helpers for the spectral processor and lifter tests: guarded spectrum
// buffers and synthetic frames.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "engine/fft.h"
#include "engine/frame_settings.h"
#include "core/parameter_units.h"

namespace quellar::testing_support {

// The snapshot the plug-in takes at its default parameters at 44.1 kHz, with
// the mode and the lifter switch as given.
inline tFrameSettings PluginDefaults(bool isolate = false, bool lifter = false) {
  tParameterValues v;
  v[kIsolate] = isolate ? 1.0f : 0.0f;
  v[kEnableLifter] = lifter ? 1.0f : 0.0f;
  return FrameSettingsOf(v, 44100.0f);
}

constexpr float kGuardValue = -12345.678f;
constexpr int kGuardWords = 8;

// A float array of `size` elements with guard words on both sides.
class tGuardedFloats {
 public:
  explicit tGuardedFloats(int size) : store_(size + 2 * kGuardWords, kGuardValue), size_(size) {
    for (int i = 0; i < size; ++i) data()[i] = 0.0f;
  }
  float* data() { return store_.data() + kGuardWords; }
  const float* data() const { return store_.data() + kGuardWords; }
  float& operator[](int i) { return data()[i]; }
  float operator[](int i) const { return data()[i]; }
  int size() const { return size_; }
  std::vector<float> Copy() const { return {data(), data() + size_}; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuardWords; ++i) {
      if (store_[i] != kGuardValue || store_[kGuardWords + size_ + i] != kGuardValue) return false;
    }
    return true;
  }

 private:
  std::vector<float> store_;
  int size_;
};

// Packed half-spectrum of N + 2 floats (two spare for the unpacked Nyquist bin).
inline tGuardedFloats MakeSpectrum(int N) { return tGuardedFloats(N + 2); }

inline void SetBin(tGuardedFloats& p, int k, float re, float im) {
  p[2 * k] = re;
  p[2 * k + 1] = im;
}

// Packed spectrum with bins of random phase and magnitudes spread over 60 dB.
inline tGuardedFloats NoiseSpectrum(int N, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  tGuardedFloats p = MakeSpectrum(N);
  for (int i = 0; i < N; ++i) {
    const double magnitude = std::pow(10.0, -3.0 * unit(gen));
    const double phase = 2.0 * M_PI * unit(gen);
    p[i] = static_cast<float>(magnitude * std::cos(phase) * (i % 2 ? 1.0 : -1.0));
  }
  return p;
}

// Trapezoid analysis window of the engine: ramps of R samples at both ends.
inline void ApplyEdgeRamps(std::vector<float>& x, int R) {
  const int N = static_cast<int>(x.size());
  for (int i = 0; i < R; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(R);
    x[i] *= w;
    x[N - 1 - i] *= w;
  }
}

// Forward-transformed frame of a harmonic tone (harmonics below fs/2 with
// amplitude 1/h) in the packed layout, N + 2 floats.
inline tGuardedFloats HarmonicSpectrum(int N, double fs, double f0, double gain = 0.1, double phaseStep = 0.7) {
  std::vector<float> x(N, 0.0f);
  for (int h = 1; h * f0 < 0.5 * fs; ++h) {
    const double w = 2.0 * M_PI * h * f0 / fs;
    for (int j = 0; j < N; ++j) x[j] += static_cast<float>(gain / h * std::sin(w * j + phaseStep * h));
  }
  ApplyEdgeRamps(x, N / 16);
  tGuardedFloats p = MakeSpectrum(N);
  for (int j = 0; j < N; ++j) p[j] = x[j];
  RealFFT(p.data(), N / 2, +1);
  return p;
}

}  // namespace quellar::testing_support
