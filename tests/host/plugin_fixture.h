// Loads the built plug-in once per test and creates one instance through its entry.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"

// Gives each test a freshly loaded plug-in with one live instance, and provides host buffers that
// reveal writes outside their frames. A failed assertion in SetUp keeps the test body from
// running, so tests can use fx_ unchecked. The instance is released before library_, which holds
// the code it runs.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(library_.Load(QUELLAR_PLUGIN_PATH, &error)) << error;
    fx_ = qhost::tHostedEffect::Create(library_, &error);
    ASSERT_TRUE(fx_) << error;
  }
  void TearDown() override { fx_.reset(); }

  qhost::tPluginLibrary library_;
  std::unique_ptr<qhost::tHostedEffect> fx_;
};

// A stereo host buffer with guard words on both sides of each channel.
class tGuardedStereo {
 public:
  static constexpr int kGuard = 16;
  static constexpr float kGuardValue = -12345.5f;

  // Each channel is laid out as 16 guards, the frames, 16 guards; with 512 frames the audio
  // occupies elements 16 to 527 of 544.
  explicit tGuardedStereo(int frames, float fill = 0.0f) : frames_(frames) {
    for (auto& c : data_) c.assign(static_cast<size_t>(frames + 2 * kGuard), kGuardValue);
    for (auto& c : data_)
      for (int i = 0; i < frames; ++i) c[static_cast<size_t>(kGuard + i)] = fill;
    ptrs_[0] = data_[0].data() + kGuard;
    ptrs_[1] = data_[1].data() + kGuard;
  }
  float** Channels() { return ptrs_; }
  float* operator[](int ch) { return ptrs_[ch]; }
  // Finds overruns of up to kGuard samples on either side.
  bool GuardsIntact() const {
    for (const auto& c : data_)
      for (int i = 0; i < kGuard; ++i)
        if (c[static_cast<size_t>(i)] != kGuardValue || c[static_cast<size_t>(kGuard + frames_ + i)] != kGuardValue)
          return false;
    return true;
  }

 private:
  int frames_;
  std::vector<float> data_[2];
  float* ptrs_[2];
};
