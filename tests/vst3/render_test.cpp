// The VST 3 plug-in sounds as the VST 2 plug-in does, bit for bit: the same input
// and the same values at the same samples, the VST 3 side in host blocks of
// several sizes with its changes as sample-accurate points, the VST 2 side cut
// at the changes. Its latency is the VST 2 plug-in's at every rate, and the
// bypass passes the input delayed by it while the effect runs on underneath.
#include <cstring>

#include "core/parameter_table.h"
#include "platform/os/fpu_guard.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"
#include "vst3_host.h"

namespace vst3test {
namespace {

using namespace quellar;

constexpr tParamId kBypass = 1000;

struct tChange {
  size_t at;
  tParamId id;
  float value;
};

tStereo TestSignal(size_t n) { return CentreAndSideSignal(n, 33, 330.0); }

tStereo RenderVst3(tInstance& fx, const tStereo& in, int block, const std::vector<tChange>& changes) {
  tStereo out(in.size());
  for (size_t pos = 0; pos < in.size(); pos += size_t(block)) {
    const int n = int(std::min(size_t(block), in.size() - pos));
    tChanges points;
    for (const tChange& c : changes)
      if (c.at >= pos && c.at < pos + size_t(n)) points.Add(c.id, int32_t(c.at - pos), c.value);
    float* const i[2] = {const_cast<float*>(in.ch[0].data() + pos), const_cast<float*>(in.ch[1].data() + pos)};
    float* const o[2] = {out.ch[0].data() + pos, out.ch[1].data() + pos};
    EXPECT_EQ(fx.Process(i, o, n, &points), kResultOk);
  }
  return out;
}

// The VST 2 plug-in in 512-sample blocks, cut at the changes (bypass changes ignored).
tStereo RenderVst2(qhost::tHostedEffect& fx, const tStereo& in, const std::vector<tChange>& changes) {
  tStereo out(in.size());
  size_t pos = 0;
  auto next = changes.begin();
  while (pos < in.size()) {
    for (; next != changes.end() && next->at <= pos; ++next)
      if (next->id != kBypass) fx.SetParameter(int(next->id), next->value);
    size_t end = std::min(in.size(), pos + 512);
    if (next != changes.end()) end = std::min(end, next->at);
    float* i[2] = {const_cast<float*>(in.ch[0].data() + pos), const_cast<float*>(in.ch[1].data() + pos)};
    float* o[2] = {out.ch[0].data() + pos, out.ch[1].data() + pos};
    fx.ProcessReplacing(i, o, int32_t(end - pos));
    pos = end;
  }
  return out;
}

size_t Differing(const tStereo& a, const tStereo& b, size_t from, size_t to) {
  size_t n = 0;
  for (int c = 0; c < 2; ++c)
    for (size_t i = from; i < to; ++i) n += std::memcmp(&a.ch[c][i], &b.ch[c][i], 4) != 0;
  return n;
}

class Vst3Render : public Vst3Test {
 protected:
  void SetUp() override {
    Vst3Test::SetUp();
    std::string error;
    ASSERT_TRUE(vst2Library_.Load(QUELLAR_PLUGIN_PATH, &error)) << error;
  }
  std::unique_ptr<qhost::tHostedEffect> Vst2(float rate) {
    std::string error;
    auto fx = qhost::tHostedEffect::Create(vst2Library_, &error);
    EXPECT_TRUE(fx) << error;
    if (fx) fx->Start(rate, 512);
    return fx;
  }
  qhost::tPluginLibrary vst2Library_;
};

TEST_F(Vst3Render, SameOutputAsTheVst2PlugInAtAnyBlockSize) {
  const tStereo in = TestSignal(6 * 4096 + 333);
  const std::vector<tChange> changes{
      {0, kIsolate, 1.0f},          {0, kGain, 0.625f},          {0, kEnableLifter, 1.0f},
      {5000, kBassCutoff, 0.5f},    {5000, kCentreWidth, 0.35f}, {9001, kIsolate, 0.0f},
      {12345, kPhaseWindow, 0.4f},  {12345, kTrackLow, 0.3f},    {12346, kTrackLow, 0.31f},
      {17000, kEnableCentre, 0.0f}, {20000, kEnableCentre, 1.0f}, {22222, kLongNodes, 0.9f}};
  auto vst2 = Vst2(48000.0f);
  ASSERT_TRUE(vst2);
  const tStereo want = RenderVst2(*vst2, in, changes);
  ASSERT_GT(Rms(want.ch[0], 8192, want.size()), 1e-3);
  for (int block : {1, 64, 512, 333, 4096}) {
    SCOPED_TRACE("block " + std::to_string(block));
    auto fx = Create();
    fx->Start(48000.0, 4096);
    const tStereo got = RenderVst3(*fx, in, block, changes);
    EXPECT_EQ(Differing(got, want, 0, in.size()), 0u);
  }
}

TEST_F(Vst3Render, BypassPassesTheInputDelayedWhileTheEffectRunsOn) {
  const tStereo in = TestSignal(5 * 4096);
  const size_t from = 7000, to = 13001;
  const std::vector<tChange> changes{{0, kIsolate, 1.0f}, {from, kBypass, 1.0f}, {to, kBypass, 0.0f}};
  auto vst2 = Vst2(44100.0f);
  ASSERT_TRUE(vst2);
  const tStereo want = RenderVst2(*vst2, in, changes);
  auto fx = Create();
  fx->Start(44100.0, 512);
  const tStereo got = RenderVst3(*fx, in, 512, changes);
  const size_t latency = fx->processor->getLatencySamples();
  ASSERT_GT(latency, 0u);
  EXPECT_EQ(Differing(got, want, 0, from), 0u);
  EXPECT_EQ(Differing(got, want, to, in.size()), 0u) << "the effect ran on under the bypass";
  size_t wrong = 0;
  for (int c = 0; c < 2; ++c)
    for (size_t i = from; i < to; ++i) wrong += got.ch[c][i] != in.ch[c][i - latency];
  EXPECT_EQ(wrong, 0u) << "bypassed: the input, as late as the effect's output";
}

TEST_F(Vst3Render, LatencyAsTheVst2PlugInsAtEveryRateAndTheHostIsTold) {
  auto fx = Create();
  uint32_t last = fx->processor->getLatencySamples();
  for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 44100.0}) {
    SCOPED_TRACE(rate);
    auto vst2 = Vst2(float(rate));
    ASSERT_TRUE(vst2);
    fx->handler.calls.clear();
    tProcessSetup setup{kProcessRealtime, kSample32, 512, rate};
    ASSERT_EQ(fx->processor->setupProcessing(setup), kResultOk);
    const uint32_t latency = fx->processor->getLatencySamples();
    EXPECT_EQ(latency, uint32_t(vst2->InitialDelay()));
    const std::vector<std::string> told = latency != last ? std::vector<std::string>{"restart 8"}
                                                          : std::vector<std::string>{};
    EXPECT_EQ(fx->handler.calls, told);
    last = latency;
  }
  tProcessSetup doubles{kProcessRealtime, kSample64, 512, 48000.0};
  EXPECT_NE(fx->processor->setupProcessing(doubles), kResultOk);
}

