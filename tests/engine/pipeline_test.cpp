#include "engine/block_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "pipeline_harness.h"
#include "platform/os/fpu_guard.h"

namespace quellar {
namespace {

using testing::FixedBlocks;
using testing::RunBlocks;
using testing::StereoNoise;
using testing::tHostChannel;
using testing::tPassThroughStage;
using testing::tStereo;

// Pass-through round trips differ from the input only by transform rounding.
constexpr float kRoundTrip = 2e-5f;

float MaxDeviation(const std::vector<float>& out, const std::vector<float>& in, int delay, float gain, int from) {
  float worst = 0.0f;
  for (size_t i = static_cast<size_t>(from); i < out.size(); ++i) {
    const float want = i >= static_cast<size_t>(delay) ? gain * in[i - delay] : 0.0f;
    worst = std::max(worst, std::fabs(out[i] - want));
  }
  return worst;
}

TEST(BlockPipeline, SizesFollowTheCreationRate) {
  struct {
    float rate;
    int multiplier, fifo, frame, delay;
  } const cases[] = {
      {44100.0f, 1, 4915, 4096, 6195},
      {50000.0f, 1, 4915, 4096, 6195},
      {50001.0f, 2, 9830, 8192, 12390},
      {96000.0f, 2, 9830, 8192, 12390},
      {100000.0f, 2, 9830, 8192, 12390},
      {192000.0f, 4, 19661, 16384, 24781},
      {std::numeric_limits<float>::quiet_NaN(), 1, 4915, 4096, 6195},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    TBlockPipeline p(c.rate);
    EXPECT_EQ(p.RateMultiplier(), c.multiplier);
    EXPECT_EQ(p.FifoLength(), c.fifo);
    EXPECT_EQ(p.FrameLength(), c.frame);
    EXPECT_EQ(p.PathDelay(), c.delay);
    EXPECT_EQ(p.FrameCalculator().FrameCount(), 2);
  }
}

// An impulse comes out once, PathDelay() samples later and unchanged; the first
// FifoLength() samples are exact silence.
TEST(BlockPipeline, ImpulseComesOutAfterThePathDelay) {
  for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
    SCOPED_TRACE(rate);
    os::tFpuGuard fpu;
    TBlockPipeline p(rate);
    tPassThroughStage stage;
    const int at = 700, total = at + p.PathDelay() + 2 * p.FifoLength();
    tStereo in{std::vector<float>(total), std::vector<float>(total)};
    in.left[at] = 1.0f;
    in.right[at] = -0.5f;
    const tStereo out = RunBlocks(p, stage, in, FixedBlocks(512));
    for (int i = 0; i < p.FifoLength(); ++i) ASSERT_EQ(out.left[i], 0.0f) << i;
    EXPECT_LT(MaxDeviation(out.left, in.left, p.PathDelay(), 1.0f, 0), kRoundTrip);
    EXPECT_LT(MaxDeviation(out.right, in.right, p.PathDelay(), 1.0f, 0), kRoundTrip);
    EXPECT_NEAR(out.left[at + p.PathDelay()], 1.0f, kRoundTrip);
  }
}

// The block sizes the host picks change nothing in the output, bit for bit.
TEST(BlockPipeline, OutputDoesNotDependOnBlockSizes) {
  os::tFpuGuard fpu;
  const tStereo in = StereoNoise(5 * 4915 + 1234, 7);
  TBlockPipeline reference(44100.0f);
  tPassThroughStage stage;
  const tStereo want = RunBlocks(reference, stage, in, FixedBlocks(4915));
  EXPECT_LT(MaxDeviation(want.left, in.left, 6195, 1.0f, 0), kRoundTrip);
  EXPECT_LT(MaxDeviation(want.right, in.right, 6195, 1.0f, 0), kRoundTrip);

  std::mt19937 gen(3);
  std::uniform_int_distribution<int> small(0, 700), any(0, 20000);
  const std::pair<const char*, std::function<int()>> schedules[] = {
      {"1", FixedBlocks(1)},
      {"64", FixedBlocks(64)},
      {"512", FixedBlocks(512)},
      {"8192", FixedBlocks(8192)},
      {"10000", FixedBlocks(10000)},
      {"random small", [&] { return small(gen); }},
      {"random any", [&] { return gen() % 3 == 0 ? 0 : any(gen); }},
  };
  for (const auto& [name, sizes] : schedules) {
    SCOPED_TRACE(name);
    TBlockPipeline p(44100.0f);
    const tStereo got = RunBlocks(p, stage, in, sizes);
    ASSERT_EQ(got.left, want.left);
    ASSERT_EQ(got.right, want.right);
  }
}

// Host calls that deviate from a plain stereo replacing call, each compared with
// the plain run: empty blocks in between, mono input, a missing right output,
// outputs that are the input arrays, and accumulating into what the host holds.
TEST(BlockPipeline, HostCallVariants) {
  os::tFpuGuard fpu;
  const int block = 1000, blocks = 12, total = block * blocks;
  const tStereo in = StereoNoise(total, 11);
  tPassThroughStage stage;
  TBlockPipeline plainPipeline(44100.0f);
  const tStereo plain = RunBlocks(plainPipeline, stage, in, FixedBlocks(block));
  TBlockPipeline monoPipeline(44100.0f);
  const tStereo monoIn{in.left, in.left};
  const tStereo mono = RunBlocks(monoPipeline, stage, monoIn, FixedBlocks(block));

  enum class tKind { kEmptyBlocks, kMonoInput, kNoRightOutput, kInPlace, kAccumulating };
  for (tKind kind :
       {tKind::kEmptyBlocks, tKind::kMonoInput, tKind::kNoRightOutput, tKind::kInPlace, tKind::kAccumulating}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TBlockPipeline p(44100.0f);
    for (int b = 0; b < blocks; ++b) {
      const int at = b * block;
      tHostChannel inL(block), inR(block), outL(block, 0.25f), outR(block, 0.25f);
      std::copy_n(in.left.begin() + at, block, inL.data());
      std::copy_n(in.right.begin() + at, block, inR.data());
      float* inputs[2] = {inL.data(), kind == tKind::kMonoInput ? nullptr : inR.data()};
      float* outputs[2] = {outL.data(), kind == tKind::kNoRightOutput ? nullptr : outR.data()};
      if (kind == tKind::kInPlace) {
        outputs[0] = inL.data();
        outputs[1] = inR.data();
      }
      if (kind == tKind::kEmptyBlocks) {
        p.ProcessBlock(inputs, outputs, 0, true, stage.settings, stage);
        p.ProcessBlock(inputs, outputs, 0, false, stage.settings, stage);
        ASSERT_EQ(outL[0], 0.25f);  // an empty block writes nothing
      }
      p.ProcessBlock(inputs, outputs, block, kind != tKind::kAccumulating, stage.settings, stage);
      ASSERT_TRUE(inL.GuardsIntact() && inR.GuardsIntact() && outL.GuardsIntact() && outR.GuardsIntact());
      const float* gotL = kind == tKind::kInPlace ? inL.data() : outL.data();
      const float* gotR = kind == tKind::kInPlace ? inR.data() : outR.data();
      for (int i = 0; i < block; ++i) {
        const size_t n = static_cast<size_t>(at + i);
        switch (kind) {
          case tKind::kMonoInput:
            ASSERT_EQ(gotL[i], mono.left[n]) << n;
            ASSERT_EQ(gotR[i], mono.left[n]) << n;  // both outputs get the one channel
            break;
          case tKind::kNoRightOutput:
            ASSERT_EQ(gotL[i], plain.left[n]) << n;
            ASSERT_EQ(gotR[i], 0.25f) << n;
            break;
          case tKind::kAccumulating:
            ASSERT_EQ(gotL[i], 0.25f + plain.left[n]) << n;
            ASSERT_EQ(gotR[i], 0.25f + plain.right[n]) << n;
            break;
          default: ASSERT_EQ(gotL[i], plain.left[n]) << n; ASSERT_EQ(gotR[i], plain.right[n]) << n;
        }
      }
    }
  }
}

TEST(BlockPipeline, OutputGainScalesEverySample) {
  os::tFpuGuard fpu;
  const tStereo in = StereoNoise(3 * 4915, 5);
  for (float gain : {0.1f, 1.0f, 10.0f}) {
    SCOPED_TRACE(gain);
    TBlockPipeline p(44100.0f);
    tPassThroughStage stage(gain);
    const tStereo out = RunBlocks(p, stage, in, FixedBlocks(256));
    EXPECT_LT(MaxDeviation(out.left, in.left, 6195, gain, 0), kRoundTrip * gain);
    EXPECT_LT(MaxDeviation(out.right, in.right, 6195, gain, 0), kRoundTrip * gain);
  }
}

// After Suspend the pipeline behaves exactly like a new one: the next L samples
// are silence, then the new input comes out alone.
TEST(BlockPipeline, SuspendRestartsTheFifo) {
  os::tFpuGuard fpu;
  const tStereo before = StereoNoise(7000, 21), after = StereoNoise(4 * 4915, 22);
  tPassThroughStage stage;
  TBlockPipeline fresh(44100.0f);
  const tStereo want = RunBlocks(fresh, stage, after, FixedBlocks(333));

  TBlockPipeline p(44100.0f);
  RunBlocks(p, stage, before, FixedBlocks(333));
  p.Suspend();
  p.Suspend();  // twice is the same as once
  const tStereo got = RunBlocks(p, stage, after, FixedBlocks(333));
  for (int i = 0; i < 4915; ++i) ASSERT_EQ(got.left[i], 0.0f) << i;
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.right, want.right);
}

