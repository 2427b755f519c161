// The plug-in follows the host's sample rate: sizes from the rate multiplier, the
// true delay reported for the new layout, and the host told of the change.
#include <atomic>
#include <cmath>
#include <thread>

#include "audio_support.h"
#include "plugin_fixture.h"

namespace {

std::atomic<int> gIoChanged{0};
intptr_t CountingHost(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == vst2::audioMasterIOChanged) ++gIoChanged;
  return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

struct tRateCase {
  float rate;
  int delay;  // L + P - R for the rate's frame layout
};
const tRateCase kRates[] = {{44100.0f, 6195},  {48000.0f, 6195},   {88200.0f, 12390},
                            {96000.0f, 12390}, {176400.0f, 24781}, {192000.0f, 24781}};

}  // namespace

TEST_F(PluginTest, ImpulseComesOutInitialDelayLaterAtEveryRate) {
  for (const tRateCase& c : kRates) {
    SCOPED_TRACE(c.rate);
    std::string error;
    gIoChanged = 0;
    auto fx = qhost::tHostedEffect::Create(library_, &error, CountingHost);
    ASSERT_TRUE(fx) << error;
    fx->Start(c.rate, 512);
    EXPECT_EQ(fx->InitialDelay(), c.delay);
    EXPECT_EQ(gIoChanged.load(), c.delay == 6195 ? 0 : 1);  // told only when the delay changed
    fx->SetParameter(2, 0.0f);                              // EnableCentre off: the frames pass unchanged
    const size_t at = 777;
    tStereo in(static_cast<size_t>(c.delay) + 4 * 4915);
    in.ch[0][at] = 1.0f;
    in.ch[1][at] = -0.5f;
    const tStereo out = RenderFixed(*fx, in, 512);
    size_t peak = 0;
    for (size_t i = 0; i < out.size(); ++i)
      if (std::fabs(out.ch[0][i]) > std::fabs(out.ch[0][peak])) peak = i;
    EXPECT_EQ(peak, at + static_cast<size_t>(c.delay));
    EXPECT_NEAR(out.ch[1][at + static_cast<size_t>(c.delay)], -0.5f, 1e-4f);
  }
}

// A rate change back and forth while another thread keeps processing (hosts
// should not, some do): every block gets whole buffers, and after the last change
// the delay is that of the last rate.
TEST_F(PluginTest, RateChangesWhileAudioRuns) {
  fx_->Start(44100.0f, 256);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    tStereo in = Noise(256, 8);
    std::vector<float> l(256), r(256);
    float* outs[2] = {l.data(), r.data()};
    float* ins[2] = {in.ch[0].data(), in.ch[1].data()};
    while (!stop.load()) fx_->ProcessReplacing(ins, outs, 256);
  });
  const float rates[] = {96000.0f, 44100.0f, 192000.0f, 48000.0f};
  for (int i = 0; i < 40; ++i) fx_->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rates[i % 4]);
  fx_->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 88200.0f);
  stop = true;
  audio.join();
  EXPECT_EQ(fx_->InitialDelay(), 12390);
}