TEST_F(Vst3Render, BlocksWithoutAudioStillCarryChanges) {
  auto fx = Create();
  fx->Start(44100.0);
  tChanges points;
  points.Add(kGain, 0, 0.2);
  points.Add(kGain, 0, 0.9);
  EXPECT_EQ(fx->Process(nullptr, nullptr, 0, &points), kResultOk);
  EXPECT_EQ(fx->controller->getParamNormalized(kGain), double(0.9f));
}

}  // namespace
}  // namespace vst3test

namespace vst3test {
namespace {

// Hosts call with their own floating-point state (another rounding, the x87 unit
// at 53 bits, no flushing of denormals): every entry works in its own and gives
// the host's back untouched, so the output and the texts do not depend on it.
TEST_F(Vst3Render, OutputAndTextsDoNotDependOnTheHostsFpuState) {
  const tStereo in = TestSignal(3 * 4096);
  auto render = [&](bool oddState, std::string* text) {
    auto fx = Create();
    fx->Start(44100.0, 512);
    const quellar::os::tFpuState saved = quellar::os::CurrentFpuState();
    const quellar::os::tFpuState odd{0x7F80 & ~0x8040u, 0x0E7F};  // toward zero, no FTZ/DAZ; x87 53 bits, toward zero
    if (oddState) quellar::os::SetFpuState(odd);
    const tStereo out = RenderVst3(*fx, in, 500, {{0, kIsolate, 1.0f}, {1000, kGain, 0.7f}});
    *text = fx->Text(kTrackLow, 0.37) + " " + fx->Text(kGain, 0.61);
    const quellar::os::tFpuState after = quellar::os::CurrentFpuState();
    quellar::os::SetFpuState(saved);
    if (oddState) {
      EXPECT_EQ(after, odd) << "the host's state comes back";
    }
    return out;
  };
  std::string plainText, oddText;
  const tStereo plain = render(false, &plainText);
  const tStereo odd = render(true, &oddText);
  EXPECT_EQ(Differing(plain, odd, 0, in.size()), 0u);
  EXPECT_EQ(plainText, oddText);
}

}  // namespace
}  // namespace vst3test