// Suspend arriving while a block runs (here: from inside the stage) does not
// touch that block; the block after it starts anew.
class tSuspendingStage : public tPassThroughStage {
 public:
  void ProcessSpectra(float* l, float* r, int n, const tFrameSettings& s) override {
    tPassThroughStage::ProcessSpectra(l, r, n, s);
    if (pipeline && frames == suspendAtFrame) pipeline->Suspend();
  }
  TBlockPipeline* pipeline = nullptr;
  int suspendAtFrame = -1;
};

TEST(BlockPipeline, SuspendDuringABlockWaitsForTheNextBlock) {
  os::tFpuGuard fpu;
  const int block = 4000;
  const tStereo in = StereoNoise(3 * block, 31);
  tPassThroughStage plainStage;
  TBlockPipeline plain(44100.0f);
  const tStereo want = RunBlocks(plain, plainStage, in, FixedBlocks(block));

  TBlockPipeline p(44100.0f);
  tSuspendingStage stage;
  stage.pipeline = &p;
  stage.suspendAtFrame = 2;  // between the two frames of the first FIFO buffer
  // A first block of 8000 samples fills the FIFO and reads out part of the
  // processed buffer; the request comes while that block runs.
  const tStereo got = RunBlocks(p, stage, in, FixedBlocks(2 * block));
  for (int i = 0; i < 2 * block; ++i) ASSERT_EQ(got.left[i], want.left[i]) << i;
  // The next block starts from a fresh FIFO: silence.
  for (int i = 2 * block; i < 3 * block; ++i) ASSERT_EQ(got.left[i], 0.0f) << i;
}

