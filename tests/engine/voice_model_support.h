// A small voice network over the real features (random weights, fixed seed), for
// the tests of what runs it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/voice_features.h"
#include "engine/voice_net.h"

namespace quellar::testing_support {

// A weights file of a small network over the real features: random weights, fixed seed.
inline std::vector<uint8_t> SmallModel() {
  const int32_t bands = kVoiceBands, hidden = 8, dilations[] = {1, 3};
  const int32_t header[] = {1, bands, hidden, 2};
  std::vector<uint8_t> bytes = {'Q', 'V', 'M', '1'};
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  };
  put(header, sizeof header);
  put(dilations, sizeof dilations);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> weight(-0.3f, 0.3f);
  const int inputs = 3 * bands;
  auto floats = [&](size_t n, float fixed = NAN) {
    for (size_t i = 0; i < n; ++i) {
      const float v = std::isnan(fixed) ? weight(random) : fixed;
      put(&v, sizeof v);
    }
  };
  floats(size_t(inputs), 0.0f);  // mean
  floats(size_t(inputs), 4.0f);  // std
  floats(size_t(hidden * inputs));
  floats(size_t(hidden));
  for (int b = 0; b < 2; ++b) {
    floats(size_t(hidden * hidden * 3));
    floats(size_t(hidden));
    floats(size_t(hidden * hidden));
    floats(size_t(hidden));
  }
  floats(size_t(4 * bands * hidden));
  floats(size_t(4 * bands));
  return bytes;
}

inline tVoiceNet LoadedSmallModel() {
  const std::vector<uint8_t> bytes = SmallModel();
  tVoiceNet net;
  std::string error;
  EXPECT_TRUE(net.Load(bytes.data(), bytes.size(), &error)) << error;
  return net;
}

}  // namespace quellar::testing_support
