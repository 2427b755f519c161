// The audio path end to end, through the exported entry, as a host drives it.
#include <cstring>
#include <limits>

#include "audio_support.h"
#include "plugin_fixture.h"

namespace {
constexpr int kDelay = 6195;

void SetNeutral(qhost::tHostedEffect& fx) {
  fx.SetParameter(2, 0.0f);  // EnableCentre off
  fx.SetParameter(9, 0.0f);  // EnableLifter off
  fx.SetParameter(1, 0.5f);  // Gain 0 dB
}
}  // namespace

TEST_F(PluginTest, ImpulseComesOutExactlyInitialDelayLater) {
  fx_->Start(44100.0f, 512);
  SetNeutral(*fx_);
  ASSERT_EQ(fx_->InitialDelay(), kDelay);
  for (size_t at : {size_t(0), size_t(100), size_t(3000), size_t(5000)}) {
    fx_->Suspend();
    fx_->Resume();
    tStereo in(4 * 4915);
    in.ch[0][at] = 1.0f;
    in.ch[1][at] = -0.5f;
    tStereo out = RenderFixed(*fx_, in, 512);
    size_t peak = 0;
    for (size_t i = 0; i < out.size(); ++i)
      if (std::fabs(out.ch[0][i]) > std::fabs(out.ch[0][peak])) peak = i;
    EXPECT_EQ(peak, at + kDelay) << "impulse at " << at;
    EXPECT_NEAR(out.ch[0][at + kDelay], 1.0f, 1e-4f);
    EXPECT_NEAR(out.ch[1][at + kDelay], -0.5f, 1e-4f);
  }
}

// Every slicing after a suspend gives the fresh instance's output, bit for bit,
// with the lifter off and on (a suspend restarts its noise generator too).
TEST_F(PluginTest, OutputDoesNotDependOnHowTheHostSlicesTheAudio) {
  fx_->Start(44100.0f, 512);
  const tStereo in = Noise(5 * 4915 + 123, 7);
  // A centred tone beside a quieter one on the left: the lifter gives the many
  // near-silent bins between them random floor magnitudes, drawn from its noise
  // generator, and not all of them are taken out again.
  tStereo tone = Sine(5 * 4915 + 123, 220.0, 0.3);
  const tStereo side = Sine(tone.size(), 330.0, 0.1, 0.0, 0.0);
  for (size_t i = 0; i < tone.size(); ++i) tone.ch[0][i] += side.ch[0][i];
  const int lifter = fx_->FindParameter("EnableLifter");
  for (const bool lifterOn : {false, true}) {
    SCOPED_TRACE(lifterOn ? "lifter on" : "lifter off");
    fx_->SetParameter(lifter, lifterOn ? 1.0f : 0.0f);
    fx_->Suspend();
    fx_->Resume();
    const tStereo& signal = lifterOn ? tone : in;
    const tStereo reference = RenderFixed(*fx_, signal, 4915);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> sizes(0, 3000);
    const std::function<int()> slicings[] = {
        [] { return 1; },    [] { return 64; },    [] { return 512; },
        [] { return 8192; }, [] { return 10000; }, [&] { return sizes(rng); },
    };
    for (const auto& next : slicings) {
      fx_->Suspend();
      fx_->Resume();
      const tStereo out = Render(*fx_, signal, next);
      ASSERT_EQ(std::memcmp(out.ch[0].data(), reference.ch[0].data(), signal.size() * 4), 0);
      ASSERT_EQ(std::memcmp(out.ch[1].data(), reference.ch[1].data(), signal.size() * 4), 0);
    }
  }
}

TEST_F(PluginTest, GainSpansMinusToPlusTwentyDecibels) {
  fx_->Start(44100.0f, 512);
  SetNeutral(*fx_);
  const tStereo in = Sine(4 * 4915, 1000.0, 0.1);
  for (auto [gain, factor] : {std::pair{0.0f, 0.1}, {0.5f, 1.0}, {1.0f, 10.0}}) {
    fx_->Suspend();
    fx_->SetParameter(1, gain);
    const tStereo out = RenderFixed(*fx_, in, 512);
    const double ratio = Rms(out.ch[0], 2 * 4915 + kDelay / 2, out.size()) / Rms(in.ch[0], 4915, 3 * 4915);
    EXPECT_NEAR(ratio, factor, factor * 1e-3) << gain;
  }
}

TEST_F(PluginTest, SuspendRestartsWithSilenceAndEmptyBlocksDoNothing) {
  fx_->Start(44100.0f, 512);
  const tStereo in = Noise(3 * 4915, 11);
  RenderFixed(*fx_, in, 512);
  fx_->Suspend();
  float* none[2] = {nullptr, nullptr};
  fx_->ProcessReplacing(none, none, 0);  // an empty block touches nothing
  const tStereo out = RenderFixed(*fx_, in, 333);
  for (size_t i = 0; i < 4915; ++i) ASSERT_EQ(out.ch[0][i], 0.0f) << i;
  EXPECT_GT(Rms(out.ch[0], 4915, out.size()), 0.01);
}

TEST_F(PluginTest, MonoInputNullOutputAndInPlaceBuffers) {
  fx_->Start(44100.0f, 512);
  SetNeutral(*fx_);
  const int n = 3 * 4915;
  tStereo in = Noise(n, 5);
  // Null inputs[1]: the left input feeds both outputs.
  {
    tGuardedStereo out(n);
    float* ins[2] = {in.ch[0].data(), nullptr};
    fx_->ProcessReplacing(ins, out.Channels(), n);
    EXPECT_TRUE(out.GuardsIntact());
    for (int i = kDelay; i < n; i += 97) ASSERT_NEAR(out[1][i], in.ch[0][size_t(i - kDelay)], 1e-5f);
    for (int i = 0; i < n; i += 97) ASSERT_EQ(out[0][i], out[1][i]);
  }
  // Null outputs[1]: only the left output is written.
  {
    fx_->Suspend();
    tGuardedStereo out(n, 7.0f);
    float* ins[2] = {in.ch[0].data(), in.ch[1].data()};
    float* outs[2] = {out[0], nullptr};
    fx_->ProcessReplacing(ins, outs, n);
    EXPECT_TRUE(out.GuardsIntact());
    for (int i = 0; i < n; ++i) ASSERT_EQ(out[1][i], 7.0f);
  }
  // The same arrays for input and output.
  {
    fx_->Suspend();
    tStereo buf = in;
    float* io[2] = {buf.ch[0].data(), buf.ch[1].data()};
    fx_->ProcessReplacing(io, io, n);
    for (int i = kDelay; i < n; i += 89) ASSERT_NEAR(buf.ch[1][size_t(i)], in.ch[1][size_t(i - kDelay)], 1e-5f);
  }
}

TEST_F(PluginTest, AccumulatingProcessAddsToTheOutputs) {
  fx_->Start(44100.0f, 512);
  SetNeutral(*fx_);
  const int n = 3 * 4915;
  tStereo in = Noise(n, 9);
  tGuardedStereo out(n, 0.25f);
  float* ins[2] = {in.ch[0].data(), in.ch[1].data()};
  fx_->Process(ins, out.Channels(), n);
  EXPECT_TRUE(out.GuardsIntact());
  for (int i = 0; i < 4915; i += 101) ASSERT_EQ(out[0][i], 0.25f);  // silence added during the first L
  for (int i = kDelay; i < n; i += 101) ASSERT_NEAR(out[0][i], 0.25f + in.ch[0][size_t(i - kDelay)], 1e-5f);
}