// A block that arrives while another one of the same pipeline runs is turned
// away, and the running block is not disturbed. A replacing call turned away
// writes silence (the host must not replay what its buffers held); an
// accumulating one leaves the outputs as they were.
class tReentrantStage : public tPassThroughStage {
 public:
  void ProcessSpectra(float* l, float* r, int n, const tFrameSettings& s) override {
    tPassThroughStage::ProcessSpectra(l, r, n, s);
    if (!pipeline) return;
    for (const bool replacing : {true, false}) {
      tHostChannel inL(64, 1.0f), inR(64, 1.0f), outL(64, 3.0f), outR(64, 3.0f);
      float* inputs[2] = {inL.data(), inR.data()};
      float* outputs[2] = {outL.data(), outR.data()};
      pipeline->ProcessBlock(inputs, outputs, 64, replacing, settings, *this);
      const float want = replacing ? 0.0f : 3.0f;
      for (int i = 0; i < 64; ++i) asExpected = asExpected && outL[i] == want && outR[i] == want;
      asExpected = asExpected && outL.GuardsIntact() && outR.GuardsIntact();
    }
    ++attempts;
  }
  TBlockPipeline* pipeline = nullptr;
  bool asExpected = true;
  int attempts = 0;
};

TEST(BlockPipeline, BusyTurnsAwayAReentrantBlock) {
  os::tFpuGuard fpu;
  const tStereo in = StereoNoise(3 * 4915, 41);
  tPassThroughStage plainStage;
  TBlockPipeline plain(44100.0f);
  const tStereo want = RunBlocks(plain, plainStage, in, FixedBlocks(700));

  TBlockPipeline p(44100.0f);
  tReentrantStage stage;
  stage.pipeline = &p;
  const tStereo got = RunBlocks(p, stage, in, FixedBlocks(700));
  EXPECT_EQ(stage.attempts, plainStage.frames);  // one per frame
  EXPECT_GE(stage.attempts, 5);
  EXPECT_TRUE(stage.asExpected);
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.right, want.right);
}

