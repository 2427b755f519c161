// The LV2 DSP binary driven through its descriptor: identity, rates and latency,
// blocks of every length, hard input, control values from the host.
#include <cmath>
#include <cstring>
#include <limits>

#include "lv2_host.h"

using namespace lv2test;
using namespace quellar;

namespace {

constexpr int kDelay = 6195;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void SetNeutral(tLv2Instance& fx) {
  fx.Set(kEnableCentre, 0.0f);
  fx.Set(kEnableLifter, 0.0f);
  fx.Set(kGain, 0.0f);
}

bool AllFinite(const tStereo& s, size_t from = 0) {
  for (const auto& c : s.ch)
    for (size_t i = from; i < c.size(); ++i)
      if (!std::isfinite(c[i])) return false;
  return true;
}

double MaxDelayError(const tStereo& in, const tStereo& out, int delay) {
  double worst = 0.0;
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < out.size(); ++i) {
      const float want = i >= size_t(delay) ? in.ch[c][i - size_t(delay)] : 0.0f;
      worst = std::max(worst, std::fabs(double(out.ch[c][i]) - want));
    }
  return worst;
}

TEST_F(Lv2Test, OneDescriptorUnderTheBundlesUri) {
  EXPECT_STREQ(library_.Descriptor()->URI, lv2::kPluginUri);
  auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library_.Handle(), "lv2_descriptor"));
  EXPECT_EQ(entry(1), nullptr);
  EXPECT_EQ(entry(~0u), nullptr);
  EXPECT_EQ(library_.Descriptor()->extension_data("http://lv2plug.in/ns/ext/state#interface"), nullptr);
  // Nothing but the descriptor function is exported.
  EXPECT_EQ(dlsym(library_.Handle(), "VSTPluginMain"), nullptr);
}

TEST_F(Lv2Test, RatesAndTheLatencyTheyReport) {
  const struct {
    double rate;
    float latency;  // -1: refused
  } cases[] = {{44100, 6195}, {48000, 6195}, {88200, 12390}, {96000, 12390}, {192000, 24781},
               {8000, 6195},  {0, -1},       {-44100, -1},   {kNaN, -1},     {kInf, -1}};
  for (const auto& c : cases) {
    tLv2Instance fx(library_.Descriptor(), c.rate);
    if (c.latency < 0) {
      EXPECT_FALSE(fx) << c.rate;
      continue;
    }
    ASSERT_TRUE(fx) << c.rate;
    fx.Activate();
    float l = 0, r = 0;
    fx.Run(&l, &r, &l, &r, 0);  // the port is written by every run, even an empty one
    EXPECT_EQ(fx.Latency(), c.latency) << c.rate;
  }
}

// Neutral settings give the input back, delayed by the reported latency, however
// the host slices it: every block length from 0 up to past the engine's chunk.
TEST_F(Lv2Test, EveryBlockLengthGivesTheSameDelayedInput) {
  const tStereo in = Noise(3 * 4915 + kDelay, 11);
  auto reference = Started(44100);
  SetNeutral(*reference);
  const tStereo want = reference->RenderFixed(in, 4915);
  ASSERT_LT(MaxDelayError(in, want, kDelay), 1e-4);

  std::vector<uint32_t> lengths;
  for (uint32_t n = 1; n <= 64; ++n) lengths.push_back(n);
  for (uint32_t n = 65; n < 4096; n += 397) lengths.push_back(n);
  for (uint32_t n : {4095u, 4096u, 4097u, 8191u, 8192u, 8193u, 20000u, 40000u}) lengths.push_back(n);
  for (const uint32_t n : lengths) {
    auto fx = Started(44100);
    SetNeutral(*fx);
    bool empty = false;  // an empty block between any two
    const tStereo out = fx->Render(in, [&] { return (empty = !empty) ? 0u : n; });
    ASSERT_EQ(std::memcmp(out.ch[0].data(), want.ch[0].data(), in.size() * 4), 0) << "blocks of " << n;
    ASSERT_EQ(std::memcmp(out.ch[1].data(), want.ch[1].data(), in.size() * 4), 0) << "blocks of " << n;
  }
}

TEST_F(Lv2Test, EmptyRunLeavesTheBuffersAlone) {
  auto fx = Started(44100);
  float in[2] = {0.5f, 0.5f}, outL[2] = {7.0f, 7.0f}, outR[2] = {8.0f, 8.0f};
  for (int i = 0; i < 3; ++i) fx->Run(in, in, outL, outR, 0);
  EXPECT_EQ(outL[0], 7.0f);
  EXPECT_EQ(outR[1], 8.0f);
}

// In-place buffers (outputs on the inputs) and unconnected audio ports.
TEST_F(Lv2Test, InPlaceAndUnconnectedAudio) {
  const tStereo in = Noise(2 * 4915 + kDelay, 5);
  auto reference = Started(44100);
  SetNeutral(*reference);
  const tStereo want = reference->RenderFixed(in, 512);

  auto inPlace = Started(44100);
  SetNeutral(*inPlace);
  tStereo buf = in;
  for (size_t pos = 0; pos < buf.size(); pos += 512) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(512, buf.size() - pos));
    inPlace->Run(buf.ch[0].data() + pos, buf.ch[1].data() + pos, buf.ch[0].data() + pos, buf.ch[1].data() + pos, n);
  }
  EXPECT_EQ(std::memcmp(buf.ch[0].data(), want.ch[0].data(), in.size() * 4), 0);
  EXPECT_EQ(std::memcmp(buf.ch[1].data(), want.ch[1].data(), in.size() * 4), 0);

  // Without a right input or any output the instance runs on, reading silence.
  auto loose = Started(44100);
  SetNeutral(*loose);
  tStereo out(in.size());
  for (size_t pos = 0; pos < in.size(); pos += 9000) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(9000, in.size() - pos));
    loose->Run(in.ch[0].data() + pos, nullptr, nullptr, out.ch[1].data() + pos, n);
  }
  EXPECT_EQ(Rms(out.ch[1], 0, out.size()), 0.0);
}

