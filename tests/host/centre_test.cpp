// Remove and Isolate on signals whose answer is known.
#include "audio_support.h"
#include "plugin_fixture.h"

namespace {
constexpr int kDelay = 6195;
constexpr size_t kLength = 8 * 4915;

struct Signal {
  const char* what;
  tStereo in;
  bool centre;  // whether every in-band bin of it is judged to be in the centre
};

// RMS of the output's steady part against the input's, per channel, in dB.
double LevelChangeDb(const tStereo& in, const tStereo& out, int ch) {
  const double o = Rms(out.ch[ch], 3 * 4915, kLength);
  const double i = Rms(in.ch[ch], 3 * 4915 - kDelay, kLength - kDelay);
  return 20 * std::log10((o + 1e-12) / (i + 1e-12));
}
}  // namespace

TEST_F(PluginTest, RemoveAndIsolateOnKnownSignals) {
  fx_->Start(44100.0f, 512);
  const Signal signals[] = {
      {"identical 1 kHz sine", Sine(kLength, 1000.0, 0.3), true},
      {"identical 5 kHz sine", Sine(kLength, 5000.0, 0.2), true},
      {"right channel silent", Sine(kLength, 1000.0, 0.3, 0.0, 0.0), false},
      {"quarter period apart", Sine(kLength, 1000.0, 0.3, M_PI / 2), false},
      {"left twice as loud", Sine(kLength, 1000.0, 0.4, 0.0, 0.2), false},
  };
  for (const auto& s : signals) {
    SCOPED_TRACE(s.what);
    for (bool isolate : {false, true}) {
      SCOPED_TRACE(isolate ? "Isolate" : "Remove");
      fx_->Suspend();
      fx_->SetParameter(0, isolate ? 1.0f : 0.0f);
      const tStereo out = RenderFixed(*fx_, s.in, 512);
      for (int ch = 0; ch < 2; ++ch) {
        if (Rms(s.in.ch[ch], 0, kLength) == 0) continue;
        const double db = LevelChangeDb(s.in, out, ch);
        const bool kept = s.centre == isolate;
        if (kept)
          EXPECT_NEAR(db, 0.0, 0.5) << "channel " << ch;
        else
          EXPECT_LT(db, -30.0) << "channel " << ch;
      }
    }
  }
}

TEST_F(PluginTest, OutOfBandTonesAreLeftAloneByRemoveAndSilencedByIsolate) {
  fx_->Start(44100.0f, 512);
  fx_->SetParameter(4, 0.0f);  // treble cutoff 2000 Hz
  for (double hz : {40.0, 6000.0}) {
    SCOPED_TRACE(hz);
    const tStereo in = Sine(kLength, hz, 0.3);
    fx_->Suspend();
    fx_->SetParameter(0, 0.0f);
    tStereo out = RenderFixed(*fx_, in, 512);
    EXPECT_NEAR(LevelChangeDb(in, out, 0), 0.0, 0.5);
    fx_->Suspend();
    fx_->SetParameter(0, 1.0f);
    out = RenderFixed(*fx_, in, 512);
    // The trapezoid window leaks a low tone into the in-band bins a little.
    EXPECT_LT(LevelChangeDb(in, out, 0), hz < 100 ? -20.0 : -30.0);
  }
}

TEST_F(PluginTest, BadSamplesDoNotBreakTheStream) {
  fx_->Start(44100.0f, 512);
  for (bool lifter : {false, true}) {
    fx_->SetParameter(9, lifter ? 1.0f : 0.0f);
    fx_->Suspend();
    tStereo in = Noise(12 * 4915, 21);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3e38f, 1e-40f};
    for (size_t i = 0; i < std::size(bad); ++i) in.ch[i % 2][4915 + 700 * i] = bad[i];
    const tStereo out = RenderFixed(*fx_, in, 256);
    // Clean input resumed after the first buffers: a few FIFO lengths later all is finite again.
    for (size_t i = 7 * 4915; i < out.size(); ++i) {
      ASSERT_TRUE(std::isfinite(out.ch[0][i]) && std::isfinite(out.ch[1][i])) << i;
    }
    EXPECT_GT(Rms(out.ch[0], 8 * 4915, out.size()), 0.01);
  }
}
