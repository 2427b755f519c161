#include "measure/centred_rhythm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace demo {

std::vector<float> CentredRhythm(size_t frames, int sampleRate) {
  const double rate = sampleRate, twoPi = 2 * std::numbers::pi;
  const auto beat = static_cast<size_t>(rate * 60.0 / 104.0);
  std::vector<float> out(frames);
  uint32_t noise = 12345;
  auto white = [&] {
    noise = noise * 1664525u + 1013904223u;
    return static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
  };
  // Bass roots (Hz) per bar of four beats: A, F, C, G.
  const double roots[] = {55.0, 43.65, 65.41, 49.0};
  for (size_t start = 0, n = 0; start < frames; start += beat, ++n) {
    // Kick: a sine falling from 110 to 45 Hz, 0.25 s.
    for (size_t i = 0; i < size_t(0.25 * rate) && start + i < frames; ++i) {
      const double t = double(i) / rate;
      const double phase = twoPi * (45 * t + 65 * 0.04 * (1 - std::exp(-t / 0.04)));
      out[start + i] += static_cast<float>(0.9 * std::sin(phase) * std::exp(-t / 0.09));
    }
    // Snare on beats 2 and 4: a 185 Hz body and bright noise, 0.18 s.
    if (n % 2 == 1) {
      double last = 0;
      for (size_t i = 0; i < size_t(0.18 * rate) && start + i < frames; ++i) {
        const double t = double(i) / rate, w = white();
        const double bright = w - last;  // first difference: the noise's top end
        last = w;
        out[start + i] += static_cast<float>((0.35 * std::sin(twoPi * 185 * t) + 0.3 * bright) * std::exp(-t / 0.05));
      }
    }
    // Bass: two eighths a beat, the root then its octave, a rounded saw.
    const double root = roots[(n / 4) % 4];
    for (int half = 0; half < 2; ++half) {
      const double hz = root * (half ? 2.0 : 1.0);
      const size_t from = start + size_t(half) * beat / 2;
      for (size_t i = 0; i < beat / 2 && from + i < frames; ++i) {
        const double t = double(i) / rate;
        double saw = 0;
        for (int h = 1; h <= 6; ++h) saw += std::sin(twoPi * hz * h * t) / h;
        const double envelope = std::min(1.0, t / 0.005) * std::exp(-t / 0.3);
        out[from + i] += static_cast<float>(0.3 * saw * envelope);
      }
    }
  }
  return out;
}

}  // namespace demo