// Blocks from two threads at once and suspends from a third: Busy lets one
// block in at a time, and a suspend never clears state under a running block
// (a thread sanitizer build reports any overlap). Afterwards the pipeline still
// restarts cleanly.
TEST(BlockPipeline, ConcurrentBlocksAndSuspends) {
  TBlockPipeline p(44100.0f);
  std::atomic<bool> stop{false};
  auto audio = [&](unsigned seed) {
    os::tFpuGuard fpu;
    tPassThroughStage stage;
    const tStereo in = StereoNoise(700, seed);
    for (int n = 0; n < 300; ++n) {
      tHostChannel inL(700), inR(700), outL(700, 5.0f), outR(700, 5.0f);
      std::copy(in.left.begin(), in.left.end(), inL.data());
      std::copy(in.right.begin(), in.right.end(), inR.data());
      float* inputs[2] = {inL.data(), inR.data()};
      float* outputs[2] = {outL.data(), outR.data()};
      p.ProcessBlock(inputs, outputs, 700, true, stage.settings, stage);
      EXPECT_TRUE(outL.GuardsIntact() && outR.GuardsIntact());
    }
  };
  std::thread suspender([&] {
    while (!stop) {
      p.Suspend();
      std::this_thread::yield();
    }
  });
  std::thread first(audio, 1), second(audio, 2);
  first.join();
  second.join();
  stop = true;
  suspender.join();

  p.Suspend();
  tPassThroughStage stage;
  const tStereo in = StereoNoise(3 * 4915, 3);
  const tStereo got = RunBlocks(p, stage, in, FixedBlocks(640));
  TBlockPipeline fresh(44100.0f);
  EXPECT_EQ(got.left, RunBlocks(fresh, stage, in, FixedBlocks(640)).left);
}

// A stage that fails ends its FIFO buffer silently: what no frame has written
// yet goes out as it came in, delayed by L only; later buffers are processed.
class tThrowingStage : public tPassThroughStage {
 public:
  using tPassThroughStage::tPassThroughStage;
  void ProcessSpectra(float* l, float* r, int n, const tFrameSettings& s) override {
    tPassThroughStage::ProcessSpectra(l, r, n, s);
    if (frames == throwAtFrame) throw 42;  // not even a std::exception
  }
  int throwAtFrame = -1;
};

TEST(BlockPipeline, FailingStageEndsItsBufferSilently) {
  os::tFpuGuard fpu;
  constexpr int L = 4915;
  const tStereo in = StereoNoise(4 * L, 51);
  struct {
    const char* name;
    int throwAtFrame;
    int rawFrom;  // first position of the failed buffer that goes out unprocessed
  } const cases[] = {
      {"frame 1", 1, 0},
      {"frame 2", 2, 2560},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBlockPipeline p(44100.0f);
    tThrowingStage stage(0.1f);  // processed samples come out at a tenth
    stage.throwAtFrame = c.throwAtFrame;
    const tStereo out = RunBlocks(p, stage, in, FixedBlocks(1024));
    for (int i = c.rawFrom; i < L; ++i) {
      ASSERT_EQ(out.left[L + i], in.left[i]) << i;
      ASSERT_EQ(out.right[L + i], in.right[i]) << i;
    }
    // Frame 1 of the failed buffer, where it was written: processed.
    for (int i = 1280; i < c.rawFrom; ++i) ASSERT_NEAR(out.left[L + i], 0.1f * in.left[i - 1280], 1e-5f) << i;
    // The buffers after it are processed again.
    EXPECT_LT(MaxDeviation(out.left, in.left, 6195, 0.1f, 3 * L), kRoundTrip);
  }
}

// Non-finite or huge input does not crash or throw, and once clean input
// resumes, the output returns to what a pipeline that never saw the bad
// samples gives, bit for bit, well within a few FIFO lengths.
TEST(BlockPipeline, RecoversFromNonFiniteInput) {
  os::tFpuGuard fpu;
  constexpr int L = 4915;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const tStereo clean = StereoNoise(10 * L, 61);
  tPassThroughStage stage;
  TBlockPipeline reference(44100.0f);
  const tStereo want = RunBlocks(reference, stage, clean, FixedBlocks(512));

  struct {
    const char* name;
    float value;
    int at, count;
  } const cases[] = {
      {"NaN sample", nan, 2 * L + 100, 1},
      {"+Inf burst", inf, 2 * L - 300, 600},
      {"-Inf at a buffer end", -inf, 3 * L - 1, 1},
      {"huge burst", 3e38f, 2 * L, L},
      {"NaN everywhere for a while", nan, L / 2, 2 * L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStereo dirty = clean;
    std::fill_n(dirty.left.begin() + c.at, c.count, c.value);
    std::fill_n(dirty.right.begin() + c.at + c.count / 2, c.count - c.count / 2, c.value);
    TBlockPipeline p(44100.0f);
    const tStereo got = RunBlocks(p, stage, dirty, FixedBlocks(512));
    const size_t recovered = static_cast<size_t>(c.at + c.count + 6195 + 2 * L);
    ASSERT_LT(recovered, got.left.size());
    EXPECT_TRUE(std::any_of(got.left.begin(), got.left.begin() + recovered, [](float x) { return !std::isfinite(x); }))
        << "the bad samples never reached the output";
    for (size_t i = recovered; i < got.left.size(); ++i) {
      ASSERT_EQ(got.left[i], want.left[i]) << i;
      ASSERT_EQ(got.right[i], want.right[i]) << i;
    }
  }
}

}  // namespace
}  // namespace quellar
