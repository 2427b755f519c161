// Pitch conversions shared by the parameter texts, the engine's settings and the
// editor's range display. Each is evaluated in extended precision and rounded once to float.
#pragma once

#include <cmath>

namespace quellar {

// Lowest tracked pitch: 65.4 Hz (C2) at 0 up to 523.2 Hz (C5) at 1.
inline float TrackLowToHz(float value) {
  return static_cast<float>(65.4L * std::exp2(3.0L * static_cast<long double>(value)));
}

// Highest tracked pitch: one octave above lowHz at range 0, four octaves at 1.
inline float TrackRangeToHz(float lowHz, float range) {
  return static_cast<float>(static_cast<long double>(lowHz) * std::exp2(3.0L * static_cast<long double>(range) + 1.0L));
}

}  // namespace quellar
