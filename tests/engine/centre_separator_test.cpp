// The offline spectra and the offline centre separator: reconstruction, where
// centred, one-sided and out-of-phase sound goes, the band, mono, any length, and
// the same bits every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/centre_separator.h"
#include "engine/offline_stft.h"
#include "tests/support/signal_energy.h"

namespace quellar {
namespace {

using testsupport::Energy;
using testsupport::ErrorDb;

// A small frame keeps the cases fast; the method is the same at any length.
tSeparatorShape SmallShape() {
  tSeparatorShape s;
  s.frameLength = 512;
  return s;
}

std::vector<float> Tone(size_t n, double hz, double rate, float amp) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = amp * static_cast<float>(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
  return x;
}

std::vector<float> Noise(size_t n, uint32_t seed) {
  std::vector<float> x(n);
  for (auto& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  return x;
}

struct tSplit {
  std::vector<float> left, right;  // the centre
};

tSplit Separate(tCentreSeparator& s, const std::vector<float>& l, const std::vector<float>& r) {
  tSplit c{std::vector<float>(l.size(), 7.0f), std::vector<float>(r.size(), 7.0f)};
  const float* in[] = {l.data(), r.data()};
  float* out[] = {c.left.data(), c.right.data()};
  s.Separate(in, static_cast<int64_t>(l.size()), out);
  return c;
}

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
  for (const size_t n : {size_t(0), size_t(1), size_t(127), size_t(128), size_t(513), size_t(5000)})
    for (const int reach : {0, 3}) {
      tOfflineSpectra spectra(512, 2, 2, reach);
      const std::vector<float> l = Noise(n, 1), r = Noise(n, 2);
      std::vector<float> ol(n, 9.0f), or_(n, 9.0f);
      const float* in[] = {l.data(), r.data()};
      float* out[] = {ol.data(), or_.data()};
      tIdentity identity;
      spectra.Run(in, static_cast<int64_t>(n), out, identity);
      EXPECT_EQ(identity.frames, spectra.FrameCount(static_cast<int64_t>(n)));
      for (size_t i = 0; i < n; ++i) {
        ASSERT_NEAR(ol[i], l[i], 1e-5) << "length " << n << ", reach " << reach << ", sample " << i;
        ASSERT_NEAR(or_[i], r[i], 1e-5) << "length " << n << ", reach " << reach << ", sample " << i;
      }
    }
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
      {"centred", centred, centred, true},       {"left only", centred, silent, false},
      {"right only", silent, centred, false},    {"out of phase", centred, inverted, false},
  };
  for (const tCase& c : cases) {
    tCentreSeparator s(44100.0f, SmallShape());
    const tSplit out = Separate(s, c.left, c.right);
    if (c.centre) {
      EXPECT_LT(ErrorDb(out.left, c.left), -60) << c.name;
      EXPECT_LT(ErrorDb(out.right, c.right), -60) << c.name;
    } else {
      EXPECT_LT(10 * std::log10(Energy(out.left) + Energy(out.right) + 1e-30) -
                    10 * std::log10(Energy(c.left) + Energy(c.right)),
                -40)
          << c.name;
    }
  }
}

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
    EXPECT_EQ(out.left, out.right);
  }
}

TEST(CentreSeparator, SameInputSameBitsInEveryRunAndInstance) {
  const size_t n = 30000;
  std::vector<float> l = Noise(n, 7), r = Noise(n, 8);
  for (size_t i = 0; i < n; ++i) l[i] += r[i];
  tCentreSeparator a(44100.0f, SmallShape()), b(44100.0f, SmallShape());
  const tSplit first = Separate(a, l, r), again = Separate(a, l, r), other = Separate(b, l, r);
  EXPECT_EQ(first.left, again.left);
  EXPECT_EQ(first.right, again.right);
  EXPECT_EQ(first.left, other.left);
  EXPECT_EQ(first.right, other.right);
}

TEST(CentreSeparator, FrameLengthFollowsTheRate) {
  EXPECT_EQ(SeparatorFrameLength(44100), 4096);
  EXPECT_EQ(SeparatorFrameLength(48000), 4096);
  EXPECT_EQ(SeparatorFrameLength(96000), 8192);
  EXPECT_EQ(SeparatorFrameLength(192000), 16384);
}

}  // namespace
}  // namespace quellar
