// lv2apply, from lilv, renders files through the bundle: neutral settings give the
// input back delayed by the latency, Remove does its job, and the demo mix comes
// out as through the VST 2 plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/lv2/lv2_ports.h"
#include "tests/renderer/support/tool_runner.h"

namespace {

// Latency in frames, by which these tests line output up with input: output frame i belongs to
// input frame i - kDelay. If the plug-in's latency changes, this has to change with it, or the
// sample comparisons below fail.
constexpr size_t kDelay = 6195;  // at 44.1 and 48 kHz
constexpr int kWavFloat = 0x010006;

using tControls = std::vector<std::pair<std::string, std::string>>;

class Lv2Apply : public ::testing::Test {
 protected:
  tooltest::tAudio Apply(const tooltest::tAudio& in, const tControls& controls) {
    const std::string input = dir_ / "in.wav", output = dir_ / "out.wav";
    tooltest::WriteAudio(input, in);
    return ApplyFile(input, output, controls);
  }
  // A non-zero exit only records a failure, so the output is still read afterwards. The temporary
  // directory belongs to one test, but calls within a test reuse the same file names and overwrite
  // them.
  tooltest::tAudio ApplyFile(const std::string& input, const std::string& output, const tControls& controls) {
    std::vector<std::string> args{"-i", input, "-o", output};
    // lv2apply takes symbol and value as two separate arguments after -c, where jalv takes a
    // single symbol=value.
    for (const auto& [symbol, value] : controls) args.insert(args.end(), {"-c", symbol, value});
    args.push_back(quellar::lv2::kPluginUri);
    const auto run = tooltest::Run(QUELLAR_LV2APPLY, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return tooltest::ReadAudio(output);
  }
  tooltest::tTempDir dir_;
};

// One sine in both channels, each with its own amplitude; a negative one inverts that channel.
// Equal amplitudes without noise give identical channels, which is a purely centred signal.
tooltest::tAudio Stereo(int rate, size_t frames, double hz, double left, double right, double noise = 0.0) {
  tooltest::tAudio a;
  a.format = kWavFloat;
  a.sampleRate = rate;
  a.channels.assign(2, std::vector<float>(frames));
  uint32_t seed = 1;
  for (size_t i = 0; i < frames; ++i) {
    const double s = std::sin(2 * M_PI * hz * double(i) / rate);
    for (int c = 0; c < 2; ++c) {
      // A fixed seed and wrapping 32-bit arithmetic make every run produce the same noise. The
      // generator steps once per channel, so left and right get different noise. The top 24 bits
      // scale to [0, 1), hence noise = 0.3 stays within -0.15 to 0.15.
      seed = seed * 1664525u + 1013904223u;
      const double n = noise * (double(seed >> 8) / double(1 << 24) - 0.5);
      a.channels[size_t(c)][i] = float((c ? right : left) * s + n);
    }
  }
  return a;
}

// Covers the half-open range [from, to); from must be less than to, or the division has no frames
// to divide by.
double Rms(const std::vector<float>& x, size_t from, size_t to) {
  double s = 0;
  for (size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
  return std::sqrt(s / double(to - from));
}

TEST_F(Lv2Apply, NeutralSettingsGiveTheInputBackDelayed) {
  for (const int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    const auto in = Stereo(rate, 4 * kDelay, 440.0, 0.4, -0.2, 0.3);
    const auto out = Apply(in, {{"enable_centre", "0"}, {"enable_lifter", "0"}, {"gain", "0"}});
    ASSERT_EQ(out.Frames(), in.Frames());
    ASSERT_EQ(out.sampleRate, rate);
    // The first 6195 output frames must be silent and the rest must equal the input. With 4 *
    // kDelay = 24780 frames, 18585 are compared with real signal.
    for (size_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < out.Frames(); ++i)
        ASSERT_NEAR(out.channels[c][i], i < kDelay ? 0.0f : in.channels[c][i - kDelay], 1e-4f) << "at " << i;
  }
}

TEST_F(Lv2Apply, RemoveTakesOutTheCentreAndLeavesTheSides) {
  const size_t n = 10 * kDelay;
  const auto centred = Apply(Stereo(44100, n, 1000.0, 0.3, 0.3), {{"isolate", "0"}});
  const auto inCentred = Stereo(44100, n, 1000.0, 0.3, 0.3);
  for (size_t c = 0; c < 2; ++c) {
    // Measured from frame 18585, so the latency and the settling after it do not count. The 1e-12
    // keeps the logarithm finite for a fully silent output, which then reads -240 dB.
    const double dB =
        20 * std::log10(Rms(centred.channels[c], 3 * kDelay, n) / Rms(inCentred.channels[c], 0, n) + 1e-12);
    EXPECT_LT(dB, -40.0) << "centred, channel " << c;
  }
  // A signal in the left channel alone has no centre part, so Remove must keep its level within
  // half a decibel.
  const auto inLeft = Stereo(44100, n, 1000.0, 0.3, 0.0);
  const auto left = Apply(inLeft, {{"isolate", "0"}});
  const double dB = 20 * std::log10(Rms(left.channels[0], 3 * kDelay, n) / Rms(inLeft.channels[0], 0, n));
  EXPECT_NEAR(dB, 0.0, 0.5) << "one-sided";
}

// The demo's mix through lv2apply and through the VST 2 plug-in (quellar-render,
// which drops the latency from the head) with the defaults, and with the lifter on
// (where the pitch ports' defaults, read from the description, come into play):
// the same samples.
TEST_F(Lv2Apply, DemoMixAsThroughTheVst2PlugIn) {
  const std::string demo = dir_ / "demo";
  const auto made = tooltest::Run(QUELLAR_DEMO_PATH, {demo, "--seconds", "6"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string mix = demo + "/mix.wav", vst = dir_ / "vst.wav";
  const struct {
    std::vector<std::string> sets;  // quellar-render's
    tControls controls;             // lv2apply's
  } cases[] = {{{}, {}}, {{"--set", "EnableLifter=1"}, {{"enable_lifter", "1"}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controls.empty() ? "defaults" : "lifter on");
    std::vector<std::string> args{mix, vst, "--float", "-y"};  // float as lv2apply writes it; rendered twice
    args.insert(args.end(), c.sets.begin(), c.sets.end());
    const auto rendered = tooltest::Run(QUELLAR_RENDER_PATH, args);
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    const auto want = tooltest::ReadAudio(vst);
    const auto got = ApplyFile(mix, dir_ / "lv2.wav", c.controls);
    ASSERT_EQ(got.format, want.format);
    ASSERT_EQ(got.Frames(), want.Frames());
    // Two silent renders would also be equal, so the reference must carry a signal first.
    ASSERT_GT(Rms(want.channels[0], 0, want.Frames()), 1e-3);
    for (size_t ch = 0; ch < 2; ++ch) {
      size_t differ = 0;
      // Exact float comparison, with the differences counted so that a mismatch gives one failure
      // per channel. The last kDelay frames of the reference have no counterpart in the output and
      // are not compared.
      for (size_t i = kDelay; i < got.Frames(); ++i) differ += got.channels[ch][i] != want.channels[ch][i - kDelay];
      EXPECT_EQ(differ, 0u) << "channel " << ch;
    }
  }
}

}  // namespace
