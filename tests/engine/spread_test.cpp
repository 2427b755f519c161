// The spread schedule against the whole-buffer one: the engine, which spreads
// each frame's work over the host calls of its window, gives bit for bit what
// processing every FIFO buffer at once in the call that fills it gives, at every
// block size and rate, with the real centre processor and lifter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/buffer_calculator.h"
#include "engine/centre_processor.h"
#include "engine/channel.h"
#include "engine/fft.h"
#include "pipeline_harness.h"
#include "platform/os/fpu_guard.h"
#include "core/parameter_units.h"

namespace quellar {
namespace {

using testing::tStereo;

// A centred tone over independent noise left and right.
tStereo Mix(int count, float rate) {
  tStereo s{testing::Noise(count, 11, 0.2f), testing::Noise(count, 12, 0.2f)};
  for (int i = 0; i < count; ++i) {
    const float voice = 0.4f * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(i) / rate);
    s.left[static_cast<size_t>(i)] += voice;
    s.right[static_cast<size_t>(i)] += voice;
  }
  return s;
}

// The whole-buffer schedule, written out plainly: when a FIFO buffer is full,
// every frame of it is loaded, transformed, handed to the stage at once, brought
// back and stored over the buffer's input; the result is read out while the next
// buffer fills. `settingsAt(i)` gives the settings of the call that brought
// input sample i.
tStereo WholeBufferRender(const tStereo& in, float rate, const std::function<tFrameSettings(int)>& settingsAt) {
  TBlockPipeline sizes(rate);
  const int L = sizes.FifoLength();
  TChannel channel(0.375f, 0.0625f, sizes.FrameLength());
  channel.SetStereo(true);
  const int N = channel.FrameLength();
  tBufferCalculator calc(L, N, channel.Overlap());
  TCentreProcessor stage;
  stage.ReserveLifter(N);
  const int total = static_cast<int>(in.left.size());
  tStereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  tSmartBuffer input(true, L), output(true, L);
  for (int b = 0; (b + 1) * L <= total; ++b) {
    input.SetLength(L);
    std::copy_n(in.left.begin() + b * L, L, input.Data(0));
    std::copy_n(in.right.begin() + b * L, L, input.Data(1));
    output.SetLength(0);
    output.LoadFrom(input, 0, L, 0, true);
    for (int k = 1; k <= calc.FrameCount(); ++k) {
      const tFrameSettings s = settingsAt(b * L + TChannel::FrameEnd(calc, k) - 1);
      channel.LoadFrame(calc, k, input);
      float* l = channel.Frame().Data(0);
      float* r = channel.Frame().Data(1);
      RealFFT(l, N / 2, +1);
      RealFFT(r, N / 2, +1);
      stage.ProcessSpectra(l, r, N, s);
      RealFFT(l, N / 2, -1);
      RealFFT(r, N / 2, -1);
      channel.Scale(s.outputGain);
      channel.StoreFrame(calc, k, output);
    }
    const int n = std::min(L, total - (b + 1) * L);
    std::copy_n(output.Data(0), n, out.left.begin() + (b + 1) * L);
    std::copy_n(output.Data(1), n, out.right.begin() + (b + 1) * L);
  }
  return out;
}

// The engine in blocks from `nextSize`; the settings of each call are those of
// its first sample, and every sample's call settings are recorded.
tStereo EngineRender(const tStereo& in, float rate, const std::function<int()>& nextSize,
                     const std::function<tFrameSettings(int)>& settingsFor, std::vector<int>* callStartOf) {
  TAudioEngine engine(rate);
  const int total = static_cast<int>(in.left.size());
  tStereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  callStartOf->assign(in.left.size(), 0);
  for (int pos = 0; pos < total;) {
    const int n = std::min(nextSize(), total - pos);
    testing::tHostChannel inL(n), inR(n), outL(n, 7.0f), outR(n, 7.0f);
    std::copy_n(in.left.begin() + pos, n, inL.data());
    std::copy_n(in.right.begin() + pos, n, inR.data());
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    engine.Process(inputs, outputs, n, true, settingsFor(pos));
    EXPECT_TRUE(outL.GuardsIntact() && outR.GuardsIntact());
    std::copy_n(outL.data(), n, out.left.begin() + pos);
    std::copy_n(outR.data(), n, out.right.begin() + pos);
    std::fill_n(callStartOf->begin() + pos, n, pos);
    pos += n;
  }
  return out;
}

tFrameSettings Snapshot(float rate, bool lifter, bool isolate, float gain) {
  tParameterValues v;
  v[kEnableLifter] = lifter ? 1.0f : 0.0f;
  v[kIsolate] = isolate ? 1.0f : 0.0f;
  v[kGain] = gain;
  return FrameSettingsOf(v, rate);
}

TEST(SpreadFrames, BitForBitTheWholeBufferScheduleAtEveryBlockSize) {
  os::tFpuGuard fpu;
  struct {
    const char* name;
    float rate;
    bool lifter, isolate;
  } const cases[] = {
      {"44.1 kHz, lifter", 44100.0f, true, false},
      {"48 kHz, centre only", 48000.0f, false, false},
      {"96 kHz, lifter, isolate", 96000.0f, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int L = TBlockPipeline(c.rate).FifoLength();
    const tStereo in = Mix(4 * L + 777, c.rate);
    const tFrameSettings s = Snapshot(c.rate, c.lifter, c.isolate, 0.5f);
    const tStereo want = WholeBufferRender(in, c.rate, [&](int) { return s; });
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> small(0, 200), any(0, 3 * L);
    const std::pair<const char*, std::function<int()>> schedules[] = {
        {"1", testing::FixedBlocks(1)},
        {"32", testing::FixedBlocks(32)},
        {"64", testing::FixedBlocks(64)},
        {"512", testing::FixedBlocks(512)},
        {"L", testing::FixedBlocks(L)},
        {"8192", testing::FixedBlocks(8192)},
        {"longer than the block buffer", testing::FixedBlocks(3 * L)},
        {"random small", [&] { return small(gen); }},
        {"random any, with 0", [&] { return gen() % 3 == 0 ? 0 : any(gen); }},
    };
    for (const auto& [name, sizes] : schedules) {
      SCOPED_TRACE(name);
      if (c.rate > 50000.0f && std::string(name) == "1") continue;  // the 44.1 kHz case covers it
      std::vector<int> callStart;
      const tStereo got = EngineRender(
          in, c.rate, sizes, [&](int) { return s; }, &callStart);
      ASSERT_EQ(got.left, want.left);
      ASSERT_EQ(got.right, want.right);
    }
  }
}

// A frame takes the settings of the call in which its last input sample
// arrived, even when its work runs in later calls with other settings.
TEST(SpreadFrames, AFrameKeepsTheSettingsOfTheCallThatCompletedIt) {
  os::tFpuGuard fpu;
  const float rate = 44100.0f;
  const int L = 4915;
  const tStereo in = Mix(4 * L, rate);
  const tFrameSettings loud = Snapshot(rate, true, false, 0.5f), quiet = Snapshot(rate, true, false, 0.25f);
  std::mt19937 gen(4);
  std::uniform_int_distribution<int> sizes(1, 300);
  // Every call alternates, so frames that complete in different calls differ.
  std::vector<int> callStart;
  int calls = 0;
  const tStereo got = EngineRender(
      in, rate, [&] { return sizes(gen); }, [&](int) { return (calls++ % 2 == 0) ? loud : quiet; }, &callStart);
  // Replay: the settings of the call that started at callStart[i].
  int replayCalls = 0, lastStart = -1;
  std::vector<const tFrameSettings*> settingsOfSample(in.left.size());
  for (size_t i = 0; i < in.left.size(); ++i) {
    if (callStart[i] != lastStart) {
      lastStart = callStart[i];
      ++replayCalls;
    }
    settingsOfSample[i] = (replayCalls - 1) % 2 == 0 ? &loud : &quiet;
  }
  const tStereo want = WholeBufferRender(in, rate, [&](int i) { return *settingsOfSample[static_cast<size_t>(i)]; });
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.right, want.right);
}

// Counts the slices each call runs; the spectra stay as they are.
class tSliceCounter : public IFrameStage {
 public:
  static constexpr int kSlices = 40;
  void ProcessSpectra(float*, float*, int, const tFrameSettings&) override {}
  int SliceCount(int, const tFrameSettings&) const override { return kSlices; }
  void ProcessSlice(int, float*, float*, int, const tFrameSettings&) override { ++slicesThisCall; }
  int slicesThisCall = 0;
};

// The load per call is flat: with a window of W = 2355 samples and S steps per
// frame, a call of B samples runs at most about S * B / W slices, and a block
// that covers whole windows does all of their work itself.
TEST(SpreadFrames, EachCallRunsItsShareOfTheSlices) {
  os::tFpuGuard fpu;
  constexpr int kWindow = 2355, kSteps = tSliceCounter::kSlices + 5;  // + transforms and store
  for (const int block : {1, 32, 64, 512, 4915}) {
    SCOPED_TRACE(block);
    TBlockPipeline p(44100.0f);
    tSliceCounter stage;
    const tStereo in = testing::StereoNoise(6 * 4915, 5);
    int worst = 0, total = 0;
    for (int pos = 0; pos + block <= 6 * 4915; pos += block) {
      testing::tHostChannel inL(block), inR(block), outL(block), outR(block);
      std::copy_n(in.left.begin() + pos, block, inL.data());
      std::copy_n(in.right.begin() + pos, block, inR.data());
      float* inputs[2] = {inL.data(), inR.data()};
      float* outputs[2] = {outL.data(), outR.data()};
      stage.slicesThisCall = 0;
      p.ProcessBlock(inputs, outputs, block, true, tFrameSettings{}, stage);
      worst = std::max(worst, stage.slicesThisCall);
      total += stage.slicesThisCall;
    }
    EXPECT_GE(total, 10 * tSliceCounter::kSlices);  // ten frames at least went through
    const int share = (kSteps * block + kWindow - 1) / kWindow + 1;
    EXPECT_LE(worst, std::min(share, 2 * tSliceCounter::kSlices));
    if (block >= 4915) {
      EXPECT_GE(worst, tSliceCounter::kSlices);  // whole frames inside one block
    }
  }
}

}  // namespace
}  // namespace quellar