TEST_F(Lv2Test, NanAndInfBurstsThenFiniteOutputAgain) {
  for (const float bad : {kNaN, kInf, -kInf}) {
    auto fx = Started(44100);
    fx->Set(kEnableLifter, 1.0f);
    tStereo in = Noise(20 * 4915, 4);
    for (size_t i = 8000; i < 9024; ++i) in.ch[0][i] = in.ch[1][i] = bad;
    const tStereo out = fx->RenderFixed(in, 512);
    const size_t recovered = 9024 + 3 * kDelay + 16384;
    EXPECT_TRUE(AllFinite(out, recovered)) << bad;
  }
}

TEST_F(Lv2Test, SilenceEndsInExactZeros) {
  auto fx = Started(44100);
  tStereo in = Noise(2 * 44100, 8);
  in.ch[0].resize(in.size() + 6 * 44100, 0.0f);
  in.ch[1].resize(in.ch[0].size(), 0.0f);
  const tStereo out = fx->RenderFixed(in, 512);
  const size_t lastSecond = out.size() - 44100;
  for (const auto& c : out.ch)
    for (size_t i = lastSecond; i < c.size(); ++i) ASSERT_EQ(c[i], 0.0f) << "at " << i;
}

// Hostile control values never stop the instance; the output stays finite for
// values inside the ports' ranges and comes back when sane values return.
TEST_F(Lv2Test, ControlValuesOutsideTheirRanges) {
  const struct {
    int index;
    float user;
  } cases[] = {{kGain, kNaN},          {kBassCutoff, 0.0f},  {kBassCutoff, -100.0f}, {kTrebCutoff, kInf},
               {kCentreWidth, -5.0f},  {kPhaseWindow, kNaN}, {kIsolate, 7.0f},       {kEnableLifter, kNaN},
               {kTrackLow, -kInf},     {kNodeWidth, 100.0f}, {kTrackLow, 0.0f},      {kTrackRange, kInf},
               {kTrackRange, -100.0f}, {kPhaseWindow, 0.0f}, {kPhaseWindow, -1.0f}};
  const tStereo in = Noise(6 * 4915, 2);
  for (const auto& c : cases) {
    auto fx = Started(44100);
    fx->Set(kEnableLifter, 1.0f);
    fx->Set(c.index, c.user);
    fx->RenderFixed(in, 512);
    fx->Set(c.index, UserValueOf(c.index, kParameterTable[size_t(c.index)].Default));
    fx->Deactivate();  // a fresh start drops whatever the odd value left in the buffers
    fx->Activate();
    const tStereo out = fx->RenderFixed(in, 512);
    EXPECT_TRUE(AllFinite(out)) << kParameterTable[size_t(c.index)].Name << " = " << c.user;
    EXPECT_GT(Rms(out.ch[0], kDelay, out.size()), 0.01) << kParameterTable[size_t(c.index)].Name;
  }
}

// Deactivate and activate start over: silence for the latency, then the input.
TEST_F(Lv2Test, ReactivationStartsOver) {
  auto fx = Started(44100);
  SetNeutral(*fx);
  const tStereo in = Noise(kDelay + 4915, 9);
  fx->RenderFixed(in, 1000);
  fx->Deactivate();
  fx->Activate();
  const tStereo out = fx->RenderFixed(in, 1000);
  EXPECT_LT(MaxDelayError(in, out, kDelay), 1e-4);
}

// After deactivate and activate the instance sounds as a new one does, bit for
// bit, also with the lifter on (whose noise generator, drawn from for
// near-silent bins, has state of its own).
TEST_F(Lv2Test, ReactivatedSoundsAsANewInstance) {
  // A centred tone beside a quieter one on the left.
  tStereo in = Sine(6 * 4915, 220.0, 0.3);
  const tStereo side = Sine(in.size(), 330.0, 0.1, 0.0, 0.0);
  for (size_t i = 0; i < in.size(); ++i) in.ch[0][i] += side.ch[0][i];
  auto used = Started(44100), fresh = Started(44100);
  for (tLv2Instance* fx : {used.get(), fresh.get()}) fx->Set(kEnableLifter, 1.0f);
  used->RenderFixed(in, 512);
  used->Deactivate();
  used->Activate();
  const tStereo got = used->RenderFixed(in, 512);
  const tStereo want = fresh->RenderFixed(in, 512);
  EXPECT_EQ(got.ch[0], want.ch[0]);
  EXPECT_EQ(got.ch[1], want.ch[1]);
}

// The instance sees a control change at the next run, in the port's unit.
TEST_F(Lv2Test, GainFollowsItsPortInDecibels) {
  const tStereo in = Sine(3 * 4915 + kDelay, 1000.0, 0.1);
  for (const float dB : {-20.0f, -6.0f, 0.0f, 12.0f, 20.0f}) {
    auto fx = Started(44100);
    SetNeutral(*fx);
    fx->Set(kGain, dB);
    const tStereo out = fx->RenderFixed(in, 512);
    const double ratio = Rms(out.ch[0], kDelay + 4915, out.size()) / Rms(in.ch[0], 4915, in.size() - kDelay);
    EXPECT_NEAR(20 * std::log10(ratio), dB, 0.01) << dB;
  }
}

}  // namespace
