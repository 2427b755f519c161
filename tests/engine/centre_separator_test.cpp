// The offline spectra and the offline centre separator: reconstruction, where
// centred, one-sided and out-of-phase sound goes, the band, mono, any length, the
// same bits every run, streamed or whole, and finite output for any finite input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/centre_separator.h"
#include "engine/offline_stft.h"
#include "tests/engine/offline_stream_support.h"
#include "tests/support/signal_energy.h"

namespace quellar {
namespace {

using testing_support::Noise;
using testing_support::PushInPieces;
using testing_support::Stream;
using testing_support::tGather;
using testing_support::tSplit;

using testsupport::Energy;
using testsupport::ErrorDb;

// A small frame keeps the cases fast; the method is the same at any length.
tSeparatorShape SmallShape() {
  tSeparatorShape s;
  s.frameLength = 512;
  return s;
}

// The phase is worked out in double from the index of each sample rather than summed step by step,
// so rounding does not pile up along the signal.
std::vector<float> Tone(size_t n, double hz, double rate, float amp) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = amp * static_cast<float>(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
  return x;
}

// Runs the whole signal through the separator in one call. Both channels must be equally long, as
// only the length of l is passed on. The outputs start at 7, so a sample left unwritten shows up
// in the checks instead of passing as silence.
tSplit Separate(tCentreSeparator& s, const std::vector<float>& l, const std::vector<float>& r) {
  tSplit c{std::vector<float>(l.size(), 7.0f), std::vector<float>(r.size(), 7.0f)};
  const float* in[] = {l.data(), r.data()};
  float* out[] = {c.left.data(), c.right.data()};
  s.Separate(in, static_cast<int64_t>(l.size()), out);
  return c;
}

// Hands each frame back unchanged: Filter copies frame t of both channels and looks at no
// neighbouring frame, whatever the reach. Counting the calls lets a test compare them with the
// number of frames expected.
class tIdentity final : public IOfflineFrameFilter {
 public:
  void Filter(int64_t t, const tOfflineSpectra& s, std::complex<float>* const* out) override {
    for (int ch = 0; ch < 2; ++ch)
      for (int k = 0; k < s.Bins(); ++k) out[ch][k] = s.Spectrum(t, ch)[k];
    ++frames;
  }
  int64_t frames = 0;
};

TEST(OfflineSpectra, UnchangedSpectraGiveTheInputBackAtAnyLengthAndReach) {
  // The lengths take in an empty signal, a single sample, the neighbours 127 and 128, and 513, one
  // more than the 512 given to the constructor.
  for (const size_t n : {size_t(0), size_t(1), size_t(127), size_t(128), size_t(513), size_t(5000)})
    for (const int reach : {0, 3}) {
      tOfflineSpectra spectra(512, 2, 2, reach);
      const std::vector<float> l = Noise(n, 1), r = Noise(n, 2);
      std::vector<float> ol(n, 9.0f), or_(n, 9.0f);
      const float* in[] = {l.data(), r.data()};
      float* out[] = {ol.data(), or_.data()};
      tIdentity identity;
      spectra.Run(in, static_cast<int64_t>(n), out, identity);
      // This check also covers the empty signal, for which the loop below has nothing to compare.
      EXPECT_EQ(identity.frames, spectra.FrameCount(static_cast<int64_t>(n)));
      for (size_t i = 0; i < n; ++i) {
        ASSERT_NEAR(ol[i], l[i], 1e-5) << "length " << n << ", reach " << reach << ", sample " << i;
        ASSERT_NEAR(or_[i], r[i], 1e-5) << "length " << n << ", reach " << reach << ", sample " << i;
      }
    }
}

TEST(OfflineSpectra, StreamedGivesRunsBitsInPiecesOfAnySize) {
  // One sample at a time, a piece longer than the longest signal here (5001), and a mix of uneven
  // sizes.
  const std::vector<std::vector<int64_t>> pieces = {{1}, {100000}, {127, 1, 640, 3000}};
  for (const size_t n : {size_t(0), size_t(1), size_t(127), size_t(512), size_t(2500), size_t(5001)})
    for (const int reach : {0, 3})
      for (const auto& sizes : pieces) {
        const std::vector<float> l = Noise(n, 1), r = Noise(n, 2);
        std::vector<float> ol(n), or_(n);
        const float* in[] = {l.data(), r.data()};
        float* out[] = {ol.data(), or_.data()};
        tOfflineSpectra whole(512, 2, 2, reach), streamed(512, 2, 2, reach);
        tIdentity identity, streamedIdentity;
        whole.Run(in, static_cast<int64_t>(n), out, identity);
        tGather gather(l, r);
        // Start binds the filter and the receiver of the output before the first Push. Finish
        // comes last, and only after it is the gathered output compared.
        streamed.Start(streamedIdentity, gather);
        PushInPieces(l, r, sizes, [&](const float* const* p, int64_t c) { return streamed.Push(p, c); });
        ASSERT_TRUE(streamed.Finish());
        EXPECT_EQ(streamedIdentity.frames, identity.frames);
        // Comparing whole vectors allows no tolerance and also fails when the number of samples
        // differs.
        EXPECT_EQ(gather.left, ol) << "length " << n << ", reach " << reach << ", pieces of " << sizes[0];
        EXPECT_EQ(gather.right, or_) << "length " << n << ", reach " << reach << ", pieces of " << sizes[0];
      }
}

// Separate (the whole signal in memory) is the reference: streaming gives its bits
// at the default shape's frame lengths, shorter than a frame, a frame, a few frames,
// longer than the look-ahead, odd lengths, mono.
TEST(CentreSeparator, StreamedGivesSeparatesBitsAtAnyLength) {
  struct tCase {
    float rate;
    size_t length;
    bool mono;
  };
  // At 44100 Hz the frame is 4096 samples and at 96000 Hz it is 8192, so 4096 and 8192 are exactly
  // one frame, while 12289 is three frames and one sample.
  const tCase cases[] = {{44100, 0, false},     {44100, 1, false},     {44100, 1000, false}, {44100, 4096, false},
                         {44100, 12289, false}, {44100, 50001, false}, {44100, 30000, true}, {96000, 8192, false},
                         {96000, 25601, true},  {96000, 70001, false}};
  for (const tCase& c : cases) {
    // A mono case copies the left channel. In the others 0.7 of the right is added to the left, so
    // that the channels share some sound without being equal.
    std::vector<float> l = Noise(c.length, 11), r = c.mono ? l : Noise(c.length, 12);
    if (!c.mono)
      for (size_t i = 0; i < c.length; ++i) l[i] += 0.7f * r[i];
    tCentreSeparator whole(c.rate), streamed(c.rate);
    // The band is set once for each instance. The second Stream call below must match the
    // reference without setting it again, so the band has to outlast a finished stream.
    whole.SetBand(120.0f, 15000.0f);
    streamed.SetBand(120.0f, 15000.0f);
    const tSplit reference = Separate(whole, l, r);
    const tSplit out = Stream(streamed, l, r, {4096, 1, 777});
    EXPECT_EQ(out.left, reference.left) << c.rate << " Hz, length " << c.length;
    EXPECT_EQ(out.right, reference.right) << c.rate << " Hz, length " << c.length;
    // The same instance again, in other pieces.
    EXPECT_EQ(Stream(streamed, l, r, {100000}).left, reference.left) << c.rate << " Hz, length " << c.length;
  }
}

// Powers of samples near 1e17 overflow a float; the loud frames are judged at a
// power-of-two scale instead. Loud input still separates; ordinary input far from
// a loud burst keeps its bits.
TEST(CentreSeparator, AnyFiniteInputGivesFiniteOutput) {
  const size_t n = 60000;
  const std::vector<float> side = Noise(n, 13), common = Noise(n, 14);
  // Common noise in both channels plus half as much side noise in the left. At the level FLT_MAX a
  // sum can overflow: common 0.9 and side 0.6 give 1.2 times FLT_MAX, which is infinity. The clamp
  // brings that back to FLT_MAX, so the input stays finite as the test requires.
  auto mix = [&](float level) {
    std::vector<float> l(n), r(n);
    for (size_t i = 0; i < n; ++i) {
      l[i] = std::clamp(level * common[i] + level * 0.5f * side[i], -FLT_MAX, FLT_MAX);
      r[i] = std::clamp(level * common[i], -FLT_MAX, FLT_MAX);
    }
    return std::make_pair(l, r);
  };
  // One instance serves every stream in this test, so the comparisons further down also fail if a
  // loud run leaves something behind that changes the next one.
  tCentreSeparator s(44100.0f);
  const auto [ordinaryL, ordinaryR] = mix(1.0f);
  const tSplit ordinary = Stream(s, ordinaryL, ordinaryR);
  for (const float level : {1e17f, 1e30f, FLT_MAX}) {
    const auto [l, r] = mix(level);
    const tSplit out = Stream(s, l, r);
    for (size_t i = 0; i < n; ++i) {
      ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << level << ", sample " << i;
    }
    // Only 1e17 and 1e30 get here. At FLT_MAX the clamp has bent the mix, so it is no longer a
    // scaled copy of the ordinary one and there is nothing to compare it with.
    if (level < 1e31f) {  // the same split as at an ordinary level, scaled
      std::vector<float> scaled(n);
      for (size_t i = 0; i < n; ++i) scaled[i] = level * ordinary.left[i];
      EXPECT_LT(ErrorDb(out.left, scaled), -60) << level;
    }
  }
  // Ordinary noise with a burst at the largest floats in the middle.
  std::vector<float> l = Noise(n, 15), r = Noise(n, 16);
  for (size_t i = 0; i < n; ++i) l[i] += r[i];
  const tSplit quiet = Stream(s, l, r);
  // The burst is 100 samples long, the same in both channels, and flips its sign at every sample.
  for (size_t i = 30000; i < 30100; ++i) l[i] = r[i] = (i % 2 ? FLT_MAX : -FLT_MAX);
  const tSplit loud = Stream(s, l, r);
  for (size_t i = 0; i < n; ++i)
    ASSERT_TRUE(std::isfinite(loud.left[i]) && std::isfinite(loud.right[i])) << "sample " << i;
  // Frames within reach (13) + 4 hops of 1024 see the burst; those beyond do not.
  const size_t clear = 18 * 1024;
  // The reach and the frame make 17 hops, and 18 leaves one to spare: 18 * 1024 = 18432 samples.
  // So the first 30000 - 18432 = 11568 samples and those from 48532 on must be equal without any
  // tolerance.
  EXPECT_TRUE(std::equal(quiet.left.begin(), quiet.left.begin() + (30000 - clear), loud.left.begin()));
  EXPECT_TRUE(std::equal(quiet.left.begin() + (30100 + clear), quiet.left.end(), loud.left.begin() + (30100 + clear)));
}

TEST(CentreSeparator, EachKindOfSoundGoesWhereItBelongs) {
  const size_t n = 20000;
  const std::vector<float> centred = Noise(n, 3), silent(n, 0.0f);
  std::vector<float> inverted = centred;
  for (auto& v : inverted) v = -v;
  struct tCase {
    const char* name;
    std::vector<float> left, right;
    bool centre;  // all centre, or all side
  };
  const tCase cases[] = {
      {"centred", centred, centred, true},
      {"left only", centred, silent, false},
      {"right only", silent, centred, false},
      {"out of phase", centred, inverted, false},
  };
  for (const tCase& c : cases) {
    // A fresh instance for each case keeps one kind of sound from influencing the next.
    tCentreSeparator s(44100.0f, SmallShape());
    const tSplit out = Separate(s, c.left, c.right);
    if (c.centre) {
      EXPECT_LT(ErrorDb(out.left, c.left), -60) << c.name;
      EXPECT_LT(ErrorDb(out.right, c.right), -60) << c.name;
    } else {
      // The energies of both channels are added before the ratio is taken, so the silent channel
      // of a one-sided case causes no trouble. Less than -40 dB means under a ten-thousandth of
      // the input energy remains. The 1e-30 keeps the logarithm finite when the output is all
      // zeros.
      EXPECT_LT(10 * std::log10(Energy(out.left) + Energy(out.right) + 1e-30) -
                    10 * std::log10(Energy(c.left) + Energy(c.right)),
                -40)
          << c.name;
    }
  }
}

// Both channels are equal, so without the band both tones would count as centre. The band from 300
// to 10000 Hz holds the 2000 Hz tone and shuts out the one at 50 Hz. With 512 samples at 44100 Hz,
// bins are about 86 Hz apart, which puts the low tone among the very lowest bins.
TEST(CentreSeparator, BinsOutsideTheBandAreNeverCentre) {
  const size_t n = 20000;
  const std::vector<float> low = Tone(n, 50, 44100, 0.5f), mid = Tone(n, 2000, 44100, 0.5f);
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = low[i] + mid[i];
  tCentreSeparator s(44100.0f, SmallShape());
  s.SetBand(300.0f, 10000.0f);
  const tSplit out = Separate(s, x, x);
  EXPECT_LT(ErrorDb(out.left, mid), -30);  // the 50 Hz tone left out, the 2 kHz one kept
}

TEST(CentreSeparator, MonoPassedAsBothChannelsIsAllCentreAtAnyLength) {
  for (const size_t n : {size_t(0), size_t(1), size_t(300), size_t(4097), size_t(30000)}) {
    const std::vector<float> x = Noise(n, 5);
    tCentreSeparator s(48000.0f);  // the default shape
    const tSplit out = Separate(s, x, x);
    for (size_t i = 0; i < n; ++i) ASSERT_NEAR(out.left[i], x[i], 1e-4) << "length " << n << ", sample " << i;
    // The channels must agree exactly, not just closely, which is why the loop above needs to
    // compare only the left one with the input.
    EXPECT_EQ(out.left, out.right);
  }
}

TEST(CentreSeparator, SameInputSameBitsInEveryRunAndInstance) {
  const size_t n = 30000;
  std::vector<float> l = Noise(n, 7), r = Noise(n, 8);
  for (size_t i = 0; i < n; ++i) l[i] += r[i];
  tCentreSeparator a(44100.0f, SmallShape()), b(44100.0f, SmallShape());
  // The three runs happen in this order. The second shows whether the first left any state behind
  // in the instance, and the third whether the result depends on which instance does the work.
  const tSplit first = Separate(a, l, r), again = Separate(a, l, r), other = Separate(b, l, r);
  EXPECT_EQ(first.left, again.left);
  EXPECT_EQ(first.right, again.right);
  EXPECT_EQ(first.left, other.left);
  EXPECT_EQ(first.right, other.right);
}

// From 48000 Hz up the frame doubles with the rate and so keeps lasting about 85 ms, as in 8192 /
// 96000. At 44100 Hz the same 4096 samples last about 93 ms.
TEST(CentreSeparator, FrameLengthFollowsTheRate) {
  EXPECT_EQ(SeparatorFrameLength(44100), 4096);
  EXPECT_EQ(SeparatorFrameLength(48000), 4096);
  EXPECT_EQ(SeparatorFrameLength(96000), 8192);
  EXPECT_EQ(SeparatorFrameLength(192000), 16384);
}

}  // namespace
}  // namespace quellar
