// The LV2 DSP and the VST 2 plug-in give the same output, bit for bit, for the
// same settings: the VST 2 binary through our VST 2 host layer with stored values,
// the LV2 binary through its descriptor with those values in the ports' units,
// each sliced its own way.
#include <cstring>
#include <initializer_list>
#include <utility>

#include "lv2_host.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"

using namespace lv2test;
using namespace quellar;

namespace {

using tSettings = std::initializer_list<std::pair<int, float>>;  // stored values

struct tCase {
  const char* what;
  float rate;
  tSettings settings;
};

TEST_F(Lv2Test, SameOutputAsTheVst2PlugIn) {
  const tCase cases[] = {
      {"defaults", 44100.0f, {}},
      {"defaults at 48 kHz", 48000.0f, {}},
      {"isolate, +5 dB, 200 Hz ... 16 kHz, 12.5 %",
       44100.0f,
       {{kIsolate, 1.0f}, {kGain, 0.625f}, {kBassCutoff, 0.5f}, {kTrebCutoff, 0.75f}, {kCentreWidth, 0.25f}}},
      {"remove with the lifter and odd profiles",
       44100.0f,
       {{kEnableLifter, 1.0f},
        {kCentreProfile, 0.25f},
        {kPhaseWindow, 0.375f},
        {kPhaseProfile, 0.8f},
        {kTrackLow, 0.3f},
        {kTrackRange, 0.625f},  // 2.875 octaves; 0.6 gives the octaves 0.6000001 gives and comes back as that
        {kNodeWidth, 0.45f},
        {kLongNodes, 0.9f},
        {kTrackNode, 0.1f},
        {kShortNode, 0.65f}}},
      {"isolate with the lifter, -10 dB",
       48000.0f,
       {{kIsolate, 1.0f}, {kEnableLifter, 1.0f}, {kGain, 0.25f}, {kLongNodes, 0.5f}}},
      {"centre off, lifter on", 44100.0f, {{kEnableCentre, 0.0f}, {kEnableLifter, 1.0f}}},
  };
  const tStereo in = CentreAndSideSignal(8 * 4915 + 333);

  qhost::tPluginLibrary vstLibrary;
  std::string error;
  ASSERT_TRUE(vstLibrary.Load(QUELLAR_PLUGIN_PATH, &error)) << error;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto vst = qhost::tHostedEffect::Create(vstLibrary, &error);
    ASSERT_TRUE(vst) << error;
    vst->Start(c.rate, 512);
    auto lv2 = Started(c.rate);
    ASSERT_TRUE(*lv2);
    for (const auto& [index, value] : c.settings) {
      vst->SetParameter(index, value);
      lv2->SetStored(index, value);
    }
    const tStereo want = RenderFixed(*vst, in, 512);
    uint32_t next = 0;  // 0, 1000, 2000, ... 9000 and round again
    const tStereo got = lv2->Render(in, [&] { return (next = (next + 1000) % 10000); });
    ASSERT_GT(Rms(want.ch[0], 6195, want.size()), 1e-3);
    for (int ch = 0; ch < 2; ++ch) {
      size_t differ = 0;
      for (size_t i = 0; i < in.size(); ++i) differ += std::memcmp(&got.ch[ch][i], &want.ch[ch][i], 4) != 0;
      EXPECT_EQ(differ, 0u) << "channel " << ch;
    }
  }
}

}  // namespace
