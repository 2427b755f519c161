// Test helpers for the block pipeline: a pass-through spectral stage, host
// channel arrays with guard words, and a driver that feeds a whole signal
// through a pipeline in blocks of chosen sizes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/block_pipeline.h"
#include "engine/frame_stage.h"

namespace quellar::testing {

// Leaves the spectra alone and counts frames; carries the settings (output
// gain as set) that its blocks are processed with.
class tPassThroughStage : public IFrameStage {
 public:
  explicit tPassThroughStage(float outputGain = 1.0f) { settings.outputGain = outputGain; }
  void ProcessSpectra(float*, float*, int, const tFrameSettings&) override { ++frames; }
  tFrameSettings settings;
  int frames = 0;
};

// One host channel with guard words on either side.
class tHostChannel {
 public:
  static constexpr float kGuard = -9876.5f;
  static constexpr int kGuardWords = 8;

  explicit tHostChannel(int size, float fill = 0.0f)
      : store_(static_cast<size_t>(std::max(size, 0) + 2 * kGuardWords), kGuard), size_(std::max(size, 0)) {
    std::fill_n(data(), size_, fill);
  }
  float* data() { return store_.data() + kGuardWords; }
  const float* data() const { return store_.data() + kGuardWords; }
  float& operator[](int i) { return data()[i]; }
  int size() const { return size_; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuardWords; ++i)
      if (store_[static_cast<size_t>(i)] != kGuard || store_[static_cast<size_t>(kGuardWords + size_ + i)] != kGuard)
        return false;
    return true;
  }

 private:
  std::vector<float> store_;
  int size_;
};

struct tStereo {
  std::vector<float> left, right;
};

inline std::vector<float> Noise(int count, unsigned seed, float amplitude = 0.5f) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-amplitude, amplitude);
  std::vector<float> v(static_cast<size_t>(count));
  for (float& x : v) x = dist(gen);
  return v;
}

inline tStereo StereoNoise(int count, unsigned seed) { return {Noise(count, seed), Noise(count, seed + 1000)}; }

// Feeds `in` through `pipeline` in blocks whose sizes come from nextSize (a
// size larger than what is left is cut down), with replacing processing and
// fresh guarded host arrays per call. Checks every guard word.
inline tStereo RunBlocks(TBlockPipeline& pipeline, tPassThroughStage& stage, const tStereo& in,
                         const std::function<int()>& nextSize) {
  const int total = static_cast<int>(in.left.size());
  tStereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  for (int pos = 0; pos < total;) {
    const int n = std::min(nextSize(), total - pos);
    tHostChannel inL(n), inR(n), outL(n, 7.0f), outR(n, 7.0f);
    std::copy_n(in.left.begin() + pos, n, inL.data());
    std::copy_n(in.right.begin() + pos, n, inR.data());
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    pipeline.ProcessBlock(inputs, outputs, n, true, stage.settings, stage);
    EXPECT_TRUE(inL.GuardsIntact() && inR.GuardsIntact() && outL.GuardsIntact() && outR.GuardsIntact())
        << "guard word overwritten in a block of " << n << " at " << pos;
    std::copy_n(outL.data(), n, out.left.begin() + pos);
    std::copy_n(outR.data(), n, out.right.begin() + pos);
    pos += n;
  }
  return out;
}

inline std::function<int()> FixedBlocks(int size) {
  return [size] { return size; };
}

}  // namespace quellar::testing
